#pragma once
// "報名刷卡簽到退明細資料": the recorded signs of the current workshop number with the signer's
// name from the roster, search boxes, counts per kind, the photo of the selected sign, sort by
// title click, in-place changes and delete.

#include "Fun/ui/SharedScreenHooks.h"
#include "records/SignBrowser.h"

#include <QDialog>
#include <QList>

struct AppContext;
class SignBrowserModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class TfmPSIO_Booking final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfmPSIO_Booking)
public:
    explicit TfmPSIO_Booking(AppContext& ctx, QWidget* parent = nullptr);
    ~TfmPSIO_Booking() override;

    void openFor(const QString& workshopKey);
    // The help screen and the date picker.
    SharedScreenHooks shared;
    // The activation steps without showing (the modal run and tests call it).
    void FormActivate(const QString& workshopKey);

    SignBrowser& browser() { return m_browser; }
    SignBrowserModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    QLabel* picture() const { return m_picture; }
    QLineEdit* searchEdit(const QString& hint) const;
    QComboBox* searchCombo(const QString& hint) const;
    QList<QLabel*> countLabels() const { return m_counts; }
    QPushButton* button(const QString& caption) const;
    // File shown in the picture panel (the sign's photo or "unSign.jpg"); empty when none.
    const QString& shownPhoto() const { return m_shownPhoto; }

    void runQuery();
    void clearConditions();
    // Stores the held change of a row (the grid does this when the row is left).
    void storePendingEdit();

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void reload(int keepRow);
    void applyColumns();
    void showPhoto();
    void togglePictureSize();
    void placePicture();
    void moveTo(int row);
    void rowChanged(int current, int previous);
    void deleteClicked();
    void cancelClicked();
    void titleClicked(int column);

    AppContext& m_ctx;
    SignBrowser m_browser;
    QString m_key;
    QString m_shownPhoto;

    QWidget* m_searchPanel = nullptr;
    QTableView* m_grid = nullptr;
    SignBrowserModel* m_model = nullptr;
    QLabel* m_picture = nullptr;
    QWidget* m_pictureSlot = nullptr; // room for the small picture in the layout
    QComboBox* m_kind = nullptr;
    QList<QLabel*> m_counts;
    QList<QLineEdit*> m_dateEdits;
    QList<QPushButton*> m_buttons;
};
