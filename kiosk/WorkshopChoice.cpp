#include "kiosk/WorkshopChoice.h"

#include "Fun/DateText.h"
#include "Fun/LikePrefix.h"
#include "Fun/Statements.h"
#include "workshop/WorkshopRules.h"

#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

QString dateText(const QDate& d)
{
    return FormatDateText(u"YYYY/MM/DD"_s, d);
}

QList<WorkshopRow> loadRows(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    QList<WorkshopRow> rows;
    QSqlQuery q(db);
    if (!PrepareAndRun(q, sql, args))
        return rows;
    while (q.next())
        rows.append(WorkshopRow::fromRecord(q.record()));
    return rows;
}

const QString courseLineSql = u"select COALESCE(CNo4,'') || ':' || COALESCE(Subject,'') || '(' || "
                              "COALESCE(TimeStart,'') || ')' as codeSubject from Course "
                              "where INDEX_KEY like ? ESCAPE '\\' and DateStart = ? "_s;

} // namespace

WorkshopRow WorkshopRow::fromRecord(const QSqlRecord& r)
{
    WorkshopRow w;
    w.courseId = r.value(u"CourseId"_s).toString();
    w.echelon = r.value(u"Echelon"_s).toString();
    w.course = r.value(u"Course"_s).toString();
    w.dateStart = r.value(u"DateStart"_s).toString().trimmed();
    w.dateEnd = r.value(u"DateEnd"_s).toString().trimmed();
    w.dateBet = r.value(u"DateBet"_s).toString();
    w.timeStart = r.value(u"TimeStart"_s).toString();
    w.timeEnd = r.value(u"TimeEnd"_s).toString();
    w.signType = r.value(u"SignType"_s).toString();
    w.signer = r.value(u"Signer"_s).toString().trimmed();
    w.bookin = r.value(u"Bookin"_s).toBool();
    return w;
}

QString WorkshopRow::key() const
{
    return WorkshopRules::workshopKey(courseId, echelon);
}

QList<WorkshopRow> WorkshopChoice::rowsOn(const QSqlDatabase& db, const QDate& today)
{
    const QString t = dateText(today);
    return loadRows(db, u"select * from Courses where ( DateStart <= ? and DateEnd >= ? ) order by RID"_s, {t, t});
}

std::optional<WorkshopRow> WorkshopChoice::rowByKey(const QSqlDatabase& db, const QString& key)
{
    const QString id = WorkshopRules::courseIdOfKey(key);
    for (const WorkshopRow& row : loadRows(db, u"select * from Courses where trim(CourseId) = ? order by RID"_s, {id}))
        if (row.key() == key.trimmed())
            return row;
    return std::nullopt;
}

bool WorkshopChoice::heldOn(const WorkshopRow& row, const QDate& today)
{
    const QString t = dateText(today);
    if (t == row.dateStart || t == row.dateEnd)
        return true;
    const QDate start = ParseDateText(row.dateStart, u"YYYY/MM/DD"_s);
    if (!start.isValid())
        return false;
    const qint64 dayIndex = start.daysTo(today) + 1;
    return dayIndex >= 1 && dayIndex <= row.dateBet.size() && row.dateBet.at(dayIndex - 1) == u'1';
}

std::optional<WorkshopRow> WorkshopChoice::CheckVDefaultChoice(const QSqlDatabase& db, const QDate& today,
                                                               const QString& now, const QString& before,
                                                               const QString& after, bool autoSync)
{
    const QList<WorkshopRow> rows = rowsOn(db, today);
    const auto window = [&](const WorkshopRow& row) {
        const QString s = row.timeStart.trimmed().left(5);
        const QString e = row.timeEnd.trimmed().left(5);
        if (s.isEmpty() || e.isEmpty())
            return std::pair{s, e};
        return std::pair{TimeArithmetic(s, u"-"_s, before), TimeArithmetic(e, u"+"_s, after)};
    };
    const bool noLead = before == u"00:00"_s;
    if (rows.size() == 1) {
        const WorkshopRow& row = rows.first();
        if (!heldOn(row, today))
            return std::nullopt;
        const auto [s, e] = window(row);
        if ((s < now && now < e) || noLead || !autoSync)
            return row;
        return std::nullopt;
    }
    for (const WorkshopRow& row : rows) {
        if (!heldOn(row, today))
            continue;
        const auto [s, e] = window(row);
        if ((s <= now && now <= e) || noLead)
            return row;
    }
    return std::nullopt;
}

QStringList WorkshopChoice::courseLines(const QSqlDatabase& db, const QString& workshopKey, const QDate& today)
{
    return QueryColumnListOn(u"codeSubject"_s, courseLineSql + u"order by TimeStart"_s, db,
                             {LikePrefix(workshopKey), dateText(today)});
}

QString WorkshopChoice::preselectCourse(const QSqlDatabase& db, const QString& workshopKey, const QDate& today,
                                        const QString& now, const QString& limit)
{
    const QString t1 = TimeArithmetic(now, u"+"_s, limit);
    const QString t2 = TimeArithmetic(now, u"-"_s, limit);
    QSqlQuery q(db);
    if (!PrepareAndRun(q,
                       u"select COALESCE(CNo4,'') || ':' || COALESCE(Subject,'') || '(' || COALESCE(TimeStart,'') || ')', "
                       "COALESCE(TimeEnd,'') from Course where INDEX_KEY like ? ESCAPE '\\' and DateStart = ? "
                       "and ( ( TimeStart <= ? and ? <= TimeEnd ) or ( TimeStart <= ? and ? <= TimeEnd ) ) "
                       "order by TimeStart"_s,
                       {LikePrefix(workshopKey), dateText(today), t1, t1, t2, t2}))
        return {};
    // A course running or about to start wins over one that has just ended: arriving trainees
    // must not be signed out of the earlier one.
    QString ended;
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (q.value(1).toString().trimmed().left(5) >= now)
            return line;
        if (ended.isEmpty())
            ended = line;
    }
    return ended;
}
