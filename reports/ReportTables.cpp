#include "reports/ReportTables.h"

#include "Fun/SqlDialect.h"
#include "Fun/Statements.h"
#include "app/TDM.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace ReportTables {

namespace {

// Text columns compare without regard to case, as everywhere in the database.
const QString Nocase = u" COLLATE NOCASE"_s;

// The columns of the sheet layout from iTime on, in order.
QStringList partColumns()
{
    QStringList cols;
    for (const QString& p : {QString(), u"2"_s, u"3"_s}) {
        cols << u"iTime"_s + p + u" char(6)"_s + Nocase << u"oTime"_s + p + u" char(6)"_s + Nocase
             << u"ipic"_s + p + u" char(200)"_s + Nocase << u"opic"_s + p + u" char(200)"_s + Nocase
             << u"istat"_s + p + u" char(2)"_s + Nocase << u"ostat"_s + p + u" char(2)"_s + Nocase;
    }
    for (int i = 1; i <= 3; ++i)
        cols << u"pTime"_s + QString::number(i) + u" char(6)"_s + Nocase;
    for (int i = 1; i <= 3; ++i)
        cols << u"ppic"_s + QString::number(i) + u" char(200)"_s + Nocase;
    for (int i = 1; i <= 3; ++i)
        cols << u"pstat"_s + QString::number(i) + u" char(6)"_s + Nocase;
    cols << u"scr int"_s << u"scr2 int"_s << u"scr3 int"_s << u"JOBTYPE char(10)"_s + Nocase;
    return cols;
}

QString suffix(int part)
{
    return part == 0 ? QString() : QString::number(part + 1);
}

// Columns a row fills, in the order rowValues() gives them. Photo columns only in the sheet
// layout; pstat1..3 (and cno2 of the hours layout) stay NULL, as nothing fills them.
QStringList valueColumns(bool photos)
{
    QStringList cols;
    for (int p = 0; p < 3; ++p) {
        cols << u"iTime"_s + suffix(p) << u"oTime"_s + suffix(p);
        if (photos)
            cols << u"ipic"_s + suffix(p) << u"opic"_s + suffix(p);
        cols << u"istat"_s + suffix(p) << u"ostat"_s + suffix(p);
    }
    cols << u"pTime1"_s << u"pTime2"_s << u"pTime3"_s;
    if (photos)
        cols << u"ppic1"_s << u"ppic2"_s << u"ppic3"_s;
    cols << u"scr"_s << u"scr2"_s << u"scr3"_s << u"JOBTYPE"_s;
    return cols;
}

// Never NULL: an empty value is stored as an empty text.
QVariant text(const QString& s)
{
    return s.isNull() ? QVariant(u""_s) : QVariant(s);
}

QVariantList rowValues(const EvaluationRow& r, bool photos)
{
    QVariantList v;
    for (size_t p = 0; p < 3; ++p) {
        v << text(r.iTime[p]) << text(r.oTime[p]);
        if (photos)
            v << text(r.ipic[p]) << text(r.opic[p]);
        v << text(r.istat[p]) << text(r.ostat[p]);
    }
    for (size_t i = 0; i < 3; ++i)
        v << text(r.pTime[i]);
    if (photos)
        for (size_t i = 0; i < 3; ++i)
            v << text(r.ppic[i]);
    v << r.scr[0] << r.scr[1] << r.scr[2] << text(r.jobType);
    return v;
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool Select(QSqlQuery& q, const QString& sql, const QVariantList& args, QString* error)
{
    q.setForwardOnly(true);
    return PrepareAndRun(q, sql, args, error);
}

QHash<QString, QString> RosterRoles(const TDM& dm, const QString& workshopKey, QString* error)
{
    QHash<QString, QString> roles;
    QSqlQuery q(dm.Con1());
    if (!Select(q, u"select ID, JOBTYPE from Booking where INDEX_KEY = ? order by RID"_s, {workshopKey}, error))
        return roles;
    while (q.next()) {
        const QString id = q.value(0).toString().trimmed().toUpper();
        if (!roles.contains(id))
            roles.insert(id, q.value(1).toString().trimmed());
    }
    return roles;
}

QString SheetLayoutColumns()
{
    return u" ( IDNO char(10)"_s + Nocase + u" ,"_s + partColumns().join(u" ,"_s) + u" ) "_s;
}

QString HoursLayoutColumns()
{
    return u" (cno2 char(5)"_s + Nocase + u" ,cno4 char(10)"_s + Nocase + u",IODATE char(10)"_s + Nocase
           + u" , IDNO char(10)"_s + Nocase + u" ,"_s + partColumns().join(u" ,"_s) + u" ) "_s;
}

QString CreditColumns(int courseColumns)
{
    QString cols = u" ( IDNO char(100)"_s + Nocase + u" ,IODATE char(10)"_s + Nocase;
    const int n = qMax(8, courseColumns);
    for (int i = 1; i <= n; ++i)
        cols += u" ,cos"_s + QString::number(i) + u" char(5)"_s;
    return cols + u" ) "_s;
}

QString ScoreColumns()
{
    return u" ( INDEX_KEY Varchar(20)"_s + Nocase + u" ,IDNO char(10)"_s + Nocase + u" ,IODATE Varchar(10)"_s + Nocase
           + u" ,cno2 char(5)"_s + Nocase + u" ,cno4 char(10)"_s + Nocase + u",TimeStart char(5),TimeEnd char(5),"
             "Hours int ,t1 Varchar(5) ,t2 Varchar(5) ,t3 Varchar(5) ,t4 Varchar(5) ,t5 Varchar(5) ,t6 Varchar(5),"
             "gHours int ,Subject Varchar(50) ,Memo2 Varchar(20)  ) "_s;
}

bool Recreate(TDM& dm, const QString& table, const QString& columns, QString* error)
{
    const QSqlDatabase db = dm.Con1();
    // On the server every PC's run has tables of its own session: two PCs printing at once never
    // drop or read each other's rows, and a kiosk role without CREATE on the schema may run it.
    const bool server = EngineOf(db) == SqlEngine::Postgres;
    if (server ? !ExecSqlQuiet(u"drop table if exists pg_temp."_s + table, db, {}, error)
               : dm.TableExists(table) && !ExecSqlQuiet(u"drop table "_s + table, db, {}, error))
        return false;
    QStringList statements = CreateTableStatements(db, u" Create Table "_s + table + columns);
    if (statements.isEmpty()) {
        if (error)
            *error = u"無法建立資料表 "_s + table;
        return false;
    }
    if (server && statements.first().startsWith(u"CREATE TABLE "_s))
        statements.first().insert(6, u" TEMPORARY"_s);
    for (const QString& statement : statements)
        if (!ExecSqlQuiet(statement, db, {}, error))
            return false;
    return true;
}

bool InsertRows(TDM& dm, const QList<EvaluationRow>& rows, bool hoursLayout, QString* error)
{
    // The hours layout holds hundreds of rows per course: it binds only what it fills.
    QStringList cols = valueColumns(!hoursLayout);
    cols.prepend(u"IDNO"_s);
    if (hoursLayout)
        cols = QStringList{u"cno4"_s, u"IODATE"_s} + cols;
    const QString marks = QStringList(cols.size(), u"?"_s).join(u',');
    QSqlQuery q(dm.Con1());
    if (!q.prepare(u"insert into "_s + Rpt200 + u" ("_s + cols.join(u',') + u") values ("_s + marks + u')'))
        return fail(error, q.lastError().text());
    for (const EvaluationRow& r : rows) {
        QVariantList v = rowValues(r, !hoursLayout);
        v.prepend(text(r.idno));
        if (hoursLayout)
            v = QVariantList{text(r.cno4), text(r.ioDate)} + v;
        if (!RunPrepared(q, v, error))
            return false;
    }
    return true;
}

QList<EvaluationRow> ReadHoursRows(TDM& dm, const QString& rocDate, QString* error)
{
    QList<EvaluationRow> rows;
    QSqlQuery q(dm.Con1());
    if (!Select(q, u"select IDNO, cno4, IODATE, "_s + valueColumns(false).join(u',') + u" from "_s + Rpt200
                       + u" where IODATE = ? order by IDNO"_s,
                {rocDate}, error))
        return rows;
    while (q.next()) {
        EvaluationRow r;
        int c = 0;
        const auto next = [&q, &c]() { return q.value(c++).toString().trimmed(); };
        r.idno = next();
        r.cno4 = next();
        r.ioDate = next();
        for (size_t p = 0; p < 3; ++p) {
            r.iTime[p] = next();
            r.oTime[p] = next();
            r.istat[p] = next();
            r.ostat[p] = next();
        }
        for (size_t i = 0; i < 3; ++i)
            r.pTime[i] = next();
        for (size_t i = 0; i < 3; ++i)
            r.scr[i] = q.value(c++).toInt();
        r.jobType = next();
        rows.append(r);
    }
    return rows;
}

bool UpdateBoundaryTimes(TDM& dm, const EvaluationRow& r, QString* error)
{
    return ExecSqlQuiet(u"update "_s + Rpt200
                            + u" set oTime = ?, iTime2 = ?, oTime2 = ?, iTime3 = ? "
                              "where IDNO = ? and cno4 = ? and IODATE = ?"_s,
                        dm.Con1(),
                        {text(r.oTime[0]), text(r.iTime[1]), text(r.oTime[1]), text(r.iTime[2]), r.idno, r.cno4,
                         r.ioDate},
                        error);
}

int CreditColumnCount(TDM& dm)
{
    int n = 0;
    while (FieldExistsOn(u":cos"_s + QString::number(n + 1) + u'!', Rpt300, dm.Con1()))
        ++n;
    return n;
}

} // namespace ReportTables

namespace ReportTables {

namespace {
// Adds cos columns until the table has `needed` of them.
bool widenCredits(TDM& dm, int needed, int* knownColumns, QString* error)
{
    int columns = knownColumns && *knownColumns >= 0 ? *knownColumns : CreditColumnCount(dm);
    while (columns < needed) {
        const QString add = u"cos"_s + QString::number(columns + 1);
        for (const QString& statement : AddColumnStatements(dm.Con1(), Rpt300, add, u"char(5)"_s))
            if (!ExecSqlQuiet(statement, dm.Con1(), {}, error))
                return false;
        ++columns;
    }
    if (knownColumns)
        *knownColumns = columns;
    return true;
}
} // namespace

bool InsertCredits(TDM& dm, const QList<std::pair<QString, QString>>& rows, const QHash<QString, QList<int>>& positions,
                   int widest, int* knownColumns, QString* error)
{
    if (rows.isEmpty())
        return true;
    if (!widenCredits(dm, widest, knownColumns, error))
        return false;
    QStringList cols{u"IDNO"_s, u"IODATE"_s};
    for (int i = 1; i <= widest; ++i)
        cols.append(u"cos"_s + QString::number(i));
    QSqlQuery q(dm.Con1());
    if (!q.prepare(u"insert into "_s + Rpt300 + u" ("_s + cols.join(u',') + u") values ("_s
                   + QStringList(cols.size(), u"?"_s).join(u',') + u')'))
        return fail(error, q.lastError().text());
    for (const auto& [id, date] : rows) {
        const QList<int> marked = positions.value(id.toUpper() + u'\x1f' + date);
        QVariantList v{id, date};
        for (int i = 1; i <= widest; ++i)
            v.append(marked.contains(i) ? QVariant(u"V"_s) : QVariant(QMetaType::fromType<QString>()));
        if (!RunPrepared(q, v, error))
            return false;
    }
    return true;
}

bool MarkCredit(TDM& dm, const QString& id, const QString& date, int position, int* knownColumns, QString* error)
{
    if (!widenCredits(dm, position, knownColumns, error))
        return false;
    const QString col = u"cos"_s + QString::number(position);

    QSqlQuery q(dm.Con1());
    if (!PrepareAndRun(q, u"update "_s + Rpt300 + u" set "_s + col + u" = 'V' where IDNO = ? and IODATE = ?"_s,
                       {id, date}, error))
        return false;
    if (q.numRowsAffected() > 0)
        return true;
    return ExecSqlQuiet(u"insert into "_s + Rpt300 + u" (IDNO, IODATE, "_s + col + u") values (?, ?, 'V')"_s,
                        dm.Con1(), {id, date}, error);
}

QString FailureText(const QString& engineText)
{
    return u"出勤資料計算失敗，請確認資料庫可以寫入後再執行一次。\n"_s + engineText;
}

} // namespace ReportTables
