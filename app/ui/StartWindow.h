#pragma once
// The main window until the kiosk screen exists: titled like the kiosk, it opens the working
// database at activation and shows which one it opened.

#include <QMainWindow>

struct AppContext;
class QLabel;

class StartWindow final : public QMainWindow
{
    Q_OBJECT
public:
    explicit StartWindow(AppContext& ctx, QWidget* parent = nullptr);

protected:
    bool event(QEvent* e) override;

private:
    void FormActivate();

    AppContext& m_ctx;
    QLabel* m_label;
    bool m_shownOnce = false;
};
