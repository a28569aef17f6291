#pragma once
// The sign desk behind the kiosk screen: which workshop and course it serves, the sign kinds
// and their windows, the break switch, identification and the recording of signs with their
// list, counters, photos and sounds. The screen shows this state and forwards its events here;
// every rule lives here so tests drive it without a window.

#include "kiosk/BreakSwitch.h"
#include "kiosk/Identification.h"
#include "kiosk/KindWindows.h"
#include "kiosk/KioskDevices.h"
#include "kiosk/KioskPrompter.h"
#include "kiosk/KioskSettings.h"
#include "kiosk/SignResult.h"
#include "kiosk/WorkshopRow.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class Camera;
class OfflineDesk;
class PhotoWriter;
struct SettingKey;
class ClockCheck;
struct AppContext;

// One line of the on-screen list: the current sign (index 0) and the eight before it.
struct KioskListLine {
    QString text;
    QString hint;  // save identifier of the sign
    QString kind;  // kind of the sign
    QColor color;
    QString photo; // photo file written for it; empty for none (yet)
    QImage frame;  // the camera's frame of the sign, shown while and after its file is written
    int photoSerial = 0; // which photo being written belongs to this line
    // The line in the list's columns (KioskDesk::ListColumns): shown identifier, name, time,
    // kind, course.
    QStringList cells;
};

// One kind button as the screen shows it.
struct KioskKindButton {
    bool visible = false;
    QString caption;
    bool checked = false;
};

// Everything the kiosk screen shows, read in one piece after every action.
struct KioskView {
    QString windowCaption;
    QString companyName;
    QString panelClass;
    QStringList headerColumns;
    bool traineeButtonEnabled = false;
    QString courseBoxText;
    QString errorText;
    bool errorVisible = false;
    QString errorDetail; // the technical text behind the strip, for the operator
    // The names offered for a shared tail while the result panel shows the chooser.
    QList<Identification::Choice> choices;
    QString keypadTitle;
    bool keypadVisible = false;
    bool keypadLetters = false;
    bool timerEnabled = false;
    std::array<KioskKindButton, 6> kinds;
    bool rollCallChecked = false;
    bool breakSwitchChecked = false;
    bool noCourseToday = false; // Panel1's caption instead of kind buttons
    std::array<KioskListLine, 9> lines;
    SignResult result;
    int resultSerial = 0;
    bool ready = false;
    QString readiness;
    bool ioKeyboard = false;
    int resultSeconds = 5;
    bool spokenConfirmation = false;
    QString spokenText;
    bool offline = false; // "離線": signs wait in the offline queue
    // Why the networked database cannot be reached and what follows for the signs; empty when it
    // can (or the database is a file).
    QString serverBadge;
};

class KioskDesk final
{
    Q_DISABLE_COPY_MOVE(KioskDesk)
public:
    static constexpr int ListLines = 9;
    static const QString KeypadPlaceholder; // "螢幕輸入"
    static const QString NoCourseCaption;   // "本日無課程明細資料 或重選今日課程"
    static const QString ChooseWorkshopCaption; // "講習：進入講習選定點選講習"

    // With a time server and a clock setter among the devices the desk runs the clock checks.
    KioskDesk(AppContext& ctx, const KioskDevices& devices);
    ~KioskDesk();

    // --- Activation and workshop ---
    // The start sequence; false when the program must end (no camera while photos are on).
    // `showConversion` opens the conversion screen on a database version mismatch;
    // `beforeClockCheck` lets the screen show the new state before the clock check, whose
    // reminder may wait for the operator.
    bool FormActivate(const std::function<void()>& showConversion = {},
                      const std::function<void()>& beforeClockCheck = {});
    void identifierCheck();
    bool CheckVDefaultChoice();
    // Takes up the workshop of the current workshop key (the automatic choice or the workshop
    // screen's); `fromStart` picks the variant of the start sequence (course preselection).
    bool takeUpWorkshop(bool fromStart);
    // After the workshop screen closed.
    void workshopScreenClosed();
    void GetSetting();
    void get_ClassesNo();
    // Today's signs of the selected course per kind, for the kind buttons' captions.
    void countToday();
    QStringList courseLines() const;
    void chooseCourse(const QString& line);

    // --- Kinds and break switch ---
    void kindClick(const QString& code, bool byHand);
    void checkKind(const QString& code) { m_checkedKind = code; kindClick(code, false); }
    void uncheckKinds() { m_checkedKind.clear(); }
    void autoReleased();
    // One-second timer: break-switch end and the clock-check schedule.
    void timerTick();
    bool kindVisible(int code) const { return kindAvailability().mid(code, 1) == QStringLiteral("1"); }
    QString kindCaption(const QString& code) const;
    bool workshopChosen() const;

    // --- Entry, keypad, signs ---
    // Entry box confirmed: the length check, then TolvinOK. Returns the box text as it should
    // read afterwards (upper-cased when ten characters).
    QString entryConfirmed(const QString& text);
    void keypadOpen();
    void keypadPress(const QString& key); // "0".."9", "A".."Z", "BackSpace", "Clear"
    void keypadClose();
    bool keypadLetters() const;
    void TolvinOK(QString identifier); // by value: callers pass entries of popupChoices, which it clears
    // Right click on list line `index`: asks and deletes the sign; true when deleted. Nothing is
    // deleted unless `passwordGiven` (the administration password) agrees first.
    bool deleteLine(int index, const std::function<bool()>& passwordGiven);
    void MediaPlay(const QString& file);

    // --- Camera and clock ---
    // The camera in use; a stand-in without devices when none was given.
    Camera& camera() const;
    ClockCheck* clockCheck() const { return m_clockCheck.get(); }
    // The networked database cannot be reached: signs are queued, the screen shows "離線".
    bool offline() const;
    OfflineDesk& offlineDesk() const { return *m_offline; }

    // Photos are written off the screen's thread after the sign is committed. `settled` is called
    // on the desk's thread when written photos were taken up (a failure shows on the red strip).
    void setPhotosSettled(std::function<void()> settled) { m_photosSettled = std::move(settled); }
    // Waits at most `ms` for the photos still being written and takes up their results; true
    // when none is left.
    bool waitForPhotos(int ms);

    // The result panel of the last swipe; cleared after resultSeconds or by clearResult().
    const SignResult& result() const { return m_result; }
    // The chooser belongs to the panel: it ends with it and records nothing.
    void clearResult()
    {
        m_result = {};
        m_popupChoices.clear();
    }
    // Counts the results given, so the screen speaks each one once.
    int resultSerial() const { return m_resultSerial; }
    // The readiness line: what a swipe now records (kind, course, workshop), or why it would be
    // refused. `ready()` is false exactly when a swipe would be refused before identification.
    bool ready() const;
    QString readinessText() const;
    // The operator's badge about the networked database (KioskView::serverBadge).
    QString serverBadgeText() const;
    // Nobody can be looked up: the server is away and no roster copy is here.
    bool lookupsImpossible() const;
    // The line a refusal's second line gives when it has no instruction of its own.
    QString refusalInstruction() const;
    // The prompter of the trainee's path: its messages become red results.
    Prompter& panelPrompter() { return m_panel; }
    // The words the spoken confirmation says for the current result; empty when none.
    QString spokenText() const;

    QString windowCaption() const;
    QString headerText() const;
    // Captions of the list's columns: the show kind, "姓名", "時間", "種類", "課程".
    QStringList headerColumns() const;
    QString kindAvailability() const;

    // --- What the screen reads ---
    KioskView view() const;
    const KioskSettings& settings() const { return m_settings; }
    const Identification& identification() const { return m_ident; }
    const BreakSwitch& breakSwitch() const { return m_breakSwitch; }
    const std::array<KioskListLine, ListLines>& lines() const { return m_lines; }
    const QString& checkedKind() const { return m_checkedKind; }
    const QString& courseBoxText() const { return m_courseBoxText; }
    const QString& panelClassText() const { return m_panelClassText; }
    const QString& keypadTitle() const { return m_keypadTitle; }
    bool errorVisible() const { return m_errorVisible; }
    bool timerEnabled() const { return m_timerEnabled; }
    bool cameraActivated() const { return m_cameraActivated; }
    int count(int kind) const { return m_counts[size_t(kind)]; }
    // The names offered for a typed tail shared by several trainees; empty when none. They are
    // chosen only by a deliberate key while shown (chooseName); any new entry cancels them.
    const QList<Identification::Choice>& popupChoices() const { return m_popupChoices; }
    // Signs the chooser's name `index` (from 0); false when no such name is offered.
    bool chooseName(int index);
    void cancelChooser();

    // Command-line arguments shown at activation when there are any beyond the program path.
    void setArguments(const QStringList& arguments) { m_arguments = arguments; }
    // A sign-in made on another screen (the roster) under the workshop key: one more on the
    // sign-in button, which a recount of the chosen course would not see.
    void signInAddedElsewhere() { ++m_counts[0]; }
    // The roster column a walk-in's identifier is looked up and stored in.
    void setSaveColumn(const QString& column) { m_saveColumn = column; }

private:
    AppContext& ctx;
    KioskDevices devices;
    Identification m_ident;
    KindWindows m_windows;
    BreakSwitch m_breakSwitch;
    KioskSettings m_settings;

    QStringList m_arguments;
    QString m_startFolder;
    QString m_versionText;

    // Workshop.
    std::optional<WorkshopRow> m_workshop;
    bool m_preBooking = false;
    QString m_signer;
    QString m_panelClassText;
    QString m_courseBoxText;
    QString m_saveColumn;
    bool m_traineeButtonEnabled = false;
    bool m_timerEnabled = false;

    // Kinds.
    QString m_currentKind = QStringLiteral("0");
    QString m_checkedKind; // kind button that is checked; empty for none
    std::array<int, 6> m_counts{};
    QString m_selector = QStringLiteral("身分證末5碼"); // the hidden input-kind selector

    // Signs.
    QString m_signWay = QStringLiteral("KB");
    QString m_rowKey;
    QString m_rowKind;
    QString m_lastRowKind;
    std::array<KioskListLine, ListLines> m_lines;
    bool m_errorVisible = false;
    QList<Identification::Choice> m_popupChoices;
    QString m_keypadTitle = QStringLiteral("螢幕輸入");
    bool m_keypadVisible = false;

    // The camera has been started (once per run).
    bool m_cameraActivated = false;
    bool m_updateOutcomeTaken = false;

    SignResult m_result;
    int m_resultSerial = 0;
    void setResult(const SignResult& r)
    {
        m_result = r;
        ++m_resultSerial;
    }
    KioskPrompter m_panel;
    std::unique_ptr<Camera> m_noCamera;
    std::unique_ptr<ClockCheck> m_clockCheck;
    std::unique_ptr<OfflineDesk> m_offline;
    // Why the networked working database could not be opened at the last activation.
    QString m_openError;
    // The technical text behind the red strip: shown to the operator, logged, never the strip.
    QString m_errorDetail;
    // A plain instruction on the strip for the trainee; the technical text to the operator.
    void operatorFault(const QString& plain, const QString& technical);
    // The today's-course line of a sign stored under `rowKey`.
    QString courseLineOf(const QString& rowKey) const;
    std::function<void()> m_photosSettled;
    int m_photoSerial = 0;
    QHash<int, QString> m_photoKinds; // the sign kind of each photo being written
    // Declared last: it is gone first, after writing the photos still given to it.
    std::unique_ptr<PhotoWriter> m_photoWriter;

    QString rocToday() const;
    QString usualReadinessText() const;
    QString todayText() const;
    QString nowHHMM() const;
    QString nowColon() const;
    void refuse(const QString& text, const QString& detail = {});
    // The identifier kinds' default: the IDNO column's title, or on a new installation (no
    // settings file yet) what the settings screen saves.
    QString idKindDefault(const SettingKey& key) const;
    // Fills the kiosk's settings afresh (activation and GetSetting).
    void readSettings();
    // Hands the camera's frame to the photo writer for `line`; false when no photo is taken.
    bool recordPhoto(KioskListLine& line, const QString& saveId, const QString& ioTime, const QString& ioType,
                     const QString& ioWay);
    void settlePhotos();

};
