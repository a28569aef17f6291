#pragma once
// The modal preview of a prepared sheet: page through it and zoom; closing it hands the sheet
// on to be written as PDF.

#include <QDialog>

class PreparedSheet;
class QComboBox;
class QKeyEvent;
class QLabel;
class QScrollArea;
class QToolButton;

class SheetPreview final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SheetPreview)
public:
    explicit SheetPreview(const PreparedSheet& sheet, QWidget* parent = nullptr);

    int page() const { return m_page; }
    double zoom() const { return m_zoom; }
    void showPage(int page);
    void setZoom(double zoom);

    QLabel* pageView() const { return m_view; }
    QLabel* pageLabel() const { return m_pageLabel; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();

    const PreparedSheet& m_sheet;
    int m_page = 0;
    double m_zoom = 1.0;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_view = nullptr;
    QLabel* m_pageLabel = nullptr;
    QComboBox* m_zoomBox = nullptr;
};
