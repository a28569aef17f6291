#pragma once
// The period picker "日期選擇": the workshop's days in a "起：" and a "迄：" list, "今" and "OK".
// Callers set PeriodFrom, PeriodTo, PeriodDays and PeriodMode in AppState and read
// PeriodChosenFrom ("abort" when left without "OK"), PeriodChosenTo, PeriodDateList and
// PeriodDayHeader afterwards.

#include <QDialog>

struct AppContext;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;

class Tdialog_dateProce final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tdialog_dateProce)
public:
    explicit Tdialog_dateProce(AppContext& ctx, QWidget* parent = nullptr);

    // Modal; true when confirmed with "OK".
    bool pick();

    QComboBox* fromList() const { return m_from; }
    QComboBox* toList() const { return m_to; }
    QLabel* rangeLabel() const { return m_range; }
    QWidget* rangePanel() const { return m_panel; }
    QPushButton* todayButton() const { return m_today; }
    QPushButton* okButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void todayClick();
    void okClick();

    AppContext& m_ctx;
    QWidget* m_panel;
    QGridLayout* m_grid;
    QLabel* m_range;
    QLabel* m_fromLabel;
    QLabel* m_toLabel;
    QComboBox* m_from;
    QComboBox* m_to;
    QPushButton* m_today;
    QPushButton* m_ok;
};
