/*
 * Runs the workshop screen's logic through stores opened on the context's Con1 connection, plus
 * the context's settings, state and prompter. A save normalises and checks the record, then writes
 * it through CourseStore. After that it sets the current workshop key, stores the defaults
 * newRecord reads back, and adds the lecturer to the roster. startKiosk checks the dates against
 * the courses and today, then sets the kiosk flags in the shared state. Store failures become
 * error messages through showFailure.
 */
#include "workshop/WorkshopDesk.h"

#include "Fun/DateText.h"
#include "Fun/Dialogs.h"
#include "Fun/Identifiers.h"
#include "Fun/Settings.h"
#include "base/AppContext.h"
#include "base/AppState.h"
#include "base/TDM.h"
#include "stores/CodeStore.h"
#include "stores/CourseStore.h"
#include "stores/RosterStore.h"
#include "stores/SignStore.h"
#include "Fun/Clock.h"
#include "workshop/WorkshopRules.h"

using namespace Qt::StringLiterals;

WorkshopDesk::WorkshopDesk(AppContext& ctx) : m_ctx(ctx) {}

QList<WorkshopRecord> WorkshopDesk::search(const QList<SearchInput>& inputs, const QString& sortText) const
{
    return CourseStore(m_ctx.dm.Con1()).workshops(inputs, sortText);
}

std::optional<WorkshopRecord> WorkshopDesk::load(qint64 rid) const
{
    return CourseStore(m_ctx.dm.Con1()).workshop(rid);
}

int WorkshopDesk::courseIdLength() const
{
    // The settings are read on every call, so a changed length or prefix applies to the next
    // number.
    return m_ctx.settings.readInt(Keys::CourseIdLength);
}

QString WorkshopDesk::courseIdPrefix() const
{
    return m_ctx.settings.read(Keys::CourseIdFormat);
}

QString WorkshopDesk::nextCourseId() const
{
    // The new number is built from the prefix and the length currently in the settings.
    return CourseStore(m_ctx.dm.Con1()).nextCourseId(courseIdPrefix(), courseIdLength());
}

// These defaults are the values that save writes back to the settings, so each new record repeats
// the last saved one.
WorkshopRecord WorkshopDesk::newRecord() const
{
    const Settings& s = m_ctx.settings;
    WorkshopRecord r;
    r.courseId = nextCourseId();
    r.echelon = u"00"_s;
    r.totHours = s.read(Keys::WorkshopTrainingTotal);
    r.signType = s.read(Keys::WorkshopSwipeKind);
    r.timeStart = s.read(Keys::WorkshopTime);
    r.timeEnd = s.read(Keys::WorkshopEndTime);
    r.place = s.read(Keys::WorkshopPlace);
    r.charge = s.read(Keys::WorkshopOrganizer);
    r.signer = s.read(Keys::WorkshopAudience);
    r.bookin = s.readBool(Keys::WorkshopNeedsRegistration);
    return r;
}

bool WorkshopDesk::save(WorkshopRecord& rec)
{
    // The checks and the write use a copy, so the caller's record is replaced only after a
    // successful write.
    WorkshopRecord r = rec;
    r.courseId = r.courseId.trimmed();
    // The echelon is made two-digit before the duplicate check, so "1" and "01" are one number.
    r.echelon = WorkshopRules::twoDigitEchelon(r.echelon);
    // A typed number keeps the rule of numbers from the agency: it becomes a folder name and a
    // LIKE prefix.
    const QString problem = WorkshopNumberProblem(r.courseId, courseIdLength());
    // A non-empty text means the number breaks the rule; it is shown and nothing is written.
    if (!problem.isEmpty()) {
        m_ctx.prompter.message(problem, Prompter::Kind::Warning);
        return false;
    }

    // 1. The same number and echelon on another record.
    const CourseStore courses(m_ctx.dm.Con1());
    // A record under edit finds its own RID and passes; any other RID with this number and echelon
    // refuses the save.
    for (const qint64 rid : courses.workshopRids(r.courseId, r.echelon)) {
        if (rid != r.rid) {
            m_ctx.prompter.message(u"課程編號重覆"_s, Prompter::Kind::Warning);
            return false;
        }
    }
    // 2.-3. A one-day workshop ends on its first day; short spans keep no period-day string.
    if (r.dateEnd.trimmed().isEmpty())
        r.dateEnd = r.dateStart;
    // keepsDateBet needs at least two days between the dates. For 2024/05/01 to 2024/05/02 the
    // span is 1, so the string is cleared; it is also cleared when either date does not parse.
    if (!WorkshopRules::keepsDateBet(r.dateStart, r.dateEnd))
        r.dateBet.clear();
    // The string is cut to at most 255 characters before the write.
    r.dateBet = r.dateBet.left(255);

    if (!showFailure(courses.saveWorkshop(r)))
        return false;
    rec = r;

    // After the save: the key, the defaults for the next record, the lecturer on the roster.
    const QString key = WorkshopRules::workshopKey(r.courseId, r.echelon);
    // The current workshop key is set only after the write has succeeded.
    m_ctx.state.currentWorkshopKey = key;
    Settings& s = m_ctx.settings;
    s.write(Keys::WorkshopTrainingTotal, r.totHours);
    s.write(Keys::WorkshopSwipeKind, r.signType);
    s.write(Keys::WorkshopTime, r.timeStart);
    s.write(Keys::WorkshopEndTime, r.timeEnd);
    s.write(Keys::WorkshopPlace, r.place);
    s.write(Keys::WorkshopOrganizer, r.charge);
    s.write(Keys::WorkshopAudience, r.signer);
    // Registration is stored as "-1" or "0".
    s.write(Keys::WorkshopNeedsRegistration, r.bookin ? u"-1"_s : u"0"_s);

    const QString teacherId = r.teacherId.trimmed();
    const QString teacher = r.teacher.trimmed();
    const RosterStore roster(m_ctx.dm.Con1());
    // The lecturer is added only with a 10-character ID and a name, and only when the ID is not
    // yet on this workshop's roster. A failed add is shown, but save still returns true.
    if (teacherId.size() == 10 && !teacher.isEmpty() && !roster.hasId(key, teacherId))
        // The workshop itself is stored; a lecturer missing from the roster is said, not hidden.
        showFailure(roster.addLecturer(teacherId, teacher, key, RosterStore::LecturerFrom::Workshop));
    return true;
}

bool WorkshopDesk::remove(const WorkshopRecord& rec)
{
    // A record that was never stored has RID 0 and is not deleted.
    if (rec.rid == 0)
        return false;
    if (!ConfirmDeleteNamed(m_ctx.prompter, u"科目名稱："_s + rec.course))
        return false;
    return showFailure(CourseStore(m_ctx.dm.Con1()).removeWorkshop(rec.rid));
}

bool WorkshopDesk::isChosen(const WorkshopRecord& rec)
{
    // True only when both CourseId and Echelon are non-blank after trimming.
    return !rec.courseId.trimmed().isEmpty() && !rec.echelon.trimmed().isEmpty();
}

bool WorkshopDesk::requireChosen(const WorkshopRecord& rec)
{
    if (isChosen(rec))
        return true;
    m_ctx.prompter.message(u"尚未選定課程"_s, Prompter::Kind::Warning);
    return false;
}

bool WorkshopDesk::numberLocked(const WorkshopRecord& rec) const
{
    const QString courseId = rec.courseId.trimmed();
    if (courseId.isEmpty())
        return false;
    const QString key = WorkshopRules::workshopKey(courseId, rec.echelon);
    // Courses are counted under the full key, which includes the echelon.
    if (CourseStore(m_ctx.dm.Con1()).countPeriods(key) > 0)
        return true;
    // Signs are counted by the workshop number alone.
    return SignStore(m_ctx).countOfWorkshop(courseId) > 0;
}

bool WorkshopDesk::startKiosk(const WorkshopRecord& rec)
{
    if (!requireChosen(rec))
        return false;
    const QString key = WorkshopRules::workshopKey(rec.courseId, rec.echelon);
    // A blank end counts as a one-day workshop on the start date.
    const QString dateEnd = rec.dateEnd.trimmed().isEmpty() ? rec.dateStart : rec.dateEnd;
    // Only multi-day workshops must have courses set on both the first and the last day.
    if (rec.dateStart != dateEnd) {
        const CourseStore courses(m_ctx.dm.Con1());
        const auto coursesOn = [&](const QString& date) { return courses.countOn(key, date); };
        if (coursesOn(rec.dateStart) == 0) {
            m_ctx.prompter.message(u"起始日期未設定課程"_s, Prompter::Kind::Warning);
            return false;
        }
        if (coursesOn(dateEnd) == 0) {
            m_ctx.prompter.message(u"結束日期未設定課程"_s, Prompter::Kind::Warning);
            return false;
        }
    }
    // Today is formatted like the stored dates so that todayInPeriod can compare them as text.
    const QString today = FormatDateText(u"YYYY/MM/DD"_s, m_ctx.clock.today());
    switch (WorkshopRules::todayInPeriod(today, rec.dateStart, dateEnd, rec.dateBet)) {
    case WorkshopRules::DayAnswer::Accepted:
        m_ctx.state.currentWorkshopKey = key;
        m_ctx.state.kioskStart = true;
        return true;
    case WorkshopRules::DayAnswer::BetweenNotHeld:
        m_ctx.prompter.message(u"請點選期間日期查看"_s, Prompter::Kind::Warning);
        return false;
    case WorkshopRules::DayAnswer::OutsidePeriod:
        // Falls through to the "today is not a set date" message below.
        break;
    }
    m_ctx.prompter.message(u"今天並不屬設定日期"_s, Prompter::Kind::Warning);
    return false;
}

bool WorkshopDesk::markPersonsFromSigns(const WorkshopRecord& rec)
{
    const QString courseId = rec.courseId.trimmed();
    // An empty number would match the signs of every workshop.
    if (courseId.isEmpty()) {
        m_ctx.prompter.message(u"尚未選定課程"_s, Prompter::Kind::Warning);
        return false;
    }
    return SignStore(m_ctx).markSigners(courseId);
}

QList<QPair<QString, QString>> WorkshopDesk::subjectCodes() const
{
    // The code type is "課程科目" followed by the letter derived from the commission number.
    return CodeStore(m_ctx.dm.Con1()).codes(u"課程科目"_s + CommissionLetter(m_ctx.settings.read(Keys::CommissionNo)));
}

QStringList WorkshopDesk::distinctTimes(const QString& column) const
{
    // The current year is passed as text; the store compares it with DateStart.
    return CourseStore(m_ctx.dm.Con1()).distinctWorkshopTimes(column, QString::number(m_ctx.clock.today().year()));
}

QStringList WorkshopDesk::distinctPlaces() const
{
    return CourseStore(m_ctx.dm.Con1()).distinctPlaces();
}

QStringList WorkshopDesk::distinctCharges() const
{
    return CourseStore(m_ctx.dm.Con1()).distinctCharges();
}

bool WorkshopDesk::showFailure(const StoreResult<void>& result)
{
    // Only a failure shows a message; the return value repeats the result's success.
    if (!result)
        m_ctx.prompter.message(result.error().message, Prompter::Kind::Error);
    return result.ok();
}
