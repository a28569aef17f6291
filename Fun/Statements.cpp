#include "Fun/Statements.h"

#include "Fun/Database.h"
#include "Fun/Prompter.h"
#include "Fun/SqlDialect.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>

#include <libpq-fe.h>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

const QString NoRowText = QStringLiteral("找不到這筆資料，可能已被刪除或不屬於目前的講習");

bool PrepareAndRun(QSqlQuery& q, const QString& sql, const SqlArgs& args, QString* error)
{
    // A statement without values runs as it is: PostgreSQL prepares only queries and data
    // changes, not schema statements.
    if (args.isEmpty()) {
        if (q.exec(sql))
            return true;
        if (error)
            *error = q.lastError().text();
        return false;
    }
    if (!q.prepare(sql)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    for (const QVariant& v : args)
        q.addBindValue(v);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

bool RunPrepared(QSqlQuery& q, const SqlArgs& args, QString* error)
{
    for (int i = 0; i < args.size(); ++i)
        q.bindValue(i, args.at(i));
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

namespace {

struct KeptOnConnection {
    quint64 opening = 0;
    QHash<QString, std::shared_ptr<KeptStatement::Kept>> statements;
    // Failed in a transaction the failure aborted: the server takes no DEALLOCATE until that
    // transaction ends, so they are dropped (and deallocated) at the next statement after it.
    std::vector<std::shared_ptr<KeptStatement::Kept>> toRelease;
};

// The server connection's transaction state once the answer of the statement just run is read
// to its end (Qt's driver leaves the end unread); UNKNOWN on any other connection.
PGTransactionStatusType settledStatus(const QSqlDriver* driver)
{
    PGconn* conn = PostgresConnection(driver);
    if (!conn)
        return PQTRANS_UNKNOWN;
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        while (PGresult* rest = PQgetResult(conn))
            PQclear(rest);
    return PQtransactionStatus(conn);
}

// Statements whose text is made from names (a column, a table) differ from use to use: past this
// many the connection's kept statements start over.
constexpr qsizetype KeptPerConnection = 64;

// A connection is used by the thread that opened it only, so each thread keeps its own.
thread_local QHash<QString, KeptOnConnection> t_kept;

} // namespace

KeptStatement::KeptStatement(const QSqlDatabase& db, const QString& sql) : m_sql(sql)
{
    // Only on connections opened by OpenSqliteConnection or OpenPostgresConnection, which forget
    // them when they close or reopen one; the opening's number guards against any other way of
    // reopening. On the server only statements with values: it prepares queries and data
    // changes, not BEGIN or SET; a kept one there saves the PREPARE and DEALLOCATE round trips
    // around every run.
    const quint64 opening = ConnectionOpening(db);
    if (opening && (SqliteHandle(db) || sql.contains(u'?'))) {
        KeptOnConnection& kept = t_kept[db.connectionName()];
        if (kept.opening != opening) {
            kept.statements.clear();
            kept.toRelease.clear();
            kept.opening = opening;
        }
        if (!kept.toRelease.empty()) {
            const PGTransactionStatusType status = settledStatus(db.driver());
            if (status == PQTRANS_IDLE || status == PQTRANS_INTRANS)
                kept.toRelease.clear();
        }
        const auto it = kept.statements.constFind(sql);
        // A statement still running further up (a loop over its rows) is not handed out twice.
        if (it != kept.statements.constEnd() && !(*it)->inUse) {
            m_kept = *it;
            m_kept->inUse = true;
            return;
        }
        if (it == kept.statements.constEnd()) {
            auto fresh = std::make_shared<Kept>(Kept{QSqlQuery(db)});
            fresh->query.setForwardOnly(true);
            if (fresh->query.prepare(sql)) {
                fresh->prepared = true;
                fresh->inUse = true;
                if (kept.statements.size() >= KeptPerConnection)
                    kept.statements.clear();
                kept.statements.insert(sql, fresh);
                m_kept = std::move(fresh);
                return;
            }
        }
    }
    m_kept = std::make_shared<Kept>(Kept{QSqlQuery(db)});
    m_kept->query.setForwardOnly(true);
}

KeptStatement::~KeptStatement()
{
    if (m_kept->prepared) {
        m_kept->query.finish(); // no read snapshot stays behind
        m_kept->inUse = false;
    }
}

bool KeptStatement::run(const SqlArgs& args, QString* error)
{
    if (!m_kept->prepared)
        return PrepareAndRun(m_kept->query, m_sql, args, error);
    if (RunPrepared(m_kept->query, args, error))
        return true;
    // Prepared anew next time: the server refuses a kept plan whose table changed since. The
    // failed one is dropped at once, or once its aborted transaction has ended.
    const bool keepForNow = settledStatus(m_kept->query.driver()) == PQTRANS_INERROR;
    for (KeptOnConnection& kept : t_kept)
        if (kept.statements.value(m_sql) == m_kept) {
            kept.statements.remove(m_sql);
            if (keepForNow)
                kept.toRelease.push_back(m_kept);
        }
    return false;
}

void ForgetKeptStatements(const QString& connectionName)
{
    t_kept.remove(connectionName);
}

namespace {

QVariant trimmed(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QString)
        return v.toString().trimmed();
    return v;
}

} // namespace

QVariant QueryScalarOn(const QString& sql, const QSqlDatabase& db, const SqlArgs& args, QString* error)
{
    KeptStatement st(db, sql);
    if (!st.run(args, error) || !st.query().next())
        return {};
    return trimmed(st.query().value(0));
}

QStringList QueryColumnListOn(const QString& column, const QString& sql, const QSqlDatabase& db,
                              const SqlArgs& args, QString* error)
{
    QStringList out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!PrepareAndRun(q, sql, args, error))
        return out;
    int index = 0;
    if (!column.isEmpty()) {
        index = q.record().indexOf(column);
        if (index < 0) {
            if (error)
                *error = u"no column "_s + column;
            return out;
        }
    }
    while (q.next())
        out.append(q.value(index).toString());
    return out;
}

bool ExecSqlQuiet(const QString& sql, const QSqlDatabase& db, const SqlArgs& args, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    return PrepareAndRun(q, sql, args, error);
}

bool ExecSqlOn(const QString& sql, const QSqlDatabase& db, Prompter* prompter, const SqlArgs& args)
{
    if (ExecSqlQuiet(sql, db, args))
        return true;
    if (prompter)
        prompter->message(sql + u"執行失敗"_s, Prompter::Kind::Error);
    return false;
}

bool ExecSqlScript(const QString& script, const QSqlDatabase& db, Prompter* prompter)
{
    bool all = true;
    const QStringList pieces = script.trimmed().split(u';');
    for (const QString& piece : pieces) {
        if (piece.trimmed().isEmpty())
            continue;
        all = ExecSqlOn(piece, db, prompter) && all;
    }
    return all;
}

bool UpdateColumnsByRid(const QString& table, qint64 rid, const QList<QPair<QString, QVariant>>& values,
                        const QSqlDatabase& db, QString* error, const QString& andSql, const SqlArgs& andArgs)
{
    if (values.isEmpty())
        return true;
    QStringList sets;
    SqlArgs args;
    for (const auto& [column, value] : values) {
        sets.append(column + u" = ?"_s);
        args.append(value);
    }
    args.append(rid);
    args += andArgs;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!PrepareAndRun(q, u"update "_s + table + u" set "_s + sets.join(u", "_s) + u" where RID = ?"_s + andSql, args,
                       error))
        return false;
    if (q.numRowsAffected() == 0) {
        if (error)
            *error = NoRowText;
        return false;
    }
    return true;
}

bool TableExistsOn(const QString& table, const QSqlDatabase& db)
{
    return TableExistsIn(table, db);
}

bool FieldExistsOn(const QString& probe, const QString& table, const QSqlDatabase& db)
{
    const QSqlRecord rec = TableColumns(table, db);
    QString all;
    for (int i = 0; i < rec.count(); ++i)
        all += u':' + rec.fieldName(i).trimmed() + u'!';
    return all.contains(probe, Qt::CaseInsensitive);
}

int ColumnSizeOn(const QString& table, const QString& column, const QSqlDatabase& db)
{
    return DeclaredWidth(table, column, db);
}
