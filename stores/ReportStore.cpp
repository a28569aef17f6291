/*
 * Builds and fills the report scratch tables (Rpt200 evaluation rows, Rpt300 credit marks, Score
 * rows) and reads the workshops, periods and roster they are built from. A run drops and creates a
 * table with recreate(), passing one of the static column layouts. It then fills the table through
 * statements prepared once and run for each row. begin() and commit() wrap a run in a transaction
 * whose state is kept in m_tx. Write failures return the Unwritable message and read failures the
 * Unreadable one, each with the engine's own text attached.
 */
#include "stores/ReportStore.h"

#include "Fun/LikePrefix.h"
#include "Fun/SqlDialect.h"
#include "Fun/Statements.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

// Text columns compare without regard to case, as everywhere in the database.
const QString Nocase = u" COLLATE NOCASE"_s;
// The workshop key of a Courses row.
const QString WorkshopKeySql = u"trim(CourseId) || Echelon"_s;
const QString Unwritable = u"報表暫存資料無法寫入，請確認資料庫可以寫入後再執行一次。"_s;
const QString Unreadable = u"報表資料無法讀取，請確認資料庫連線後再執行一次。"_s;

// The columns of the sheet layout from iTime on, in order.
QStringList partColumns()
{
    QStringList cols;
    // Suffixes "", "2" and "3" give iTime, iTime2 and iTime3, with six columns per part: 18 in
    // all. With pTime, ppic and pstat (nine) plus scr..scr3 and JOBTYPE, the layout has 31
    // columns.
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
    // Part 0 has no suffix and parts 1 and 2 get "2" and "3", matching iTime, iTime2 and iTime3.
    // The pTime and ppic columns are numbered from 1 instead.
    return part == 0 ? QString() : QString::number(part + 1);
}

// Columns a row fills, in the order rowValues() gives them. Photo columns only in the sheet
// layout; pstat1..3 (and cno2 of the hours layout) stay NULL, as nothing fills them.
QStringList valueColumns(bool photos)
{
    // With photos this gives 3×6 + 3 + 3 + 4 = 28 columns; without photos it gives 3×4 + 3 + 4 =
    // 19.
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
    // Must yield values in exactly the order of valueColumns() with the same `photos` flag,
    // because insertRows pairs the two lists by position.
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
    // The scores are bound as integers, not passed through text(), so they go into the int columns
    // as numbers.
    v << r.scr[0] << r.scr[1] << r.scr[2] << text(r.jobType);
    return v;
}

StoreError unwritable(const QString& engine)
{
    return {Unwritable, engine};
}

StoreError unreadable(const QString& engine)
{
    return {Unreadable, engine};
}

// NULL reads as "".
QString value(const QSqlQuery& q, int i)
{
    const QVariant v = q.value(i);
    // A NULL column becomes a null QString, which the callers read as an empty text.
    return v.isNull() ? QString() : v.toString();
}

// Every column of the current row under its lower-case name; NULL reads as "".
QHash<QString, QString> columnsOf(const QSqlQuery& q)
{
    QHash<QString, QString> row;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        row.insert(rec.fieldName(i).toLower(), value(q, i));
    return row;
}

} // namespace

ReportStore::ReportStore(const QSqlDatabase& db) : m_db(db) {}

QString ReportStore::SheetLayoutColumns()
{
    return u" ( IDNO char(10)"_s + Nocase + u" ,"_s + partColumns().join(u" ,"_s) + u" ) "_s;
}

QString ReportStore::HoursLayoutColumns()
{
    // The hours layout puts cno2, cno4 and IODATE in front of IDNO and then uses the same 31 part
    // columns as the sheet layout.
    return u" (cno2 char(5)"_s + Nocase + u" ,cno4 char(10)"_s + Nocase + u",IODATE char(10)"_s + Nocase
           + u" , IDNO char(10)"_s + Nocase + u" ,"_s + partColumns().join(u" ,"_s) + u" ) "_s;
}

QString ReportStore::CreditColumns(int courseColumns)
{
    QString cols = u" ( IDNO char(100)"_s + Nocase + u" ,IODATE char(10)"_s + Nocase;
    // At least eight cos columns are created. For example, courseColumns 3 gives cos1..cos8 and
    // courseColumns 12 gives cos1..cos12.
    const int n = qMax(8, courseColumns);
    for (int i = 1; i <= n; ++i)
        cols += u" ,cos"_s + QString::number(i) + u" char(5)"_s;
    return cols + u" ) "_s;
}

QString ReportStore::ScoreColumns()
{
    return u" ( INDEX_KEY Varchar(20)"_s + Nocase + u" ,IDNO char(10)"_s + Nocase + u" ,IODATE Varchar(10)"_s + Nocase
           + u" ,cno2 char(5)"_s + Nocase + u" ,cno4 char(10)"_s + Nocase + u",TimeStart char(5),TimeEnd char(5),"
             "Hours int ,t1 Varchar(5) ,t2 Varchar(5) ,t3 Varchar(5) ,t4 Varchar(5) ,t5 Varchar(5) ,t6 Varchar(5),"
             "gHours int ,Subject Varchar(50) ,Memo2 Varchar(20)  ) "_s;
}

bool ReportStore::begin()
{
    // m_tx records whether a transaction actually opened, so commit() only commits one that began.
    m_tx = m_db.transaction();
    return m_tx;
}

void ReportStore::commit()
{
    // What a failed commit leaves is what the next run drops: nothing to report here.
    if (m_tx)
        (void)m_db.commit();
    // Cleared even when no transaction was open, so a second commit() does nothing.
    m_tx = false;
}

StoreResult<void> ReportStore::recreate(const QString& table, const QString& columns) const
{
    QString error;
    // On the server every PC's run has tables of its own session: two PCs printing at once never
    // drop or read each other's rows, and a kiosk role without CREATE on the schema may run it.
    const bool server = EngineOf(m_db) == SqlEngine::Postgres;
    // On Postgres the session's temporary copy in pg_temp is dropped. On other engines the drop
    // runs only when TableExistsIn finds the table, so a missing table goes straight on to the
    // create.
    if (server ? !ExecSqlQuiet(u"drop table if exists pg_temp."_s + table, m_db, {}, &error)
               : TableExistsIn(table, m_db) && !ExecSqlQuiet(u"drop table "_s + table, m_db, {}, &error))
        return unwritable(error);
    // The dialect may turn one create into several statements; an empty list means it could not
    // build the table.
    QStringList statements = CreateTableStatements(m_db, u" Create Table "_s + table + columns);
    if (statements.isEmpty())
        return unwritable(u"無法建立資料表 "_s + table);
    // Inserting at index 6, right after "CREATE", turns "CREATE TABLE t" into "CREATE TEMPORARY
    // TABLE t". This only happens when the first statement begins with exactly that upper-case
    // text.
    if (server && statements.first().startsWith(u"CREATE TABLE "_s))
        statements.first().insert(6, u" TEMPORARY"_s);
    for (const QString& statement : statements)
        if (!ExecSqlQuiet(statement, m_db, {}, &error))
            return unwritable(error);
    return {};
}

StoreResult<void> ReportStore::indexByIdno(const QString& table) const
{
    QString error;
    // The index is named after its table; a table X gets IX_X_IDNO.
    if (!ExecSqlQuiet(u"create index IX_"_s + table + u"_IDNO on "_s + table + u" (IDNO)"_s, m_db, {}, &error))
        return unwritable(error);
    return {};
}

StoreResult<void> ReportStore::insertRows(const QList<EvaluationRow>& rows, bool hoursLayout) const
{
    // The hours layout holds hundreds of rows per course: it binds only what it fills.
    QStringList cols = valueColumns(!hoursLayout);
    cols.prepend(u"IDNO"_s);
    if (hoursLayout)
        cols = QStringList{u"cno4"_s, u"IODATE"_s} + cols;
    const QString marks = QStringList(cols.size(), u"?"_s).join(u',');
    QSqlQuery q(m_db);
    QString error;
    // Prepared once and run for each row. The first failing row ends the loop, and rows written
    // before it stay in the table.
    if (!q.prepare(u"insert into "_s + Rpt200 + u" ("_s + cols.join(u',') + u") values ("_s + marks + u')'))
        return unwritable(q.lastError().text());
    for (const EvaluationRow& r : rows) {
        QVariantList v = rowValues(r, !hoursLayout);
        v.prepend(text(r.idno));
        if (hoursLayout)
            v = QVariantList{text(r.cno4), text(r.ioDate)} + v;
        if (!RunPrepared(q, v, &error))
            return unwritable(error);
    }
    return {};
}

StoreResult<QList<EvaluationRow>> ReportStore::hoursRowsOf(const QString& rocDate) const
{
    QList<EvaluationRow> rows;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    QString error;
    // The select lists IDNO, cno4, IODATE and then the photo-less value columns, and the reads
    // below follow that order. Changing either side shifts every later field.
    if (!PrepareAndRun(q, u"select IDNO, cno4, IODATE, "_s + valueColumns(false).join(u',') + u" from "_s + Rpt200
                              + u" where IODATE = ? order by IDNO"_s,
                       {rocDate}, &error))
        return unreadable(error);
    while (q.next()) {
        EvaluationRow r;
        int c = 0;
        // Each text is trimmed, so padded char columns come back without trailing blanks.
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

StoreResult<void> ReportStore::updateBoundaryTimes(const EvaluationRow& r) const
{
    QString error;
    // Only the four times where the parts meet are rewritten (oTime, iTime2, oTime2, iTime3). The
    // row is found by IDNO, cno4 and IODATE.
    if (!ExecSqlQuiet(u"update "_s + Rpt200
                          + u" set oTime = ?, iTime2 = ?, oTime2 = ?, iTime3 = ? "
                            "where IDNO = ? and cno4 = ? and IODATE = ?"_s,
                      m_db,
                      {text(r.oTime[0]), text(r.iTime[1]), text(r.oTime[1]), text(r.iTime[2]), r.idno, r.cno4, r.ioDate},
                      &error))
        return unwritable(error);
    return {};
}

StoreResult<QList<QHash<QString, QString>>> ReportStore::evaluatedRows() const
{
    QList<QHash<QString, QString>> rows;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    QString error;
    if (!PrepareAndRun(q, u"select * from "_s + Rpt200, {}, &error))
        return unreadable(error);
    while (q.next())
        rows.append(columnsOf(q));
    return rows;
}

int ReportStore::creditColumnCount() const
{
    int n = 0;
    // Probes cos1, cos2 and so on, and stops at the first one missing: with cos1..cos3 and cos5
    // present the count is 3.
    while (FieldExistsOn(u":cos"_s + QString::number(n + 1) + u'!', Rpt300, m_db))
        ++n;
    return n;
}

namespace {
// Adds cos columns until the table has `needed` of them.
bool widenCredits(const ReportStore& store, const QSqlDatabase& db, int needed, int* knownColumns, QString* error)
{
    // knownColumns caches the column count across calls. Null or negative means probe the table;
    // afterwards the widened count is stored back. For example, a known 8 with 10 needed adds cos9
    // and cos10 and stores 10.
    int columns = knownColumns && *knownColumns >= 0 ? *knownColumns : store.creditColumnCount();
    while (columns < needed) {
        const QString add = u"cos"_s + QString::number(columns + 1);
        for (const QString& statement : AddColumnStatements(db, ReportStore::Rpt300, add, u"char(5)"_s))
            if (!ExecSqlQuiet(statement, db, {}, error))
                return false;
        ++columns;
    }
    if (knownColumns)
        *knownColumns = columns;
    return true;
}
} // namespace

StoreResult<void> ReportStore::insertCredits(const QList<std::pair<QString, QString>>& rows,
                                             const QHash<QString, QList<int>>& positions, int widest,
                                             int* knownColumns) const
{
    // An empty list returns before any widening or prepare.
    if (rows.isEmpty())
        return {};
    QString error;
    if (!widenCredits(*this, m_db, widest, knownColumns, &error))
        return unwritable(error);
    QStringList cols{u"IDNO"_s, u"IODATE"_s};
    for (int i = 1; i <= widest; ++i)
        cols.append(u"cos"_s + QString::number(i));
    QSqlQuery q(m_db);
    if (!q.prepare(u"insert into "_s + Rpt300 + u" ("_s + cols.join(u',') + u") values ("_s
                   + QStringList(cols.size(), u"?"_s).join(u',') + u')'))
        return unwritable(q.lastError().text());
    for (const auto& [id, date] : rows) {
        // Positions are keyed by the upper-cased id, a unit separator (\x1f) and the date; id
        // "a12" is looked up as "A12" + \x1f + date.
        const QList<int> marked = positions.value(id.toUpper() + u'\x1f' + date);
        QVariantList v{id, date};
        for (int i = 1; i <= widest; ++i)
            v.append(marked.contains(i) ? QVariant(u"V"_s) : QVariant(QMetaType::fromType<QString>()));
        if (!RunPrepared(q, v, &error))
            return unwritable(error);
    }
    return {};
}

StoreResult<void> ReportStore::markCredit(const QString& id, const QString& date, int position,
                                          int* knownColumns) const
{
    QString error;
    if (!widenCredits(*this, m_db, position, knownColumns, &error))
        return unwritable(error);
    const QString col = u"cos"_s + QString::number(position);
    QSqlQuery q(m_db);
    // Updates first. When no row for the id and date was touched, a new row is inserted carrying
    // only this one mark.
    if (!PrepareAndRun(q, u"update "_s + Rpt300 + u" set "_s + col + u" = 'V' where IDNO = ? and IODATE = ?"_s,
                       {id, date}, &error))
        return unwritable(error);
    if (q.numRowsAffected() > 0)
        return {};
    if (!ExecSqlQuiet(u"insert into "_s + Rpt300 + u" (IDNO, IODATE, "_s + col + u") values (?, ?, 'V')"_s, m_db,
                      {id, date}, &error))
        return unwritable(error);
    return {};
}

StoreResult<void> ReportStore::insertScores(const QList<ScoreRow>& rows) const
{
    QSqlQuery insert(m_db);
    if (!insert.prepare(u" insert into "_s + Score
                        + u" (INDEX_KEY ,IDNO ,IODATE,cno2,cno4,TimeStart,TimeEnd,t1,t2,t3,t4,t5,t6,Subject,memo2,"
                          "gHours,Hours) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s))
        return unwritable(insert.lastError().text());
    QString error;
    for (const ScoreRow& r : rows) {
        // timeStart, timeEnd, gHours and hours are bound as given, not through text(). The last
        // two placeholders take gHours and then Hours, as in the column list.
        const QVariantList values{text(r.indexKey), text(r.idno), text(r.ioDate), text(r.cno2), text(r.cno4),
                                  r.timeStart, r.timeEnd, text(r.t[0]), text(r.t[1]), text(r.t[2]), text(r.t[3]),
                                  text(r.t[4]), text(r.t[5]), text(r.subject), text(r.memo2), r.gHours, r.hours};
        if (!RunPrepared(insert, values, &error))
            return unwritable(error);
    }
    return {};
}

int ReportStore::scoreRowCount() const
{
    return QueryScalarOn(u"select count(*) from "_s + Score, m_db).toInt();
}

namespace {
// Every row as texts, in the order of the select's columns.
StoreResult<QList<QStringList>> lines(const QSqlDatabase& db, const QString& sql, const SqlArgs& args)
{
    QList<QStringList> out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString error;
    if (!PrepareAndRun(q, sql, args, &error))
        return unreadable(error);
    // The column count is taken once from the record, before stepping through the rows.
    const int n = q.record().count();
    while (q.next()) {
        QStringList line;
        for (int i = 0; i < n; ++i)
            line.append(q.value(i).toString());
        out.append(line);
    }
    return out;
}
} // namespace

StoreResult<QList<QStringList>> ReportStore::scoreLines() const
{
    return lines(m_db,
                 u"select INDEX_KEY, IDNO, cno4, IODATE, TimeStart, TimeEnd, Hours, t1, t2, t3, t4, "
                 "t5, t6, gHours, cno2, Subject, Memo2 from "_s
                     + Score,
                 {});
}

StoreResult<void> ReportStore::writeRosterHours(const QString& workshopKey, const QString& elective) const
{
    // `sum` is left open on purpose, and each use closes it. GHour gets the person's gHours over
    // Score rows whose cno2 differs from `elective`, and Score gets the sum where cno2 equals it.
    // Rows with a NULL cno2 match neither, and COALESCE turns an empty sum into 0.
    const QString sum = u"(select COALESCE(sum(gHours), 0) from "_s + Score + u" where IDNO = Booking.ID and cno2 "_s;
    QString error;
    if (!ExecSqlQuiet(u"update Booking set GHour = "_s + sum + u"<> ?), Score = "_s + sum + u"= ?) where INDEX_KEY = ?"_s,
                      m_db, {elective, elective, workshopKey}, &error))
        return unwritable(error);
    return {};
}

StoreResult<QList<QStringList>> ReportStore::rosterHours(const QString& workshopKey) const
{
    return lines(m_db, u"select INDEX_KEY, ID, NAME, GHour, Score from Booking where INDEX_KEY = ? order by ID"_s,
                 {workshopKey});
}

StoreResult<QHash<QString, QString>> ReportStore::rosterRoles(const QString& workshopKey) const
{
    QHash<QString, QString> roles;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    QString error;
    if (!PrepareAndRun(q, u"select ID, JOBTYPE from Booking where INDEX_KEY = ? order by RID"_s, {workshopKey}, &error))
        return unreadable(error);
    while (q.next()) {
        // IDs are trimmed and upper-cased. When an ID appears more than once, the first row in RID
        // order sets its role.
        const QString id = q.value(0).toString().trimmed().toUpper();
        if (!roles.contains(id))
            roles.insert(id, q.value(1).toString().trimmed());
    }
    return roles;
}

int ReportStore::rosterCount(const QString& workshopKey, const QString& role) const
{
    // The key is matched with LIKE against LikePrefix(workshopKey), with backslash as the escape,
    // and then counted per JOBTYPE.
    return QueryScalarOn(u" select count(*) from  Booking where INDEX_KEY LIKE ? ESCAPE '\\' and JOBTYPE = ?"_s, m_db,
                         {LikePrefix(workshopKey), role})
        .toInt();
}

StoreResult<QList<QHash<QString, QString>>> ReportStore::sheetRoster(const QString& workshopKey,
                                                                     const QStringList& lecturers,
                                                                     const QString& traineeRole,
                                                                     const QString& lecturerId) const
{
    QString sql = u"select * from Booking where INDEX_KEY LIKE ? ESCAPE '\\'"_s;
    SqlArgs args{LikePrefix(workshopKey)};
    // With lecturers given, only rows of the trainee role, of lecturerId or of a listed id are
    // kept, bound in that placeholder order. Without lecturers, every row under the key is
    // returned.
    if (!lecturers.isEmpty()) {
        const QStringList marks(lecturers.size(), u"?"_s);
        sql += u" and (JOBTYPE = ? or ID = ? or ID in ("_s + marks.join(u',') + u"))"_s;
        args << traineeRole << lecturerId;
        for (const QString& id : lecturers)
            args << id;
    }
    sql += u" order by JOBTYPE, ID"_s;
    QList<QHash<QString, QString>> rows;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    QString error;
    if (!PrepareAndRun(q, sql, args, &error))
        return unreadable(error);
    while (q.next())
        rows.append(columnsOf(q));
    return rows;
}

StoreResult<std::optional<ReportStore::Workshop>> ReportStore::workshopOrError(const QString& workshopKey) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    QString error;
    if (!PrepareAndRun(q,
                       u"select CourseId, Course, DateStart, DateEnd, TimeStart, TimeEnd, TotHours, Place, SignType, "
                       "CNo2, CNo4, CourseContent, Echelon from Courses where "_s
                           + WorkshopKeySql + u" = ? order by RID"_s,
                       {workshopKey}, &error))
        return unreadable(error);
    // No matching workshop is an empty optional, not an error, so callers can tell an absent
    // workshop from a failed read.
    if (!q.next())
        return std::optional<Workshop>();
    int c = 0;
    // Fields are read in the select's column order; the assignments below must keep that order.
    const auto next = [&q, &c]() { return value(q, c++); };
    Workshop w;
    w.courseId = next();
    w.course = next();
    w.dateStart = next();
    w.dateEnd = next();
    w.timeStart = next();
    w.timeEnd = next();
    w.totHours = next();
    w.place = next();
    w.signType = next();
    w.cno2 = next();
    w.cno4 = next();
    w.courseContent = next();
    w.echelon = next();
    return std::optional<Workshop>(w);
}

std::optional<ReportStore::Workshop> ReportStore::workshop(const QString& workshopKey) const
{
    const auto found = workshopOrError(workshopKey);
    // A failed read and an absent workshop both come back as nullopt here.
    return found ? *found : std::nullopt;
}

QString ReportStore::courseIdOf(const QString& workshopKey) const
{
    // The key is trim(CourseId) followed by Echelon: CourseId "A01 " with Echelon "2" gives
    // "A012".
    return QueryScalarOn(u"select CourseId from Courses where "_s + WorkshopKeySql + u" = ? "_s, m_db, {workshopKey})
        .toString();
}

QString ReportStore::signTypeOf(const QString& workshopKey) const
{
    return QueryScalarOn(u"select SignType from Courses where "_s + WorkshopKeySql + u" = ? "_s, m_db, {workshopKey})
        .toString();
}

bool ReportStore::hasPeriods(const QString& workshopKey) const
{
    return QueryScalarOn(u"select count(*) from Course where INDEX_KEY = ?"_s, m_db, {workshopKey}).toInt() >= 1;
}

StoreResult<QList<ReportStore::Period>> ReportStore::periods(const QString& workshopKey) const
{
    return readPeriods({}, {workshopKey});
}

StoreResult<QList<ReportStore::Period>> ReportStore::periodsOn(const QString& workshopKey, const QString& date) const
{
    return readPeriods(u" and DateStart = ?"_s, {workshopKey, date});
}

StoreResult<QList<ReportStore::Period>> ReportStore::periodsOf(const QString& workshopKey, const QString& date,
                                                               const QString& courseCode) const
{
    // courseCode is CNo4 followed by TimeStart, with NULL read as empty: CNo4 "C1" and TimeStart
    // "09:00" match "C109:00".
    return readPeriods(u" and DateStart = ? and COALESCE(CNo4,'') || COALESCE(TimeStart,'') = ?"_s,
                       {workshopKey, date, courseCode});
}

StoreResult<QList<ReportStore::Period>> ReportStore::readPeriods(const QString& condition, const QVariantList& args) const
{
    // The condition goes after INDEX_KEY = ?, so `args` starts with the key and is followed by the
    // condition's own values.
    const QString sql = u"select DateStart, TimeStart, TimeEnd, CNo2, CNo4, Hours, Subject, noonRS, noonRE, nightRS, "
                        "nightRE, R1, R2, R3, CourseContent from Course where INDEX_KEY = ?"_s
                        + condition + u" order by DateStart, TimeStart"_s;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    QString error;
    if (!PrepareAndRun(q, sql, args, &error))
        return unreadable(error);
    QList<Period> out;
    while (q.next()) {
        int c = 0;
        const auto next = [&q, &c]() { return value(q, c++); };
        Period p;
        p.dateStart = next();
        p.timeStart = next();
        p.timeEnd = next();
        p.cno2 = next();
        p.cno4 = next();
        p.hours = next();
        p.subject = next();
        p.noonRS = next();
        p.noonRE = next();
        p.nightRS = next();
        p.nightRE = next();
        p.r1 = next();
        p.r2 = next();
        p.r3 = next();
        p.courseContent = next();
        out.append(p);
    }
    return out;
}

int ReportStore::widestDay(const QString& workshopKey) const
{
    // Counts periods per day and takes the largest: three on one day and two on another gives 3.
    // The derived table is given a name, which some engines require.
    return QueryScalarOn(u"select max(n) from (select count(*) as n from Course where INDEX_KEY = ? "
                         "group by DateStart) as perDay"_s,
                         m_db, {workshopKey})
        .toInt();
}

QString ReportStore::lecturerOf(const QString& courseId, const QString& cno4) const
{
    // The LIKE against LikePrefix(courseId) can match the keys of several echelons of the number,
    // so the TeacherID returned may come from any period with that CNO4.
    return QueryScalarOn(u"select TeacherID from Course where INDEX_KEY like ? ESCAPE '\\' and CNO4 = ?"_s, m_db,
                         {LikePrefix(courseId), cno4})
        .toString();
}
