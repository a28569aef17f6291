#pragma once
// The course screen "課程明細": the class periods of one workshop, as a list ("多筆瀏覽") and one
// period at a time ("單筆明細"). Rules live in CourseRules; this screen binds them to widgets and
// keeps the browse / edit / insert state of the current row.

#include "Fun/ui/SharedScreenHooks.h"
#include "stores/CourseRow.h"
#include "workshop/CourseRules.h"

#include <QDialog>
#include <functional>

struct AppContext;
class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QToolBar;

class Tfm_Course final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tfm_Course)
public:
    enum class State { Browse, Edit, Insert };

    explicit Tfm_Course(AppContext& ctx, QWidget* parent = nullptr);

    // Modal: lists the courses of the workshop until the screen is closed.
    void openFor(const QString& workshopKey);
    // The activation steps without waiting (openFor runs them, then the modal loop).
    void FormActivate(const QString& workshopKey);

    // "課程上傳": the course upload of the workshop, wired where the screens are built.
    std::function<void()> onUploadCourses;
    // The help screen and the date picker.
    SharedScreenHooks shared;

    State state() const { return m_state; }
    int rowCount() const { return int(m_rows.size()); }

    // Toolbar actions and the widgets, for the tests and the workshop screen.
    QToolBar* toolBar() const { return m_toolBar; }
    QAction* actionFor(const QString& caption) const;
    QTabWidget* pages() const { return m_pages; }
    QTableView* grid() const { return m_grid; }
    QLineEdit* dateEdit() const { return m_date; }
    QComboBox* codeBox() const { return m_cno4; }
    QComboBox* subjectBox() const { return m_subject; }
    QComboBox* startBox() const { return m_timeStart; }
    QComboBox* endBox() const { return m_timeEnd; }
    QComboBox* teacherBox() const { return m_teacher; }
    QLineEdit* teacherIdEdit() const { return m_teacherId; }
    QLineEdit* hoursEdit() const { return m_hours; }
    QLineEdit* timeEdit(const QString& column) const; // noonRS, noonRE, nightRS, nightRE, R1, R2, R3

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    QWidget* buildDetailPage();
    void loadSubjectCodes();
    void loadDropDowns();
    void reload(int selectRid);
    void showRow(int index);
    void showFields(const CourseRow& row);
    CourseRow gather() const;
    void setState(State state);
    void ensureEditing();

    void goTo(int index);
    void insertClick();
    void editClick();
    bool post();
    // Stores the row being edited before the screen moves on or closes; a new row nobody typed
    // into is dropped instead.
    bool leaveRow();
    void cancelClick();
    void deleteClick();
    void gridTitleClick(int column);
    void dateDoubleClick();
    void dateRightClick();
    void teacherChanged();
    void fillTeacherId();
    bool timeFieldLeft(QLineEdit* edit);

    AppContext& m_ctx;
    CourseRules m_rules;

    QString m_key; // the workshop key: INDEX_KEY of its courses
    QString m_sort;
    QList<CourseRow> m_rows;
    int m_current = -1;
    CourseRow m_editRow; // the row being edited or inserted
    RememberedCourse m_remembered;
    State m_state = State::Browse;
    bool m_loading = false;

    QToolBar* m_toolBar = nullptr;
    QTabWidget* m_pages = nullptr;
    QTableView* m_grid = nullptr;
    QStandardItemModel* m_model = nullptr;

    QComboBox* m_cno2 = nullptr;
    QComboBox* m_cno4 = nullptr;
    QComboBox* m_subject = nullptr;
    QLineEdit* m_date = nullptr;
    QComboBox* m_timeStart = nullptr;
    QComboBox* m_timeEnd = nullptr;
    QLineEdit* m_hours = nullptr;
    QComboBox* m_teacher = nullptr;
    QLineEdit* m_teacherId = nullptr;
    QLineEdit* m_noonRS = nullptr;
    QLineEdit* m_noonRE = nullptr;
    QLineEdit* m_nightRS = nullptr;
    QLineEdit* m_nightRE = nullptr;
    QLineEdit* m_r1 = nullptr;
    QLineEdit* m_r2 = nullptr;
    QLineEdit* m_r3 = nullptr;
    QPlainTextEdit* m_content = nullptr;
    QLineEdit* m_indexKey = nullptr; // hidden
};
