#include "stores/RosterCopy.h"

#include "Fun/Database.h"
#include "Fun/StatementDeadline.h"
#include "Fun/Statements.h"
#include "stores/SignStore.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <optional>
#include <tuple>

using namespace Qt::StringLiterals;

const QString RosterCopy::FileName = u"RosterCopy.db"_s;

namespace {
QAtomicInt g_copies;

// The workshop number of a workshop key: the key without its two echelon digits.
QString courseIdOfKey(const QString& workshopKey)
{
    const QString key = workshopKey.trimmed();
    return key.chopped(qMin<qsizetype>(2, key.size()));
}

// The rows of one table as the server gave them, in the columns the copy keeps.
struct TableRows {
    QString table;
    QStringList columns;
    QList<QVariantList> rows;
};

// The rows of `table` matching `where` from `server`, kept in memory. Column names come from the
// server's own record of the table; only those the template's table `localColumns` knows are kept.
bool readRows(const QSqlDatabase& server, const QSqlRecord& localColumns, const QString& table, const QString& where,
              const SqlArgs& args, TableRows& out, QString* error)
{
    QSqlQuery from(server);
    from.setForwardOnly(true);
    if (!PrepareAndRun(from, u"select * from "_s + table + where, args, error))
        return false;
    const QSqlRecord rec = from.record();
    QList<int> fields;
    out.table = table;
    for (int i = 0; i < rec.count(); ++i) {
        if (localColumns.indexOf(rec.fieldName(i)) < 0)
            continue; // a column the template does not know is not needed for lookups
        out.columns.append(rec.fieldName(i));
        fields.append(i);
    }
    while (from.next()) {
        QVariantList row;
        row.reserve(fields.size());
        for (const int f : fields)
            row.append(from.value(f));
        out.rows.append(row);
    }
    if (from.lastError().isValid()) {
        if (error)
            *error = from.lastError().text();
        return false;
    }
    return true;
}

bool writeRows(const QSqlDatabase& local, const TableRows& t, QString* error)
{
    const QString insert = u"insert into "_s + t.table + u" ("_s + t.columns.join(u", "_s) + u") values ("_s
                           + QStringList(t.columns.size(), u"?"_s).join(u',') + u')';
    QSqlQuery to(local);
    if (!to.prepare(insert)) {
        if (error)
            *error = to.lastError().text();
        return false;
    }
    for (const QVariantList& row : t.rows) {
        for (int j = 0; j < row.size(); ++j)
            to.bindValue(j, row.at(j));
        if (!to.exec()) {
            if (error)
                *error = to.lastError().text();
            return false;
        }
    }
    return true;
}

// Everything the copy holds, read from the server. Only this waits for the server: it alone runs
// under the deadline, never the writing of the local file, which a slow or busy PC may take
// seconds over while the server answers well.
bool readAll(const QSqlDatabase& server, const QSqlDatabase& local, const QString& key, const QString& rocDate,
             int deadlineMs, QList<TableRows>& out, QString* error)
{
    std::optional<StatementDeadline> deadline;
    if (deadlineMs > 0)
        deadline.emplace(server, deadlineMs);
    const QString courseId = courseIdOfKey(key);
    const SqlCondition today = SignStore::sameDayUnder(courseId, rocDate);
    QString why;
    const QVariant bookin =
        QueryScalarOn(u"select count(*) from Courses where trim(CourseId) = ? and Bookin"_s, server, {courseId}, &why);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    QList<std::tuple<QString, QString, SqlArgs>> tables{{u"sys_code"_s, {}, {}},
                                                        {u"Courses"_s, u" where trim(CourseId) = ?"_s, {courseId}},
                                                        {u"Course"_s, u" where INDEX_KEY = ?"_s, {key}},
                                                        {u"Booking"_s, u" where INDEX_KEY = ?"_s, {key}},
                                                        {u"PSIO"_s, u" where "_s + today.sql, today.args}};
    if (bookin.toInt() == 0)
        tables.append({u"PSPN"_s, {}, {}});
    for (const auto& [table, where, args] : tables) {
        out.append(TableRows{});
        if (!readRows(server, local.record(table), table, where, args, out.last(), error))
            return false;
    }
    return true;
}

bool fill(const QSqlDatabase& server, const QSqlDatabase& local, const QString& key, const QString& rocDate,
          int deadlineMs, QString* error)
{
    QList<TableRows> tables;
    if (!readAll(server, local, key, rocDate, deadlineMs, tables, error))
        return false;
    QSqlQuery tx(local);
    if (!tx.exec(u"BEGIN"_s)) {
        if (error)
            *error = tx.lastError().text();
        return false;
    }
    bool ok = ExecSqlQuiet(u"delete from sys_code"_s, local, {}, error);
    for (const TableRows& t : tables)
        ok = ok && writeRows(local, t, error);
    if (!ok) {
        (void)tx.exec(u"ROLLBACK"_s); // the file is thrown away anyway
        return false;
    }
    if (!tx.exec(u"COMMIT"_s)) {
        if (error)
            *error = tx.lastError().text();
        return false;
    }
    return true;
}
} // namespace

bool RosterCopy::refresh(const QSqlDatabase& server, const QString& templatePath, const QString& workshopKey,
                         const QString& rocDate, const QString& path, QString* error, int serverDeadlineMs)
{
    const QString building = path + u".new"_s;
    QFile::remove(building);
    if (!QFile::copy(templatePath, building)) {
        if (error)
            *error = u"無法由範本建立離線名冊 "_s + building;
        return false;
    }
    QFile::setPermissions(building, QFile::ReadOwner | QFile::WriteOwner);
    const QString name = u"RosterCopy#"_s + QString::number(g_copies.fetchAndAddRelaxed(1));
    bool ok = OpenSqliteConnection(name, building, error, true);
    if (ok)
        ok = fill(server, QSqlDatabase::database(name, false), workshopKey, rocDate, serverDeadlineMs, error);
    CloseConnection(name);
    // rename() replaces the old copy in one step: a reader sees the old file or the new one.
    if (ok && std::rename(QFile::encodeName(building).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = u"無法更新離線名冊 "_s + path;
        ok = false;
    }
    if (!ok)
        QFile::remove(building);
    return ok;
}
