/*
 * Gathers a workshop's report inputs: the workshop row through ReportStore on the first
 * connection, then the commission number, tolerance, break limit and other limits from the
 * settings and from the sample database's template settings. The settings part is read even when
 * the row is missing.
 */
#include "reports/ReportInputs.h"

#include "Fun/DateText.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/TextToInt.h"
#include "base/TDM.h"
#include "stores/ReportStore.h"
#include "stores/TemplateSettings.h"

#include <QVariant>

using namespace Qt::StringLiterals;

ReportInputs ReadReportInputs(const TDM& dm, const Settings& settings, const QString& workshopKey,
                              Prompter* prompter)
{
    ReportInputs in;
    in.workshopKey = workshopKey;

    // Without a row, found stays false and every workshop field stays empty.
    if (const std::optional<ReportStore::Workshop> w = ReportStore(dm.Con1()).workshop(workshopKey)) {
        in.found = true;
        in.courseId = w->courseId.trimmed();
        in.course = w->course;
        in.dateStart = w->dateStart.trimmed();
        in.dateEnd = w->dateEnd.trimmed();
        // Times are cut to five characters, so "08:30:00" becomes "08:30".
        in.timeStart = w->timeStart.left(5);
        in.timeEnd = w->timeEnd.left(5);
        in.totHours = w->totHours;
        in.place = w->place;
        in.signType = w->signType;
        in.cno2 = w->cno2;
        in.cno4 = w->cno4;
        in.courseContent = w->courseContent;
    }

    // Read first, because the tolerance and minutes-per-hour keys below are built from the
    // commission number.
    in.commissionNo = settings.read(Keys::CommissionNo);
    const QSqlDatabase sample = dm.ConSample();
    in.tolerance = MinutesToTimeText(
        TextToInt(ReadTemplateSetting(sample, TemplateLateEarlyMinutesKey(in.commissionNo)), prompter), QString());
    in.breakLimit =
        MinutesToTimeText(TextToInt(ReadTemplateSetting(sample, Keys::TemplateBreakLimitMinutes), prompter), u":"_s);
    in.minutesPerHour = settings.readInt(MinutesPerHourKey(in.commissionNo), prompter);
    in.rollCallDeadline = settings.readInt(Keys::RollCallMinutes, prompter);
    in.photoOn = settings.readBool(Keys::PhotoOnSign);
    return in;
}
