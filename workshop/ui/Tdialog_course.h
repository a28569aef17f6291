#pragma once
// The course picker "課程選擇": one class period of the current workshop. Callers set
// ReportFirstDay and ReportLastDay in AppState; afterwards PickedCourseDate is "abort" unless a
// course was confirmed with "OK", and PickedCourseCode / PickedCourseSignKey name the course.

#include <QDialog>

struct AppContext;
class QComboBox;
class QLabel;
class QPushButton;

class Tdialog_course final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tdialog_course)
public:
    explicit Tdialog_course(AppContext& ctx, QWidget* parent = nullptr);

    // Modal; true when a course was confirmed.
    bool pick();

    QComboBox* courseList() const { return m_list; }
    QLabel* rangeLabel() const { return m_range; }
    QPushButton* okButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void okClick();

    AppContext& m_ctx;
    QLabel* m_range;
    QComboBox* m_list;
    QPushButton* m_ok;
};
