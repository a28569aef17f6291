#pragma once
// The date picker "日期選擇": a month calendar, "確認", and buttons one year forward and back.
// Created once; callers place it beside the edit that asked for it.

#include <QDate>
#include <QDialog>

struct AppContext;
class QCalendarWidget;
class QPushButton;

class TDialog_Date final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDialog_Date)
public:
    explicit TDialog_Date(AppContext& ctx, QWidget* parent = nullptr);

    // Modal; true on "確認" (or double-click); the date is then in ctx.state.pickedDate and pickedDate().
    bool execFor(const QDate& start);
    QDate pickedDate() const { return m_picked; }

    // The text form: opens on `text` read in `formatName` ("" reads and writes "YYYY/MM/DD",
    // "YYYMMDD" ROC dates); on confirmation the chosen date is written back into `text` in the
    // same format, otherwise `text` stays as it was. The text passes through PickedDateText
    // and PickerDateFormat of the application state.
    bool execForText(QString& text, const QString& formatName = QString());

    // Shows the picker without waiting (for callers that follow `finished`, and for tests);
    // confirmed() tells afterwards whether a date was chosen.
    void openFor(const QDate& start);
    bool confirmed() const { return m_confirmed; }

    // Puts the dialog just below the widget.
    void placeBeside(const QWidget* anchor);

    QCalendarWidget* calendar() const { return m_calendar; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* yearForwardButton() const { return m_yearForward; }
    QPushButton* yearBackButton() const { return m_yearBack; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepare(const QDate& start);
    void moveDays(int days);
    void confirm();

    AppContext& m_ctx;
    QCalendarWidget* m_calendar;
    QPushButton* m_confirm;
    QPushButton* m_yearForward;
    QPushButton* m_yearBack;
    QDate m_picked;
    bool m_confirmed = false;
};
