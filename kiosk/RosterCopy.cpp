/*
 * Builds a local SQLite copy of one workshop's roster from the server. refresh copies the template
 * file to "<path>.new" and opens it under a connection name unique to the call. fill then copies
 * the needed tables inside one local transaction. Only when that commits is the file renamed over
 * the old copy. Any failure removes the half-built file and leaves the previous copy untouched.
 */
#include "kiosk/RosterCopy.h"

#include "Fun/Database.h"
#include "Fun/Statements.h"
#include "kiosk/KioskTexts.h"
#include "stores/SignStore.h"
#include "workshop/WorkshopRules.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

using namespace Qt::StringLiterals;

const QString RosterCopy::FileName = u"RosterCopy.db"_s;

namespace {
// Gives each refresh a distinct connection name, so two refreshes never share one registered
// connection.
QAtomicInt g_copies;

// The rows of `table` matching `where` from `server` into the same table of `local`. Column names
// come from the server's own record of the table.
bool copyRows(const QSqlDatabase& server, const QSqlDatabase& local, const QString& table, const QString& where,
              const SqlArgs& args, QString* error)
{
    QSqlQuery from(server);
    from.setForwardOnly(true);
    // `where` is appended right after the table name, so it must start with a space (" where ...")
    // or be empty. An empty `where` copies the whole table.
    if (!PrepareAndRun(from, u"select * from "_s + table + where, args, error))
        return false;
    const QSqlRecord rec = from.record();
    // Columns are matched by name. A server column the local table lacks is skipped, and a local
    // column the server lacks is left out of the insert.
    const QSqlRecord localColumns = local.record(table);
    QStringList columns;
    QList<int> fields;
    for (int i = 0; i < rec.count(); ++i) {
        if (localColumns.indexOf(rec.fieldName(i)) < 0)
            continue; // a column the template does not know is not needed for lookups
        columns.append(rec.fieldName(i));
        fields.append(i);
    }
    // Example: matched columns A and B give "insert into T (A, B) values (?,?)".
    const QString insert = u"insert into "_s + table + u" ("_s + columns.join(u", "_s) + u") values ("_s
                           + QStringList(columns.size(), u"?"_s).join(u',') + u')';
    QSqlQuery to(local);
    if (!to.prepare(insert)) {
        if (error)
            *error = to.lastError().text();
        return false;
    }
    while (from.next()) {
        // Bind position j is the j-th matched column; fields maps it back to its index in the
        // server's record.
        for (int j = 0; j < fields.size(); ++j)
            to.bindValue(j, from.value(fields.at(j)));
        // A failed insert stops the copy at that row; fill then rolls back every table copied so
        // far.
        if (!to.exec()) {
            if (error)
                *error = to.lastError().text();
            return false;
        }
    }
    return true;
}

bool fill(const QSqlDatabase& server, const QSqlDatabase& local, const QString& key, const QString& rocDate,
          QString* error)
{
    const QString courseId = WorkshopRules::courseIdOfKey(key);
    // Limits PSIO to the given ROC day's signs whose key starts with the workshop's course number.
    const SqlCondition today = SignStore::sameDayUnder(courseId, rocDate);
    QSqlQuery tx(local);
    // All copies share this one transaction: the file gets every table or, on failure, none of
    // them.
    if (!tx.exec(u"BEGIN"_s)) {
        if (error)
            *error = tx.lastError().text();
        return false;
    }
    // When the course is flagged Bookin, PSPN is not copied at all.
    const bool bookin =
        QueryScalarOn(u"select count(*) from Courses where trim(CourseId) = ? and Bookin"_s, server, {courseId}).toInt()
        > 0;
    // Only sys_code is emptied before its copy, so the server's rows replace what the template
    // holds there. The other tables are added onto the template as it is. The && chain stops at
    // the first failing step, and error keeps that step's text.
    const bool ok = ExecSqlQuiet(u"delete from sys_code"_s, local, {}, error)
                    && copyRows(server, local, u"sys_code"_s, {}, {}, error)
                    && copyRows(server, local, u"Courses"_s, u" where trim(CourseId) = ?"_s, {courseId}, error)
                    && copyRows(server, local, u"Course"_s, u" where INDEX_KEY = ?"_s, {key}, error)
                    && copyRows(server, local, u"Booking"_s, u" where INDEX_KEY = ?"_s, {key}, error)
                    && copyRows(server, local, u"PSIO"_s, u" where "_s + today.sql, today.args, error)
                    && (bookin || copyRows(server, local, u"PSPN"_s, {}, {}, error));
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
                         const QString& rocDate, const QString& path, QString* error)
{
    // Example: path "RosterCopy.db" builds "RosterCopy.db.new". It is removed first because
    // QFile::copy does not overwrite an existing file.
    const QString building = path + u".new"_s;
    QFile::remove(building);
    if (!QFile::copy(templatePath, building)) {
        if (error)
            *error = u"無法由範本建立離線名冊 "_s + building;
        return false;
    }
    // Makes the copy writable for SQLite, whatever permissions came over from the template.
    QFile::setPermissions(building, QFile::ReadOwner | QFile::WriteOwner);
    // fetchAndAddRelaxed returns the value before the add, so the first call names "RosterCopy#0".
    const QString name = u"RosterCopy#"_s + QString::number(g_copies.fetchAndAddRelaxed(1));
    bool ok = OpenSqliteConnection(name, building, error, true);
    if (ok)
        ok = fill(server, QSqlDatabase::database(name, false), workshopKey, rocDate, error);
    // Closed before the rename, so no open handle holds the file while it replaces the old copy.
    CloseConnection(name);
    // rename() replaces the old copy in one step: a reader sees the old file or the new one.
    if (ok && std::rename(QFile::encodeName(building).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = u"無法更新離線名冊 "_s + path;
        ok = false;
    }
    // Whatever failed, the .new file goes; the file at path is only ever replaced by a complete
    // copy.
    if (!ok)
        QFile::remove(building);
    return ok;
}
