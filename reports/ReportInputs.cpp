#include "reports/ReportInputs.h"

#include "Fun/DateText.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/TextToInt.h"
#include "base/TDM.h"
#include "reports/ReportTables.h"
#include "workshop/WorkshopRules.h"

#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

ReportInputs ReadReportInputs(const TDM& dm, const Settings& settings, const QString& workshopKey,
                              Prompter* prompter)
{
    ReportInputs in;
    in.workshopKey = workshopKey;

    QSqlQuery q(dm.Con1());
    if (ReportTables::Select(q, u"select CourseId, Course, DateStart, DateEnd, TimeStart, TimeEnd, TotHours, Place, "
                                "SignType, CNo2, CNo4, CourseContent from Courses where "_s
                                 + WorkshopRules::KeySql + u" = ? order by RID"_s,
                             {workshopKey})
        && q.next()) {
        const auto text = [&q](int i) { return q.value(i).toString(); };
        in.found = true;
        in.courseId = text(0).trimmed();
        in.course = text(1);
        in.dateStart = text(2).trimmed();
        in.dateEnd = text(3).trimmed();
        in.timeStart = text(4).left(5);
        in.timeEnd = text(5).left(5);
        in.totHours = text(6);
        in.place = text(7);
        in.signType = text(8);
        in.cno2 = text(9);
        in.cno4 = text(10);
        in.courseContent = text(11);
    }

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
