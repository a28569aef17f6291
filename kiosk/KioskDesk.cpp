/*
 * Runs the kiosk screen. Activation opens the working database or the offline roster copy, then
 * takes up a workshop and course. GetSetting then rebuilds today's kind windows and counts. Each
 * entry, whether typed, keyed on the on-screen keypad or picked from the name chooser, goes
 * through the sign method: it resolves the person through Identification and records the sign on
 * the server or in the offline queue. It then starts the photo and pushes a new line and result
 * that view() hands to the screen. Shared state lives in ctx.state, and the one-second timerTick
 * drives the break switch, the clock check and the offline desk in turn.
 */
#include "kiosk/KioskDesk.h"

#include "Fun/Clock.h"
#include "Fun/DateText.h"
#include "Fun/Dialogs.h"
#include "Fun/ErrorText.h"
#include "Fun/Files.h"
#include "Fun/Prompter.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/SqlDialect.h"
#include "Fun/StatementDeadline.h"
#include "Fun/Statements.h"
#include "Fun/TextSplit.h"
#include "base/UpdateOutcome.h"
#include "base/AppContext.h"
#include "base/AppState.h"
#include "base/Constants.h"
#include "base/TDM.h"
#include "base/VersionCaption.h"
#include "base/WorkingDatabase.h"
#include "kiosk/Camera.h"
#include "kiosk/CameraStart.h"
#include "kiosk/ClockCheck.h"
#include "kiosk/FakeCamera.h"
#include "kiosk/KioskTexts.h"
#include "kiosk/OfflineDesk.h"
#include "kiosk/PhotoStore.h"
#include "kiosk/PhotoWriter.h"
#include "base/SignKinds.h"
#include "kiosk/SoundPlayer.h"
#include "kiosk/WorkshopChoice.h"
#include "stores/RosterStore.h"
#include "stores/SignStore.h"
#include "workshop/CourseDayStrings.h"
#include "workshop/WorkshopRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcKiosk, "tolvin.kiosk")

const QString KioskDesk::KeypadPlaceholder = u"螢幕輸入"_s;
const QString KioskDesk::NoCourseCaption = u"本日無課程明細資料 或重選今日課程"_s;
const QString KioskDesk::ChooseWorkshopCaption = u"講習：進入講習選定點選講習"_s;

namespace {
const QString OkWave = u"TolvinOK.wav"_s;
const QString DupWave = u"TolvinDup.wav"_s;
const QString ErrorWave = u"TolvinError.wav"_s;
} // namespace

// The panel refuses through refuse(), so its warnings become the red result rather than a box. The
// photo writer's callback settles finished photos into the list lines first, then tells the screen
// through m_photosSettled.
KioskDesk::KioskDesk(AppContext& context, const KioskDevices& devs)
    : ctx(context), devices(devs), m_ident(context.dm), m_startFolder(QDir::currentPath()),
      m_panelClassText(ChooseWorkshopCaption),
      m_panel(context.prompter, [this](const QString& text) { refuse(text); }),
      m_offline(std::make_unique<OfflineDesk>(context)),
      m_photoWriter(std::make_unique<PhotoWriter>([this] {
          settlePhotos();
          if (m_photosSettled)
              m_photosSettled();
      }))
{
    // Every list line starts empty; the sign method shifts them down one place per sign.
    m_lines.fill({});
    // Read once here too, so the screen's first layout already follows them.
    readSettings();
    // An empty device list behaves like a PC with no camera, so camera() always has something to
    // return.
    if (!devices.camera)
        m_noCamera = std::make_unique<FakeCamera>(QStringList());
    // Without both devices there is no clock check; FormActivate then sets the NTP flag to "N" and
    // the reminder on by itself.
    if (devices.timeServer && devices.clockSetter)
        m_clockCheck = std::make_unique<ClockCheck>(ctx, *devices.timeServer, *devices.clockSetter);
}

KioskDesk::~KioskDesk() = default;

bool KioskDesk::offline() const
{
    return m_offline->offline();
}

Camera& KioskDesk::camera() const
{
    return devices.camera ? *devices.camera : *m_noCamera;
}

QString KioskDesk::rocToday() const
{
    // The "YYYMMDD" text of today is the day key under which signs are counted, stored and
    // deleted.
    return FormatDateText(u"YYYMMDD"_s, ctx.clock.today());
}

QString KioskDesk::todayText() const
{
    return FormatDateText(u"YYYY/MM/DD"_s, ctx.clock.today());
}

QString KioskDesk::nowHHMM() const
{
    return TimeToHHMM(ctx.clock.now().time());
}

QString KioskDesk::nowColon() const
{
    return ctx.clock.now().time().toString(u"HH:mm"_s);
}

QStringList KioskDesk::headerColumns() const
{
    return {m_ident.showKind, u"姓名"_s, u"時間"_s, u"種類"_s, u"課程"_s};
}

KioskView KioskDesk::view() const
{
    KioskView v;
    v.windowCaption = windowCaption();
    v.companyName = m_settings.companyName;
    v.panelClass = m_panelClassText;
    v.headerColumns = headerColumns();
    v.traineeButtonEnabled = m_traineeButtonEnabled;
    v.courseBoxText = m_courseBoxText;
    v.errorText = m_ident.errorText;
    v.errorVisible = m_errorVisible;
    v.errorDetail = m_errorDetail;
    v.choices = m_popupChoices;
    v.keypadTitle = m_keypadTitle;
    v.keypadVisible = m_keypadVisible;
    v.keypadLetters = keypadLetters();
    v.timerEnabled = m_timerEnabled;
    for (int k = 0; k < 6; ++k) {
        const QString code = QString::number(k);
        v.kinds[size_t(k)] = {kindVisible(k), kindCaption(code), m_checkedKind == code};
    }
    v.rollCallChecked = m_checkedKind == u"9"_s;
    v.breakSwitchChecked = m_breakSwitch.checked;
    // The first six availability characters all "0" means no kind of today has a slot.
    v.noCourseToday = kindAvailability().left(6) == u"000000"_s;
    v.lines = m_lines;
    v.result = m_result;
    v.resultSerial = m_resultSerial;
    v.ready = ready();
    v.readiness = readinessText();
    v.ioKeyboard = m_settings.ioKeyboard;
    v.resultSeconds = m_settings.resultSeconds;
    v.spokenConfirmation = m_settings.spokenConfirmation;
    v.spokenText = spokenText();
    v.offline = offline();
    v.serverBadge = serverBadgeText();
    // Readiness is masked last: even a workshop, course and kind give no ready kiosk when no
    // roster can be searched.
    v.ready = v.ready && !lookupsImpossible();
    return v;
}

QString KioskDesk::kindAvailability() const
{
    return ctx.state.kindAvailability;
}

bool KioskDesk::workshopChosen() const
{
    // Either the operator started the kiosk on a workshop or CheckVDefaultChoice picked one by the
    // time.
    return ctx.state.kioskStart || ctx.state.autoChosen;
}

QString KioskDesk::windowCaption() const
{
    return u"講習教育 簽到退作業  版本："_s + Tolvin::EditionText + u"客製版"_s + u"  "_s + m_versionText;
}

QString KioskDesk::headerText() const
{
    return m_ident.showKind + u"  姓名                         時間                  刷卡影像                              "_s;
}

void KioskDesk::refuse(const QString& text, const QString& detail)
{
    // With no detail given, the refusal shows the configured instruction under its title.
    setResult({SignResult::Tone::Refused, text, detail.isEmpty() ? refusalInstruction() : detail});
}

QString KioskDesk::refusalInstruction() const
{
    return m_settings.refusalInstruction;
}

// The plain text goes to the red strip through errorText; only the technical text is logged.
void KioskDesk::operatorFault(const QString& plain, const QString& technical)
{
    m_ident.errorText = plain;
    m_errorDetail = technical;
    m_errorVisible = true;
    qCWarning(lcKiosk).noquote() << technical;
}

QString KioskDesk::courseLineOf(const QString& rowKey) const
{
    // In a break the stored row key is the course number plus the previous or next course's code,
    // so the line shows the course the sign really went to, not the box's.
    if (m_breakSwitch.checked) {
        const QString courseId = WorkshopRules::courseIdOfKey(ctx.state.currentWorkshopKey);
        if (rowKey == courseId + m_breakSwitch.prevCode)
            return m_breakSwitch.prevLine;
        if (rowKey == courseId + m_breakSwitch.nextCode)
            return m_breakSwitch.nextLine;
    }
    return m_courseBoxText.trimmed();
}

bool KioskDesk::chooseName(int index)
{
    // Chooser entries are numbered from one on screen; entryConfirmed passes the typed digit minus
    // one, so "2" picks index 1.
    if (index < 0 || index >= m_popupChoices.size())
        return false;
    const QString id = m_popupChoices.at(index).id;
    TolvinOK(id);
    return true;
}

void KioskDesk::cancelChooser()
{
    if (m_popupChoices.isEmpty())
        return;
    clearResult();
}

QString KioskDesk::spokenText() const
{
    // A refusal is never spoken; stored, repeat and chooser titles are.
    return m_result.tone == SignResult::Tone::Refused ? QString() : m_result.title;
}

bool KioskDesk::ready() const
{
    // The break switch stands in for both course and kind, since the sign path decides them per
    // person.
    return ctx.state.workshopReady && ((!m_courseBoxText.trimmed().isEmpty() && !m_checkedKind.isEmpty()) || m_breakSwitch.checked);
}

bool KioskDesk::lookupsImpossible() const
{
    // Offline, only a missing roster copy blocks lookups; online, an error kept from opening the
    // working database does.
    return m_offline->offline() ? !m_offline->hasCopy() : !m_openError.isEmpty();
}

QString KioskDesk::serverBadgeText() const
{
    const QString reason = m_offline->offline() ? m_offline->trouble() : m_openError;
    // Without any roster the badge says no one can sign; with a copy but no server it says signs
    // wait locally. With neither reason the badge is empty.
    if (lookupsImpossible())
        return u"網路資料庫無法連線，本機也沒有名冊副本：無法查詢任何學員，無法簽到退。請檢查伺服器、網路與連線設定。"_s
               + (reason.isEmpty() ? QString() : u'\n' + reason);
    if (reason.isEmpty())
        return {};
    return u"網路資料庫無法連線：簽到退先存在本機，連線恢復後自動補送。請檢查伺服器、網路與連線設定。\n"_s + reason;
}

QString KioskDesk::readinessText() const
{
    if (lookupsImpossible())
        return u"未就緒：無法查詢學員（網路資料庫無法連線，本機沒有名冊副本）"_s;
    const QString usual = usualReadinessText();
    const QString reason = m_offline->trouble();
    // Offline trouble is appended to the usual text, so the operator sees both the kind in use and
    // that signs are queued.
    return reason.isEmpty() ? usual : usual + u"；離線，簽到退暫存本機："_s + reason;
}

QString KioskDesk::usualReadinessText() const
{
    if (!ctx.state.workshopReady)
        return u"未就緒：尚未選定講習"_s;
    // A swipe in the break goes to either course, whichever the person still misses.
    if (m_breakSwitch.checked)
        return u"就緒：課間自動切換  "_s + m_breakSwitch.prevLine + u" → "_s + m_breakSwitch.nextLine;
    if (m_courseBoxText.trimmed().isEmpty())
        return u"未就緒：尚未選定今日課程"_s;
    if (m_checkedKind.isEmpty())
        return u"未就緒：目前不在簽到退時段，請選擇簽到或簽退"_s;
    return u"就緒："_s + VioTypec(m_checkedKind) + u"  "_s + m_courseBoxText.trimmed() +
           (m_workshop ? u"  "_s + m_workshop->course.trimmed() : QString());
}

void KioskDesk::readSettings()
{
    m_settings = KioskSettings::read(ctx.settings, idKindDefault(Keys::IdInputKind));
}

QString KioskDesk::idKindDefault(const SettingKey& key) const
{
    // Before any settings file exists the key's own default is used; after that an unset kind
    // defaults to the caption the layout gives IDNO.
    if (!QFileInfo::exists(ctx.settings.path()))
        return key.defaultValue.toString();
    return m_ident.idnoCaption;
}

QString KioskDesk::kindCaption(const QString& code) const
{
    // Only kinds "0" to "5" carry today's count, e.g. "簽到(12)"; roll call "9" and any other code
    // show the bare caption.
    const int i = code.toInt();
    if (code == u"9"_s || i < 0 || i > 5)
        return VioTypec(code);
    return VioTypec(code) + u'(' + QString::number(m_counts[size_t(i)]) + u')';
}

// ---------------------------------------------------------------------------------------------
// Activation

bool KioskDesk::FormActivate(const std::function<void()>& showConversion,
                             const std::function<void()>& beforeClockCheck)
{
    Settings& s = ctx.settings;
    // The help screen's editing flag ends here, since activation means the kiosk is shown again.
    ctx.state.helpEditing = false; // raised by the help screen, ends when the kiosk comes back
    if (m_clockCheck) {
        m_clockCheck->resetForActivation();
    } else {
        ctx.state.ntpVerified = false;
        ctx.state.ntpReminder = true;
    }
    s.read(Keys::ImeName);

    // With arguments beyond the program itself, each one is shown, numbered from 0.
    if (m_arguments.size() > 1)
        for (int n = 0; n < m_arguments.size(); ++n)
            ctx.prompter.message(u"Parameter "_s + QString::number(n) + u" = "_s + m_arguments.at(n),
                                 Prompter::Kind::Information);
    // Other screens may change the current folder; relative paths of the kiosk resolve against the
    // start folder again.
    QDir::setCurrent(m_startFolder);

    // The updater runs after the program has ended; what it could not do is told at the first
    // start after it.
    if (!m_updateOutcomeTaken) {
        m_updateOutcomeTaken = true;
        const QString notice =
            UpdateOutcome::TakeFailureNotice(UpdateOutcome::UnpackFolderOf(s.read(Keys::DataBaseLocationPath)));
        if (!notice.isEmpty())
            ctx.prompter.message(notice, Prompter::Kind::Warning);
    }

    m_versionText = VersionCaption();

    readSettings();
    // A chosen workshop's registration flag wins; without one the previous value stays.
    m_preBooking = m_workshop ? m_workshop->bookin : m_preBooking;
    m_traineeButtonEnabled = true;

    // With no workshop chosen, no kind may stay checked from an earlier activation.
    if (!workshopChosen())
        uncheckKinds();

    ctx.state.photoOn = s.readBool(Keys::PhotoOnSign);
    // The camera is started once per run; a start the operator ends the program from makes
    // activation return false.
    if (ctx.state.photoOn && !m_cameraActivated) {
        const CameraStartResult started = StartKioskCamera(camera(), s, ctx.prompter, ctx.state);
        if (started == CameraStartResult::EndProgram)
            return false;
        m_cameraActivated = started == CameraStartResult::Started;
    }

    m_openError.clear();
    // When the offline desk takes over, the identifier check runs against its copy; otherwise it
    // runs as part of opening the working database.
    if (m_offline->activate()) {
        identifierCheck();
    } else {
        const OpenWorkingDatabaseResult opened =
            OpenWorkingDatabase(ctx, showConversion, [this] { identifierCheck(); }, SignStore::ServerDeadlineMs);
        // An open failure blocks lookups only when the network database is in use.
        if (!opened.opened && s.readBool(Keys::UseNetDB))
            m_openError = opened.error;
    }

    {
        // The screen's thread waits for the server no longer than a sign does: a server that
        // stops answering cuts the connection, and the next sign finds the kiosk offline.
        const StatementDeadline deadline(ctx.dm.Con1(), SignStore::ServerDeadlineMs);
        // An automatic choice is tried only when none exists, and taken up as from the start so
        // the course is preselected by the time.
        if (!workshopChosen() && CheckVDefaultChoice())
            takeUpWorkshop(true);
    }
    m_offline->activated(); // bounds its own waits for the server

    if (beforeClockCheck)
        beforeClockCheck();
    if (m_clockCheck)
        (void)m_clockCheck->start(u"ST"_s); // a check already running serves this activation
    return true;
}

void KioskDesk::identifierCheck()
{
    bool hasTitle = true;
    {
        const StatementDeadline deadline(ctx.dm.Con1(), SignStore::ServerDeadlineMs);
        m_ident.idnoCaption = Identification::readIdnoCaption(ctx.dm.Con1());
        // The default store kind follows the caption just read.
        m_ident.saveKind = ctx.settings.read(Keys::IdStoreKind, idKindDefault(Keys::IdStoreKind));
        // A check cut short by the deadline counts as having the title, so a slow server gives no
        // false warning.
        hasTitle = Identification::layoutHasTitle(ctx.dm.Con1(), m_ident.saveKind) || deadline.expired();
    }
    if (!hasTitle)
        ctx.prompter.message(u"簽到退識別儲存種類='"_s + m_ident.saveKind +
                                 u"' ,但人員基本資料 版面設定 無此 對應標題 欄位"_s,
                             Prompter::Kind::Warning);
}

bool KioskDesk::CheckVDefaultChoice()
{
    // Cleared first, so when no default row is found autoChosen stays false.
    ctx.state.autoChosen = false;
    const auto row = WorkshopChoice::CheckVDefaultChoice(ctx.dm.Con1(), ctx.clock.today(), nowColon(), m_settings.beforeText,
                                                         m_settings.afterText, m_settings.autoSync);
    if (!row)
        return false;
    m_workshop = row;
    ctx.state.currentWorkshopKey = row->key();
    ctx.state.autoChosen = true;
    ctx.state.workshopReady = true;
    return true;
}

bool KioskDesk::takeUpWorkshop(bool fromStart)
{
    // Read afresh: the m_workshop screen may just have changed the row.
    m_workshop = WorkshopChoice::rowByKey(ctx.dm.Con1(), ctx.state.currentWorkshopKey);
    if (!m_workshop)
        return false;
    const WorkshopRow& w = *m_workshop;
    m_traineeButtonEnabled = true;

    // One course fills the box at once; several fill it at the start only, by the time and switch
    // limit. Otherwise the box stays empty until the operator picks one.
    const QStringList courses = courseLines();
    m_courseBoxText.clear();
    if (courses.size() == 1)
        m_courseBoxText = courses.first();
    if (fromStart && courses.size() > 1)
        m_courseBoxText = WorkshopChoice::preselectCourse(ctx.dm.Con1(), ctx.state.currentWorkshopKey,
                                                        ctx.clock.today(), nowColon(),
                                                        MinutesToTimeText(m_settings.switchLimit, u":"_s));

    m_panelClassText = u"講習："_s + w.course;
    m_signer = w.signer;
    m_preBooking = w.bookin;
    // A one-day workshop's own sign types become today's availability, but only when taken up
    // after the workshop screen.
    if (!fromStart && w.dateStart == w.dateEnd)
        ctx.state.kindAvailability = w.signType;

    ctx.state.servedWorkshopKey = w.key();
    // Signs go under the workshop key until a course is chosen; then under course number plus the
    // course's codes.
    ctx.state.courseSignKey = ctx.state.servedWorkshopKey;
    if (!m_courseBoxText.trimmed().isEmpty()) {
        ctx.state.courseSignKey = w.courseId.trimmed() + get_codes(m_courseBoxText);
        if (fromStart)
            ctx.state.selectedCourseCode = get_codes(m_courseBoxText);
    }
    // GetSetting sets workshopReady itself, after windows and counts are built.
    GetSetting();
    ctx.state.workshopReady = true;
    return true;
}

void KioskDesk::workshopScreenClosed()
{
    if (!ctx.state.kioskStart) {
        ctx.state.workshopReady = false;
        m_panelClassText = ChooseWorkshopCaption;
        ctx.state.kindAvailability = u"111111"_s;
        m_timerEnabled = false;
        ctx.state.servedWorkshopKey.clear();
        CheckVDefaultChoice();
    }
    if (workshopChosen())
        takeUpWorkshop(false);
}

QStringList KioskDesk::courseLines() const
{
    return WorkshopChoice::courseLines(ctx.dm.Con1(), ctx.state.currentWorkshopKey, ctx.clock.today());
}

void KioskDesk::countToday()
{
    const SignStore signs(ctx);
    for (int k = 0; k < 6; ++k)
        m_counts[size_t(k)] = signs.count(ctx.state.courseSignKey, QString::number(k), rocToday());
}

void KioskDesk::GetSetting()
{
    Settings& s = ctx.settings;
    // Read only when the identifier check has not yet filled it.
    if (m_ident.idnoCaption.isEmpty())
        m_ident.idnoCaption = Identification::readIdnoCaption(ctx.dm.Con1());
    readSettings();
    m_ident.saveKind = s.read(Keys::IdStoreKind, idKindDefault(Keys::IdStoreKind));
    m_ident.showKind = s.read(Keys::IdDisplayKind, idKindDefault(Keys::IdDisplayKind));
    m_ident.preBooking = m_preBooking;
    // The show expression follows the show kind just read; it is empty when a part of the kind has
    // no roster column.
    m_ident.showExpression = m_ident.get_FieldType(m_ident.showKind);

    countToday();

    // Kept before get_ClassesNo overwrites the availability with today's.
    const QString before = kindAvailability();
    // The default kind is checked against today's m_windows. Built only at the end, the m_windows of
    // the first call would be empty and the kiosk would start with no kind chosen.
    get_ClassesNo();
    m_windows.build(ctx.state.dayTimeString, m_settings.beforeText, m_settings.afterText);
    // Kinds are checked in this order: "0" first, then "1", "4" and "5" only when they already
    // have signs today. A one-slot day ("100000" or "1") returns to "0".
    checkKind(u"0"_s);
    if (m_counts[1] > 0)
        checkKind(u"1"_s);
    if (m_counts[4] > 0)
        checkKind(u"4"_s);
    if (m_counts[5] > 0)
        checkKind(u"5"_s);
    if (before == u"100000"_s || before == u"1"_s)
        checkKind(u"0"_s);

    ctx.state.workshopReady = true;
    // Armed only when the timer was off, so the first check runs at the tick right after the kiosk
    // starts taking signs.
    if (!m_timerEnabled && m_clockCheck)
        m_clockCheck->armFirstCheck();
    m_timerEnabled = true;

    // An ID kind stores column ID, the IDNO caption column IDNO; any other kind leaves no column
    // and no walk-in is added.
    if (Identification::isIdKind(m_ident.saveKind))
        m_saveColumn = u"ID"_s;
    else if (m_ident.saveKind == m_ident.idnoCaption)
        m_saveColumn = u"IDNO"_s;
    else
        m_saveColumn.clear();
}

void KioskDesk::get_ClassesNo()
{
    // Six "HHMM" slots of zeros and six kind flags of "0"; rows of the served workshop held today
    // overlay them.
    ctx.state.dayTimeString = u"000000000000000000000000"_s;
    ctx.state.kindAvailability = u"000000"_s;
    const QDate today = ctx.clock.today();
    const QString t = todayText();
    for (const WorkshopRow& row : WorkshopChoice::rowsOn(ctx.dm.Con1(), today)) {
        const QDate start = ParseDateText(row.dateStart, u"YYYY/MM/DD"_s);
        const QDate end = ParseDateText(row.dateEnd, u"YYYY/MM/DD"_s);
        // Day index is 1-based from the start date: started two days ago gives 3, which reads
        // character 2 of the day pattern.
        const qint64 dayIndex = start.isValid() ? start.daysTo(today) + 1 : 0;
        // The pattern is doubled so an index past its length still reads a character.
        const QString twice = row.dateBet + row.dateBet;
        // A workshop of at most two calendar days holds without looking at its pattern.
        const bool holds = (dayIndex >= 1 && twice.mid(dayIndex - 1, 1) == u"1"_s) ||
                            (start.isValid() && end.isValid() && start.daysTo(end) <= 1);
        if (!holds || row.key() != ctx.state.servedWorkshopKey)
            continue;
        const CourseDayStrings day =
            get_IOtypeTimeString_new(ctx.dm.Con1(), row.key(), t, ctx.state.selectedCourseCode);
        // Only non-zero flags overlay, so one course row cannot switch off a kind another enabled.
        ctx.state.kindAvailability = OverlayNonZero(ctx.state.kindAvailability, day.kindSlots.left(6));
        // A one-day row adds its own sign types to those of its course slots.
        if (row.dateStart == t && row.dateEnd == t)
            ctx.state.kindAvailability = OverlayNonZero(ctx.state.kindAvailability, row.signType.left(6));
        ctx.state.dayTimeString = amplify_Timestring(ctx.state.dayTimeString, day.timeSlots);
    }
}

void KioskDesk::chooseCourse(const QString& line)
{
    // Choosing a course recomputes the sign key and settings; kinds are then unchecked, so the
    // operator picks one for the new course.
    m_courseBoxText = line;
    ctx.state.selectedCourseCode = get_codes(line);
    ctx.state.courseSignKey = WorkshopRules::courseIdOfKey(ctx.state.currentWorkshopKey) + ctx.state.selectedCourseCode;
    GetSetting();
    uncheckKinds();
}

// ---------------------------------------------------------------------------------------------
// Kinds and the break switch

void KioskDesk::kindClick(const QString& code, bool byHand)
{
    m_currentKind = code;
    const int p = code.toInt() + 1;
    // A kind outside its window is unchecked; codes from "6" up, like roll call "9", are always
    // accepted.
    if (!m_windows.accepts(code, nowHHMM()) && p < 7) {
        m_checkedKind.clear();
        if (byHand) {
            // Only an operator's click gets the message; a kind chosen by code is silently left
            // unchecked.
            m_panel.message(SignKinds::isArrival(code) ? u"上課前60分鐘內始得簽到!"_s : u"下課已逾60分鐘不得簽退!"_s,
                            Prompter::Kind::Warning);
        }
    } else {
        m_checkedKind = code;
    }
    // Choosing any kind turns the break switch off.
    m_breakSwitch.checked = false;
}

void KioskDesk::autoReleased()
{
    // Pressed at the door (F7) while trainees sign: its messages go to the panel, never a box.
    m_breakSwitch.release(ctx.dm.Con1(), m_panel, ctx.state.currentWorkshopKey, ctx.clock.today(), nowColon(),
                        m_settings.switchLimit);
    // A switch that ends up on unchecks the kinds, since each sign then decides its own course and
    // kind.
    if (m_breakSwitch.checked)
        uncheckKinds();
}

void KioskDesk::timerTick()
{
    // Once the next course begins, the break ends on its own: the next course is chosen and
    // arrival "0" checked.
    if (m_breakSwitch.nextCourseBegun(nowColon())) {
        m_breakSwitch.checked = false;
        chooseCourse(m_breakSwitch.nextLine);
        checkKind(u"0"_s);
    }

    if (m_clockCheck)
        m_clockCheck->timerTick(!m_checkedKind.isEmpty());
    m_offline->tick();
}

// ---------------------------------------------------------------------------------------------
// Entry and keypad

QString KioskDesk::entryConfirmed(const QString& text)
{
    // While the chooser is shown, a lone digit of one of its names chooses it; anything else is
    // the next person's entry and cancels the chooser.
    if (!m_popupChoices.isEmpty()) {
        const QString t = text.trimmed();
        // A lone digit that names no chooser entry falls through and, like any other text, cancels
        // the chooser first.
        if (t.size() == 1 && t.at(0).isDigit() && chooseName(t.toInt() - 1))
            return {};
        cancelChooser();
    }
    m_ident.lookedUpName.clear();
    QString entry = text;
    const int expected = m_ident.expectedLength(m_selector, m_settings.employeeNoLength);
    // An ID-type selector also takes a full 10-character ID, e.g. a tail-of-five selector with
    // "A123456789".
    const bool accepted = entry.size() == expected || (m_selector.contains(u"身分證"_s) && entry.size() == 10);
    if (!accepted) {
        m_panel.message(u"輸入資料有問題"_s, Prompter::Kind::Warning);
        return entry;
    }
    m_signWay = u"KB"_s;
    // Letters of a full ID are upper-cased before lookup; the changed entry is returned to the
    // caller too.
    if (entry.size() == 10 || m_selector == Identification::FullId)
        entry = entry.toUpper();
    TolvinOK(entry.trimmed());
    return entry;
}

bool KioskDesk::keypadLetters() const
{
    return m_selector == Identification::FullId || m_settings.employeeLetters;
}

void KioskDesk::keypadOpen()
{
    m_keypadVisible = true;
    m_keypadTitle = KeypadPlaceholder;
}

void KioskDesk::keypadPress(const QString& key)
{
    // The placeholder is cleared at the first key so it never becomes part of the entry.
    if (m_keypadTitle == KeypadPlaceholder)
        m_keypadTitle.clear();
    if (key == u"BackSpace"_s) {
        m_keypadTitle.chop(1);
        if (m_keypadTitle.isEmpty())
            m_keypadTitle = KeypadPlaceholder;
        return;
    }
    if (key == u"Clear"_s) {
        m_keypadTitle = KeypadPlaceholder;
        return;
    }
    m_keypadTitle += key;
    // Reaching the expected length submits at once, e.g. the fifth key for a five-character tail;
    // there is no Enter on the keypad.
    if (m_keypadTitle.size() == m_ident.expectedLength(m_selector, m_settings.employeeNoLength)) {
        const QString entry = m_keypadTitle.trimmed();
        m_keypadTitle = KeypadPlaceholder;
        m_signWay = u"SC"_s;
        TolvinOK(entry);
    }
}

void KioskDesk::keypadClose()
{
    m_keypadVisible = false;
    m_keypadTitle = KeypadPlaceholder;
}

void KioskDesk::MediaPlay(const QString& file)
{
    if (devices.sound)
        devices.sound->play(file);
}

// ---------------------------------------------------------------------------------------------
// Recording

bool KioskDesk::recordPhoto(KioskListLine& line, const QString& saveId, const QString& ioTime, const QString& ioType,
                             const QString& ioWay)
{
    // No photo when photos are off, the camera never started, or there is no photo store.
    if (!ctx.state.photoOn || !m_cameraActivated || !devices.photos)
        return false;
    const SignPhotoInfo info{ctx.state.servedWorkshopKey, saveId, rocToday(), ioTime, ioType, ioWay};
    line.frame = camera().currentFrame();
    // The serial ties the asynchronous result back to its list line; the kind is kept for the
    // failure text.
    line.photoSerial = ++m_photoSerial;
    m_photoKinds.insert(line.photoSerial, ioType);
    // The frame is written off the screen's thread; settlePhotos fills in the path when the writer
    // reports.
    m_photoWriter->write(*devices.photos, line.frame, info, line.photoSerial);
    return true;
}

bool KioskDesk::waitForPhotos(int ms)
{
    // Settles whatever has finished even when the wait ran out, so lines show the photos saved so
    // far.
    const bool all = m_photoWriter->waitForAll(ms);
    settlePhotos();
    return all;
}

void KioskDesk::settlePhotos()
{
    // Each finished photo sets the path on the line with its serial; a line already shifted out of
    // the list is simply not found.
    for (const PhotoWriter::Done& done : m_photoWriter->take()) {
        for (KioskListLine& line : m_lines) {
            if (line.photoSerial != done.serial)
                continue;
            line.photo = done.path;
            if (done.path.isEmpty())
                line.frame = {}; // no photo is kept for the sign: none is shown
        }
        // The sign stands; its evidence photo is missing. Said on the red strip rather than in a
        // message box, so an unattended kiosk keeps taking signs.
        if (done.path.isEmpty()) {
            const QString kind = VioTypec(m_photoKinds.value(done.serial));
            operatorFault(kind + u"已完成，照片未存檔，請告知櫃台"_s, kind + u"照片存檔失敗："_s + done.error);
        }
        m_photoKinds.remove(done.serial);
    }
}

void KioskDesk::TolvinOK(QString identifier)
{
    // Everything about the previous sign is cleared before the checks, so a refused entry leaves
    // no stale row or chooser.
    m_rowKey.clear();
    m_rowKind.clear();
    m_popupChoices.clear();
    m_errorDetail.clear();
    // The previous person's result goes at once, whatever this swipe brings.
    m_result = {};
    bool duplicate = false;

    // The three checks refuse through the panel in this order: workshop, course, kind. The break
    // switch stands in for the last two.
    if (!ctx.state.workshopReady) {
        m_panel.message(u"尚未  講習選定"_s, Prompter::Kind::Warning);
        return;
    }
    if (m_courseBoxText.trimmed().isEmpty() && !m_breakSwitch.checked) {
        m_panel.message(u"尚未  課程選定"_s, Prompter::Kind::Warning);
        return;
    }
    if (m_checkedKind.isEmpty() && !m_breakSwitch.checked) {
        m_panel.message(u"尚未 選擇簽到或簽退 "_s, Prompter::Kind::Warning);
        return;
    }

    // However the server fails, the screen is free again within this; the sign then goes offline.
    const StatementDeadline deadline(ctx.dm.Con1(), SignStore::ServerDeadlineMs);
    m_ident.preBooking = m_preBooking;
    m_ident.servedKey = ctx.state.servedWorkshopKey;
    QString id = identifier;
    // Typed and keypad entries may be tails and go through the tail lookup; other ways keep the
    // configured input kind.
    if (m_signWay == u"KB"_s || m_signWay == u"SC"_s) {
        const Identification::TailResult tail = m_ident.tailLookup(id);
        // Two or more people share the tail: nothing is recorded, the chooser is shown and the
        // chosen ID comes back here.
        if (!tail.choices.isEmpty()) {
            m_popupChoices = tail.choices;
            setResult({SignResult::Tone::Choose, u"請選擇您的姓名"_s, u"按姓名前的數字再按 Enter，或點選姓名"_s});
            return;
        }
        id = tail.id;
    } else {
        m_ident.inputKind = m_settings.inputKind;
    }
    if (!m_ident.GetIDName(id, m_currentKind)) {
        // The roster changed since the tail map was read: the entry is looked up again.
        if (m_ident.takeStaleMap()) {
            // The lookup flagged the tail map as out of date, so the retry reads the roster again
            // rather than repeating the same answer.
            TolvinOK(identifier);
            return;
        }
        // The server went away: the kiosk is offline now and looks again in its roster copy.
        if (m_offline->serverLost()) {
            // After the server is lost the retry runs offline, against the roster copy.
            TolvinOK(identifier);
            return;
        }
        m_errorVisible = true;
        refuse(m_ident.errorText);
        MediaPlay(ErrorWave);
        return;
    }

    m_rowKey = ctx.state.courseSignKey;
    m_rowKind = m_currentKind;
    const QString today = rocToday();
    QString now = TimeToHHMMSS(ctx.clock.now().time());
    const QString saveId = m_ident.GetSaveId(id);
    // An empty stored identifier means the roster row lacks the column the store kind needs.
    if (saveId.trimmed().isEmpty()) {
        // A sign without an identifier would belong to nobody and block everybody else's sign.
        m_ident.errorText = u"("_s + Identification::Masked(id) + u")"_s + u"名冊缺"_s + m_ident.saveKind;
        m_errorVisible = true;
        refuse(m_ident.errorText, u"請洽承辦人補登名冊資料"_s);
        MediaPlay(ErrorWave);
        return;
    }

    if (m_breakSwitch.checked) {
        const BreakSwitch::Decision d =
            m_breakSwitch.decide(SignStore(ctx), m_panel, WorkshopRules::courseIdOfKey(ctx.state.currentWorkshopKey), saveId, today);
        if (d.refused)
            return;
        ctx.state.courseSignKey = d.courseSignKey;
        m_rowKey = d.courseSignKey;
        m_rowKind = d.rowKind;
    }

    RecordResult recorded;
    const NewSign sign{saveId, today, now, m_rowKind, m_rowKey, m_signWay, m_settings.computerNo};
    // The server is tried first when online; a failure that loses the server sends the same sign
    // to the offline queue.
    if (!m_offline->offline()) {
        recorded = SignStore(ctx).record(sign, SignStore::sameDayUnder(ctx.state.courseSignKey, today), m_rowKind == u"9"_s);
    }
    // Without the server the sign waits in the offline queue and is confirmed as usual.
    if (m_offline->offline() || (recorded.outcome == RecordResult::Outcome::Failed && m_offline->serverLost()))
        recorded = m_offline->record(sign, ctx.state.courseSignKey, m_rowKind == u"9"_s);
    if (recorded.outcome == RecordResult::Outcome::Failed) {
        // Nothing was stored: the panel says so in plain words and the kiosk goes on at once; the
        // engine's text is for the operator.
        operatorFault(u"本次刷卡未存檔，請再刷一次"_s,
                      IsBusyError(recorded.error) ? u"資料庫忙碌中（另一台電腦正在寫入）"_s
                                                  : ErrorText(recorded.failedStep + u"執行失敗"_s, recorded.error));
        refuse(u"本次刷卡未存檔，請再刷一次"_s);
        MediaPlay(ErrorWave);
        return;
    }
    if (recorded.outcome == RecordResult::Outcome::Stored && !m_offline->offline())
        m_offline->storedOnServer(sign);
    duplicate = recorded.outcome == RecordResult::Outcome::Duplicate;
    const bool wrote = !duplicate;
    const QString earlier = recorded.earlierTime;
    const QString earlierWay = recorded.earlierWay;
    m_lastRowKind = m_rowKind;
    // Only a written sign is counted as the kiosk's own change, which keeps the tail map valid.
    if (wrote)
        m_ident.noteOwnSignWritten();

    QString walkInError;
    m_errorVisible = false;
    for (int i = ListLines - 1; i > 0; --i)
        m_lines[size_t(i)] = m_lines[size_t(i - 1)];
    KioskListLine& line = m_lines[0];
    line = {};
    line.hint = saveId;
    line.kind = m_rowKind;
    line.color = KindColor(m_rowKind);
    if (wrote) {
        const int k = m_rowKind.toInt();
        // Counts grow only for kinds "0" to "5", matching countToday.
        if (m_rowKind != u"9"_s && k >= 0 && k <= 5)
            ++m_counts[size_t(k)];
        recordPhoto(line, saveId, now, m_rowKind, m_signWay);
    } else if (ctx.state.photoOn && HHMMSSToSeconds(now) - HHMMSSToSeconds(earlier) < 300) {
        // A repeat within five minutes retakes the earlier sign's photo under its name.
        now = earlier;
        m_signWay = earlierWay;
        recordPhoto(line, saveId, now, m_rowKind, m_signWay);
    }

    if (m_settings.manualSound)
        MediaPlay(duplicate ? DupWave : OkWave);

    const QString showId = m_ident.GetShowId(id);
    // A name equal to the shown identifier is dropped rather than shown twice.
    if (showId == m_ident.lookedUpName)
        m_ident.lookedUpName.clear();

    // Only an arrival at a registered workshop whose signer is "內部" or "內外" adds the person to the
    // roster, and only with a known save column.
    if (SignKinds::isArrival(m_rowKind) && m_preBooking && (m_signer == u"內部"_s || m_signer == u"內外"_s) && !m_saveColumn.isEmpty()) {
        const StoreResult<void> added =
            RosterStore(ctx.dm.Con1()).addWalkIn(m_saveColumn, saveId, m_ident.lookedUpName, ctx.state.servedWorkshopKey);
        if (!added)
            walkInError = ErrorText(added.error().message, added.error().engine);
    }

    const QString shownTime = duplicate ? earlier : now;
    // "HHMMSS" becomes "HH:MM", e.g. "101530" gives "10:15"; a repeat shows the earlier sign's
    // time.
    const QString hhmm = shownTime.left(2) + u':' + shownTime.mid(2, 2);
    if (duplicate)
        line.text = showId + u' ' + m_ident.lookedUpName + hhmm + u" 已"_s + VioTypec(m_rowKind);
    else
        line.text = showId + u' ' + m_ident.lookedUpName + u' ' + hhmm + VioTypec(m_rowKind) + u"  "_s;
    // The course the row was stored under; in a break that may not be the box's.
    const QString courseLine = courseLineOf(m_rowKey);
    line.cells = {showId, m_ident.lookedUpName, hhmm, (duplicate ? u"已"_s : QString()) + VioTypec(m_rowKind), courseLine};

    // The result names the person when known, otherwise shows the identifier.
    const QString who = m_ident.lookedUpName.isEmpty() ? showId : m_ident.lookedUpName;
    const QString detail = Identification::Masked(id) + u"  "_s + hhmm + u"  "_s + VioTypec(m_rowKind) + u"  "_s + courseLine;
    if (duplicate)
        setResult({SignResult::Tone::Repeat, who + u"  已"_s + VioTypec(m_rowKind) + u' ' + hhmm, detail});
    else
        setResult({SignResult::Tone::Stored, who + u"  "_s + VioTypec(m_rowKind), detail});

    // A walk-in who could not be added to the roster: the sign stands, the strip says it.
    if (!walkInError.isEmpty())
        operatorFault(VioTypec(m_rowKind) + u"已完成，名冊未更新，請告知櫃台"_s, walkInError);
}

bool KioskDesk::deleteLine(int index, const std::function<bool()>& passwordGiven)
{
    if (index < 0 || index >= ListLines)
        return false;
    const KioskListLine& line = m_lines[size_t(index)];
    if (line.hint.isEmpty())
        return false;
    // Without the line's time the conditions would reach every sign of the day.
    const QString t = get_iotime(line.text);
    if (t.isEmpty())
        return false;
    // A line without its own kind uses the kind of the last sign.
    const QString kind = line.kind.isEmpty() ? m_lastRowKind : line.kind;
    const SignStore signs(ctx);
    const SignStore::ListedSign listed{WorkshopRules::courseIdOfKey(ctx.state.servedWorkshopKey), line.hint, kind, rocToday(), t};
    // The row must still exist before a password is asked or a delete confirmed.
    if (signs.countListed(listed) <= 0)
        return false;
    // A missing password callback counts as refused.
    if (!passwordGiven || !passwordGiven())
        return false;
    if (!AskYesNo(ctx.prompter, line.text + u'\n' + u"紀錄是否確定刪除?"_s))
        return false;
    return signs.removeListed(listed);
}
