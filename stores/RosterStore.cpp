/*
 * Reads and writes the roster tables: Booking holds a workshop's registrations and PSPN the person
 * master. Lookups take a RosterScope that picks the table; with booking set, each such statement
 * gets a trailing "and INDEX_KEY = ?" and the workshop key as its last bound value, so the text
 * and the value must always be added together. Most reads turn a failure into an empty or zero
 * value, while writes return a StoreError with a message and the engine's text. import runs an
 * agency import in one transaction through a Batch that stops at the first failure: workshop
 * first, then trainees, then courses and their lecturers.
 */
#include "stores/RosterStore.h"

#include "Fun/LikePrefix.h"
#include "Fun/SqlDialect.h"
#include "Fun/Statements.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

// booking picks Booking; otherwise the person master PSPN is searched.
QString tableOf(const RosterScope& scope)
{
    return scope.booking ? u"Booking"_s : u"PSPN"_s;
}

// The registrations are limited to the workshop; the person master is not.
QString restriction(const RosterScope& scope)
{
    // The text starts with "and", so it must follow a where clause that already has a condition;
    // its placeholder comes last, matching withRestriction, which appends the key after the
    // caller's values.
    return scope.booking ? u" and INDEX_KEY = ? "_s : QString();
}

// The list is taken by value, so the caller's list is left as it was; the caller's values come
// first and the workshop key last, in the order of the placeholders.
SqlArgs withRestriction(const RosterScope& scope, SqlArgs args)
{
    if (scope.booking)
        args.append(scope.workshopKey);
    return args;
}

StoreError failed(const QString& message, const QString& engine)
{
    return {message, engine};
}

} // namespace

// The engine's error is caught here and not passed on; a caller sees only the returned value of
// RosterStamp's row ID = 1.
QVariant RosterStore::stamp() const
{
    QString error;
    return QueryScalarOn(u"select N from RosterStamp where ID = 1"_s, m_db, {}, &error);
}

// Rows with a NULL ID are skipped; the IDs come in RID order, and a failed read gives what
// QueryColumnListOn returns.
QStringList RosterStore::ids(const RosterScope& scope) const
{
    return QueryColumnListOn(QString(),
                             u"select ID from "_s + tableOf(scope) + u" where ID is not null "_s + restriction(scope)
                                 + u" order by RID"_s,
                             m_db, withRestriction(scope, {}));
}

// substr is 1-based, so the tail is five characters from the sixth: ID "A123456789" gives "56789".
// A failed statement gives an empty list; names, IDs and IDNOs are trimmed.
QList<RosterPerson> RosterStore::byTail(const RosterScope& scope, const QString& tail) const
{
    QList<RosterPerson> out;
    QSqlQuery q(m_db);
    if (PrepareAndRun(q, u"select NAME, ID, IDNO from "_s + tableOf(scope) + u" where substr(ID,6,5) = ? "_s
                             + restriction(scope) + u" order by NAME "_s,
                      withRestriction(scope, {tail})))
        while (q.next())
            out.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                        q.value(2).toString().trimmed()});
    return out;
}

// An exact ID match; an unreadable count becomes 0 through toInt.
int RosterStore::countById(const RosterScope& scope, const QString& id) const
{
    return QueryScalarOn(u"select COUNT(*) from "_s + tableOf(scope) + u" where ID = ? "_s + restriction(scope), m_db,
                         withRestriction(scope, {id}))
        .toInt();
}

// `column` and `shownExpression` are pasted into the statement and only `key` is bound. The
// result's columns are NAME, ID, IDNO, then the shown expression, then the stamp, so the stamp
// sits at index 4 with a shown expression and at 3 without. Only the first row is used; nullopt
// when the statement fails or finds nothing.
std::optional<RosterStore::Found> RosterStore::find(const RosterScope& scope, const QString& column, const QString& key,
                                                    const QString& shownExpression, bool withStamp) const
{
    const bool withShown = !shownExpression.isEmpty();
    KeptStatement st(m_db, u"select NAME, ID, IDNO"_s + (withShown ? u", "_s + shownExpression : QString())
                               + (withStamp ? u", (select N from RosterStamp where ID = 1)"_s : QString()) + u" from "_s
                               + tableOf(scope) + u" where "_s + column + u" = ? "_s + restriction(scope));
    QSqlQuery& q = st.query();
    if (!st.run(withRestriction(scope, {key})) || !q.next())
        return std::nullopt;
    return Found{{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()},
                 withShown ? q.value(3).toString() : QString(),
                 withStamp ? q.value(withShown ? 4 : 3) : QVariant()};
}

// Maps a value of column `from` to the value of column `to` in the first row found; both names are
// pasted into the statement, and no row gives an empty text.
QString RosterStore::otherId(const RosterScope& scope, const QString& from, const QString& to, const QString& key) const
{
    return QueryScalarOn(u"select "_s + to + u" from "_s + tableOf(scope) + u" where "_s + from + u" = ? "_s
                             + restriction(scope),
                         m_db, withRestriction(scope, {key}))
        .toString();
}

// Unlike the scoped lookups, no INDEX_KEY restriction is added even when `booking` is true; the
// scope is built only to pick the table.
QString RosterStore::shownOf(bool booking, const QString& column, const QString& expression, const QString& key) const
{
    return QueryScalarOn(u"select "_s + expression + u" from "_s + tableOf({booking, {}}) + u" where "_s + column
                             + u" = ? "_s,
                         m_db, {key})
        .toString();
}

// A row is inserted only when the workshop has none with `id` in `column`, so a repeated walk-in
// adds no second row; the new row's CR_TYPE is the walk-in mark.
StoreResult<void> RosterStore::addWalkIn(const QString& column, const QString& id, const QString& name,
                                         const QString& workshopKey) const
{
    const int n = QueryScalarOn(u"select count(*) from Booking where INDEX_KEY = ? and "_s + column + u" = ? "_s, m_db,
                                {workshopKey, id})
                      .toInt();
    QString error;
    if (n == 0
        && !ExecSqlQuiet(u"insert into Booking ("_s + column + u", NAME, INDEX_KEY, CR_TYPE) values (?, ?, ?, '臨時')"_s,
                         m_db, {id, name, workshopKey}, &error))
        return failed(u"臨時學員未加入報名資料"_s, error);
    return {};
}

namespace {

// Turns a requested list column into an SQL expression. CalID masks the ID to "*****" plus its
// five characters from the sixth. CalIoTime is the sign-in time (IOTYPE "0", limited to `signDate`
// when given), CalIoTime2 uses IOTYPE "1", CalIoTime3 "2"; each takes the first PSIO row by RID.
// `person` names the Booking column that is matched against p.IDNO, so the outer statement must
// select from Booking.
SqlCondition columnExpression(const QString& column, const QString& person, const SqlCondition& signScope,
                              const QString& signDate)
{
    if (column == u"CalID")
        return {u"'*****' || substr(COALESCE(ID, ''), 6, 5)"_s, {}};
    if (column == u"CalIoType")
        return {u"CASE WHEN CR_TYPE = ? THEN ? ELSE '' END"_s, {u"臨時"_s, u"臨時"_s}};
    if (column.startsWith(u"CalIoTime"_s)) {
        const QString suffix = column.mid(9);
        const bool signIn = suffix.isEmpty();
        const QString kind = signIn ? u"0"_s : QString::number(suffix.toInt() - 1);
        SqlCondition sub{u"(select p.IOTIME from PSIO p where p.IOTYPE = ? and "_s, {kind}};
        sub += signScope;
        sub += u" and p.IDNO = Booking."_s + person;
        if (signIn && !signDate.isEmpty())
            sub += SqlCondition{u" and p.IODATE = ?"_s, {signDate}};
        sub += u" order by p.RID limit 1)"_s;
        return sub;
    }
    // Any other name passes through as a plain column.
    return {column, {}};
}

} // namespace

// Each expression is aliased to its requested name, so callers read columns by those names. Bound
// values collect in the order the text is built, so the signScope and signDate values of the
// column subqueries come before those of `where`. `where` follows " from Booking " directly and
// must carry its own "where"; with no `sort` the rows come by CR_DATE.
SqlCondition RosterStore::listStatement(const QStringList& columns, const QString& personColumn,
                                        const SqlCondition& signScope, const QString& signDate,
                                        const SqlCondition& where, const QString& sort)
{
    SqlCondition sql{u"select "_s, {}};
    bool first = true;
    for (const QString& column : columns) {
        if (!first)
            sql += u", "_s;
        first = false;
        sql += columnExpression(column, personColumn, signScope, signDate);
        sql += u" as "_s + column;
    }
    sql += u" from Booking "_s;
    sql += where;
    sql += u" order by "_s + (sort.isEmpty() ? u"CR_DATE"_s : sort);
    return sql;
}

// `column` is pasted into the statement; the key is matched as a prefix through LikePrefix with a
// backslash escape, so rows of every key starting with it count, and the values come sorted by the
// first column.
QStringList RosterStore::distinctValues(const QString& column, const QString& keyPrefix) const
{
    return QueryColumnListOn(
        {}, u"select Distinct "_s + column + u"  from Booking  where Index_key Like ? ESCAPE '\\' order by 1"_s, m_db,
        {LikePrefix(keyPrefix)});
}

// The PSPN update touches every row with that name in any workshop, and the Booking update only
// the workshop's rows; the second runs only when the first succeeded, and with no transaction a
// failure of the second leaves PSPN changed.
StoreResult<void> RosterStore::giveId(const QString& name, const QString& id, const QString& workshopKey) const
{
    QString error;
    if (!ExecSqlQuiet(u"update PSPN set ID = ? where NAME = ? "_s, m_db, {id, name}, &error)
        || !ExecSqlQuiet(u"update Booking set ID = ? where NAME = ? AND index_key = ? "_s, m_db, {id, name, workshopKey},
                         &error))
        return failed(u"新編的身分證號未寫入名冊"_s, error);
    return {};
}

// `where` must already hold a condition, since the workshop limit is appended with "and".
StoreResult<void> RosterStore::removeWhere(const SqlCondition& where, const QString& workshopKey) const
{
    // The listing is limited to the workshop already; the delete says so again on its own.
    SqlCondition sql{u" delete  From Booking "_s, {}};
    sql += where;
    sql += SqlCondition{u" and INDEX_KEY = ?"_s, {workshopKey}};
    QString error;
    if (!ExecSqlQuiet(sql.sql, m_db, sql.args, &error))
        return failed(u"報名資料未刪除"_s, error);
    return {};
}

// The keys are the field names of the record WrittenNames gives for the statement; an empty map
// means no row or a failed read.
QVariantMap RosterStore::row(int rid) const
{
    QSqlQuery q(m_db);
    QVariantMap out;
    const QString sql = u"select * from Booking where RID = ?"_s;
    if (PrepareAndRun(q, sql, {rid}) && q.next()) {
        const QSqlRecord rec = WrittenNames(q.record(), sql, m_db);
        for (int i = 0; i < rec.count(); ++i)
            out.insert(rec.fieldName(i), rec.value(i));
    }
    return out;
}

// The key is matched as a prefix, so a workshop number finds the ID under any echelon.
bool RosterStore::hasId(const QString& workshopKey, const QString& id) const
{
    return QueryScalarOn(u"select count(*) from Booking where INDEX_KEY like ? ESCAPE '\\' and ID = ?"_s, m_db,
                         {LikePrefix(workshopKey), id})
               .toInt()
           > 0;
}

// The first matching row's ID; an empty text when there is none.
QString RosterStore::idOfName(const QString& workshopKey, const QString& name) const
{
    return QueryScalarOn(u"select ID from Booking where INDEX_KEY like ? ESCAPE '\\' and NAME = ?"_s, m_db,
                         {LikePrefix(workshopKey), name})
        .toString();
}

// Both forms insert the same values: the Workshop form binds the type and role, the other writes
// them as literals. The error message carries the statement's text.
StoreResult<void> RosterStore::addLecturer(const QString& id, const QString& name, const QString& workshopKey,
                                           LecturerFrom from) const
{
    const bool workshop = from == LecturerFrom::Workshop;
    const QString sql =
        workshop ? u"Insert into Booking ( ID, NAME ,Index_key,CR_TYPE,JOBTYPE ) Values ( ?, ?, ?, ?, ? )"_s
                 : u"insert into Booking (ID, NAME, INDEX_KEY, CR_TYPE, JOBTYPE) values (?, ?, ?, '課程', '講師')"_s;
    const SqlArgs args = workshop ? SqlArgs{id, name, workshopKey, u"課程"_s, u"講師"_s} : SqlArgs{id, name, workshopKey};
    QString error;
    if (!ExecSqlQuiet(sql, m_db, args, &error))
        return failed(sql + u"執行失敗"_s, error);
    return {};
}

// QVariantMap iterates its keys in sorted order, and the columns and marks are built in that same
// pass, so each value lands in its own column. Every value is bound as text; an empty map fails
// without engine text. The new row's RID comes from InsertedRid.
StoreResult<int> RosterStore::insert(const QVariantMap& values) const
{
    QStringList columns, marks;
    SqlArgs args;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns.append(it.key());
        marks.append(u"?"_s);
        args.append(it.value().toString());
    }
    if (columns.isEmpty())
        return failed(u"報名資料沒有可儲存的欄位"_s, {});
    QSqlQuery q(m_db);
    QString error;
    if (!PrepareAndRun(q, u"insert into Booking ("_s + columns.join(u", "_s) + u") values ("_s + marks.join(u", "_s) + u')',
                       args, &error))
        return failed(u"報名資料未儲存"_s, error);
    return InsertedRid(q, m_db).toInt();
}

// The workshop key in the condition means a RID of another workshop matches no row.
StoreResult<void> RosterStore::update(int rid, const QList<QPair<QString, QVariant>>& values,
                                      const QString& workshopKey) const
{
    QString error;
    if (!UpdateColumnsByRid(u"Booking"_s, rid, values, m_db, &error, u" and INDEX_KEY = ?"_s, {workshopKey}))
        return failed(u"報名資料未儲存"_s, error);
    return {};
}

// A RID of another workshop matches no row and nothing is deleted.
StoreResult<void> RosterStore::remove(int rid, const QString& workshopKey) const
{
    QString error;
    if (!ExecSqlQuiet(u"delete from Booking where RID = ? and INDEX_KEY = ?"_s, m_db, {rid, workshopKey}, &error))
        return failed(u"報名資料未刪除"_s, error);
    return {};
}

// Counts the trainees stamped by an import other than `stamp`; an empty CR_DATE marks a row
// entered by hand, and a NULL CR_DATE fails "<> ?" as well, so both are left out.
int RosterStore::countImportedTrainees(const QString& courseId, const QString& stamp) const
{
    return QueryScalarOn(u"select count(*) from Booking where INDEX_KEY LIKE ? ESCAPE '\\' "
                         "and JobType = '學員' and CR_DATE <> ? and CR_DATE <> ''"_s,
                         m_db, {LikePrefix(courseId), stamp})
        .toInt();
}

namespace {

// Statements of one import; the first failure is kept and every later statement is skipped, so
// the transaction can be rolled back as a whole.
class Batch final
{
public:
    explicit Batch(const QSqlDatabase& db) : m_db(db) {}

    // After a failure it answers false without running anything; callers then take their insert
    // branch, which run skips.
    bool exists(const QString& sql, const SqlArgs& args)
    {
        if (!m_error.isEmpty())
            return false;
        QString why;
        const QVariant n = QueryScalarOn(sql, m_db, args, &why);
        if (!why.isEmpty())
            m_error = why;
        return n.toInt() != 0;
    }
    void run(const QString& sql, const SqlArgs& args)
    {
        // A failure lands in m_error, which every later step checks before it runs.
        if (m_error.isEmpty())
            (void)ExecSqlQuiet(sql, m_db, args, &m_error);
    }
    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

private:
    QSqlDatabase m_db;
    QString m_error;
};

// CourseId is compared exactly, and the update changes every echelon's row of the number; a new
// workshop gets echelon '00', Signer '外部' and Bookin set.
void storeWorkshop(Batch& b, const ImportedWorkshop& w)
{
    // A workshop imported before is refreshed in every echelon.
    if (b.exists(u"select count(*) from Courses where CourseId = ?"_s, {w.number}))
        b.run(u"update Courses set Course = ?, DateStart = ?, DateEnd = ?, TotHours = ? where CourseId = ?"_s,
              {w.name, w.start, w.end, w.hours, w.number});
    else
        b.run(u"insert into Courses (CourseId, Echelon, Course, DateStart, DateEnd, Charge, Signer, TotHours, Bookin) "
              "values (?, '00', ?, ?, ?, ?, '外部', ?, ?)"_s,
              {w.number, w.name, w.start, w.end, w.charge, w.hours, true});
}

// Each imported trainee is then rewritten with `w.stamp`, so the closing delete removes only the
// rows carrying an earlier import's stamp. Example: with stamp "B", a trainee stamped "A" who is
// missing from this import is deleted, while a row with an empty CR_DATE stays. import runs
// importCourses after this delete, so lecturers removed here for an older stamp are written again.
void refreshRoster(Batch& b, const ImportedWorkshop& w)
{
    const QString key = w.number + u"00"_s;
    for (const ImportedTrainee& t : w.trainees) {
        if (b.exists(u"select count(*) from Booking where INDEX_KEY LIKE ? ESCAPE '\\' and ID = ?"_s,
                     {LikePrefix(w.number), t.id}))
            b.run(u"update Booking set NAME = ?, Address = ?, Tel = ?, mobile = ?, email = ?, JobType = '學員', "
                  "CR_DATE = ? where INDEX_KEY = ? and ID = ?"_s,
                  {t.name, t.address, t.tel, t.mobile, t.email, w.stamp, key, t.id});
        else
            b.run(u"insert into Booking (INDEX_KEY, ID, NAME, Address, Tel, mobile, email, JobType, CR_DATE) "
                  "values (?, ?, ?, ?, ?, ?, ?, '學員', ?)"_s,
                  {key, t.id, t.name, t.address, t.tel, t.mobile, t.email, w.stamp});
    }
    // Rows without a stamp (entered by hand) are not the agency's and stay.
    b.run(u"delete from Booking where INDEX_KEY LIKE ? ESCAPE '\\' and CR_DATE <> ? and CR_DATE <> ''"_s,
          {LikePrefix(w.number), w.stamp});
}

// The lookup compares the trimmed date and start but the row stores them as given; an update also
// rewrites INDEX_KEY to the number plus "00".
void importCourses(Batch& b, const ImportedWorkshop& w)
{
    for (const ImportedCourse& c : w.courses) {
        const QString indexKey = c.indexKey.trimmed();
        const QString date = c.dateStart.trimmed();
        const QString start = c.timeStart.trimmed();
        // A course is the workshop's course on that date and start time.
        const SqlArgs values = {QString(indexKey + u"00"_s), c.subject, c.cno2, c.cno4, c.dateStart, c.timeStart,
                                c.timeEnd, c.hours, c.teacherId, c.teacher, c.noonRS, c.noonRE, c.nightRS, c.nightRE,
                                c.r1, c.r2, c.r3, w.stamp};
        if (b.exists(u"select count(*) from Course where INDEX_KEY LIKE ? ESCAPE '\\' and DateStart = ? and TimeStart = ?"_s,
                     {LikePrefix(indexKey), date, start}))
            b.run(u"update Course set INDEX_KEY = ?, Subject = ?, CNo2 = ?, CNo4 = ?, DateStart = ?, TimeStart = ?, "
                  "TimeEnd = ?, Hours = ?, teacherID = ?, teacher = ?, noonRS = ?, noonRE = ?, nightRS = ?, "
                  "nightRE = ?, R1 = ?, R2 = ?, R3 = ?, CR_DATE = ? "
                  "where INDEX_KEY LIKE ? ESCAPE '\\' and DateStart = ? and TimeStart = ?"_s,
                  values + SqlArgs{LikePrefix(indexKey), date, start});
        else
            b.run(u"insert into Course (INDEX_KEY, Subject, CNo2, CNo4, DateStart, TimeStart, TimeEnd, Hours, "
                  "teacherID, teacher, noonRS, noonRE, nightRS, nightRE, R1, R2, R3, CR_DATE) "
                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                  values);

        // The lecturer joins the roster (a trainee who lectures becomes a lecturer entry). A
        // course without a lecturer ID adds no nameless row.
        if (c.teacherId.trimmed().isEmpty())
            continue;
        // When the lecturer already has a row under the number, the update sets JobType to '講師',
        // which turns a trainee who lectures into a lecturer entry.
        if (b.exists(u"select count(*) from Booking where INDEX_KEY LIKE ? ESCAPE '\\' and ID = ?"_s,
                     {LikePrefix(indexKey), c.teacherId}))
            b.run(u"update Booking set NAME = ?, JobType = '講師', CR_DATE = ? where INDEX_KEY = ? and ID = ?"_s,
                  {c.teacher, w.stamp, QString(indexKey + u"00"_s), c.teacherId});
        else
            b.run(u"insert into Booking (INDEX_KEY, ID, NAME, JobType, CR_DATE) values (?, ?, ?, '講師', ?)"_s,
                  {QString(indexKey + u"00"_s), c.teacherId, c.teacher, w.stamp});
    }
}

} // namespace

// `db` is a copy of the connection because transaction and commit cannot be called through the
// const member. The order of the three steps matters, since the courses re-add lecturers after the
// roster's delete.
StoreResult<void> RosterStore::import(const ImportedWorkshop& w) const
{
    const QString what = u"講習匯入失敗,資料未變更"_s;
    QSqlDatabase db = m_db;
    if (!db.transaction())
        return failed(what, db.lastError().text());
    Batch b(db);
    storeWorkshop(b, w);
    refreshRoster(b, w);
    importCourses(b, w);
    // A failed step's own error is reported before a commit's; either way the whole import is
    // rolled back.
    if (!b.ok() || !db.commit()) {
        const QString why = b.ok() ? db.lastError().text() : b.error();
        db.rollback();
        return failed(what, why);
    }
    return {};
}
