#pragma once
// The workshop screen "講習基本資料": browse, search and edit the workshops, pick the one the
// kiosk serves ("開始簽到退"). A top-level window the kiosk shows modally with runModal().

#include "Fun/ui/SharedScreenHooks.h"
#include "stores/WorkshopRecord.h"
#include "workshop/WorkshopDesk.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

struct AppContext;
class QAction;
class QCheckBox;
class QComboBox;
class QEventLoop;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QToolBar;

class TFmSetup final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFmSetup)
public:
    explicit TFmSetup(AppContext& ctx, QWidget* parent = nullptr);
    ~TFmSetup() override;

    // Shows the screen modally; returns when it closes, with the kiosk start flag.
    bool runModal();

    // Refreshes the screen as on every activation (also run when it is shown).
    void FormActivate();

    // The record on screen (with unsaved edits), for the screens started from here.
    std::optional<WorkshopRecord> currentRecord() const;
    bool isEditing() const { return m_mode != Mode::Browse; }

    // Captions of the noon and evening kinds ("午到", "午退", "晚到", "晚退"), as the kiosk
    // names them.
    void setSignKindCaptions(const QStringList& lastFour);

    // "講習課程出勤報表": the report screen of the current workshop key (set before the call).
    std::function<void()> onOpenReport;
    // "課程明細", "報名資料" and "刷卡明細": the course screen, the roster and the sign browser of a
    // workshop key (the roster with an empty key when no workshop number is filled in).
    std::function<void(const QString& workshopKey)> onOpenCourses;
    std::function<void(const QString& workshopKey)> onOpenRoster;
    std::function<void(const QString& workshopKey)> onOpenSigns;
    // "系統管理": the administration menu (no password asked here).
    std::function<void()> onOpenSystemManager;
    // The help screen and the date picker.
    SharedScreenHooks shared;
    // The agency service's operations, wired where the screens are built. The import gets the
    // tabs, over whose right-hand side its list panel opens.
    std::function<void(QWidget* tabs)> onImportWorkshops;
    std::function<void()> onCheckCertificate;
    // "點名紀錄上傳", "刷卡紀錄上傳彙整", "刷卡紀錄下載彙整" and "送件"; they read the record on screen.
    std::function<void()> onUploadRollCall;
    std::function<void()> onUploadSigns;
    std::function<void()> onDownloadSigns;
    std::function<void()> onSubmit;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Mode { Browse, Edit, Insert };

    void buildToolbar();
    QWidget* buildListTab();
    QWidget* buildDetailTab();
    QWidget* buildPeriodPanel();

    // List and search.
    void search();
    // Runs the search again and stays on the record with `rid` when it is still listed.
    void searchKeeping(qint64 rid);
    void fillGrid();
    void clearConditions();
    void toggleDateMode();
    void sortByColumn(int column);
    void gridRowChanged(int row);

    // Record handling.
    void showRecord(const WorkshopRecord& rec);
    void showEmpty();
    void afterScroll();
    WorkshopRecord formRecord() const;
    void beginEdit();
    void beginInsert();
    bool saveRecord();
    // Stores the record being edited before the screen moves on. A new record the operator
    // has not touched is dropped instead (`dropUntouchedNew`), so browsing after "新增" leaves
    // no empty workshop behind.
    bool leaveRecord(bool dropUntouchedNew = true);
    bool isUntouchedNew() const;
    void cancelRecord();
    void deleteRecord();
    void moveTo(int row);
    void updateActions();
    void setEditorsEnabled(bool enabled);

    // Detail helpers.
    void loadLookups();
    void datesChanged();
    void checkDayLimit();
    void pickDate(QLineEdit* edit);
    // `leaving`: the check on leaving the edit (otherwise the one before a save).
    bool checkTimeText(QComboBox* box, bool leaving);
    void signKindClicked();
    void subjectChosen(int index);
    void showSubject(const QString& code);

    // Period dates editor.
    void openPeriodPanel();
    void tickPeriod(const QString& digits, bool exclusive);
    void setAllPeriod(bool ticked);
    void updatePeriodCount();
    void acceptPeriod();

    // Commands.
    void startKiosk();
    void openCourses();
    void openRoster();
    void openSigns();
    void openReport();
    void markPersons();


    AppContext& m_ctx;
    WorkshopDesk m_desk;

    Mode m_mode = Mode::Browse;
    QList<WorkshopRecord> m_rows;
    int m_row = -1;
    WorkshopRecord m_shown;   // the record the editors were filled from
    QString m_signType;       // SignType of the record on screen
    QString m_dateBet;        // DateBet of the record on screen
    QString m_sortText;
    bool m_loading = false;   // editors being filled by code, not by the operator
    QComboBox* m_timeWarnedBox = nullptr; // last time edit reported on leaving, and its text
    QString m_timeWarnedText;
    bool m_twoDates = false;  // search by start and end conditions instead of one date
    QPointer<QEventLoop> m_loop;

    QToolBar* m_toolbar = nullptr;
    QAction* m_actFirst = nullptr;
    QAction* m_actPrior = nullptr;
    QAction* m_actNext = nullptr;
    QAction* m_actLast = nullptr;
    QAction* m_actInsert = nullptr;
    QAction* m_actEdit = nullptr;
    QAction* m_actDelete = nullptr;
    QAction* m_actPost = nullptr;
    QAction* m_actCancel = nullptr;
    QAction* m_actHelp = nullptr;
    QAction* m_actClose = nullptr;
    QTabWidget* m_pages = nullptr;

    // List tab.
    QWidget* m_listTab = nullptr;
    QLineEdit* m_qCourseId = nullptr;
    QLineEdit* m_qCourse = nullptr;
    QPushButton* m_qDateLabel = nullptr;
    QLineEdit* m_qDate = nullptr;
    QLineEdit* m_qDateStart = nullptr;
    QLineEdit* m_qDateEnd = nullptr;
    QLineEdit* m_qCharge = nullptr;
    QLineEdit* m_qTeacher = nullptr;
    QLabel* m_countLabel = nullptr;
    QTableView* m_grid = nullptr;
    QStandardItemModel* m_model = nullptr;

    // Detail tab.
    QLineEdit* m_courseId = nullptr;
    QLabel* m_courseIdHint = nullptr;
    QLineEdit* m_echelon = nullptr;
    QLineEdit* m_course = nullptr;
    QLineEdit* m_dateStart = nullptr;
    QLineEdit* m_dateEnd = nullptr;
    QPushButton* m_periodButton = nullptr;
    QComboBox* m_timeStart = nullptr;
    QComboBox* m_timeEnd = nullptr;
    QComboBox* m_place = nullptr;
    QComboBox* m_charge = nullptr;
    QLineEdit* m_teacher = nullptr;
    QLineEdit* m_teacherId = nullptr;
    QComboBox* m_totHours = nullptr;
    QComboBox* m_cno2 = nullptr;
    QLineEdit* m_cno4 = nullptr;
    QComboBox* m_cno4Desc = nullptr;
    std::array<QCheckBox*, 6> m_kinds{};
    QPushButton* m_startButton = nullptr;
    QPushButton* m_courseButton = nullptr;
    QPushButton* m_markButton = nullptr;

    // Period dates editor.
    QFrame* m_periodPanel = nullptr;
    QListWidget* m_periodList = nullptr;
    QLabel* m_periodCount = nullptr;
    QList<QDate> m_periodDays;
};
