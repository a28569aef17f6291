/*
 * Runs a batch of statements through libpq's pipeline mode on the PostgreSQL connection underneath
 * a Qt database. Each statement is rewritten to numbered parameters and queued with its values as
 * text, and one sync closes the batch. The results are then read back in statement order. Only the
 * first fatal error is kept, only the last statement's rows are collected, and the connection
 * leaves pipeline mode before returning.
 */
#include "Fun/ServerTrip.h"

#include "Fun/SqlDialect.h"

#include <libpq-fe.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// "?" as the server numbers its parameters ($1, $2, ...); a "?" inside a quoted text stays.
QByteArray numbered(const QString& sql)
{
    // For example, "a = ? and b = '?'" becomes "a = $1 and b = '?'"; a doubled quote inside a text
    // toggles twice, so the quoted state stays right.
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    bool quoted = false;
    for (const QChar c : sql) {
        if (c == u'\'')
            quoted = !quoted;
        if (c == u'?' && !quoted)
            out += u'$' + QString::number(++n);
        else
            out += c;
    }
    return out.toUtf8();
}

// As Qt's driver binds them: a null text is NULL too.
bool isNullValue(const QVariant& v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull());
}

QString messageOf(const PGresult* r, PGconn* c)
{
    return QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(c)).trimmed();
}

} // namespace

ServerTrip RunInOneTrip(const QSqlDatabase& db, const QList<SqlCondition>& statements)
{
    ServerTrip out;
    PGconn* c = PostgresConnection(db);
    if (!c || PQstatus(c) != CONNECTION_OK)
        return out;
    // Qt's driver leaves the end of the last answer unread.
    if (PQtransactionStatus(c) == PQTRANS_ACTIVE)
        while (PGresult* rest = PQgetResult(c))
            PQclear(rest);
    // Pipeline mode can only be entered on an idle connection, so a connection inside a
    // transaction returns with started still false.
    if (PQtransactionStatus(c) != PQTRANS_IDLE || !PQenterPipelineMode(c))
        return out;
    out.started = true;
    bool sent = true;
    for (const SqlCondition& s : statements) {
        const QByteArray sql = numbered(s.sql);
        std::vector<QByteArray> values;
        std::vector<const char*> pointers;
        values.reserve(size_t(s.args.size()));
        for (const QVariant& v : s.args)
            values.push_back(isNullValue(v) ? QByteArray() : v.toString().toUtf8());
        for (qsizetype i = 0; i < s.args.size(); ++i)
            pointers.push_back(isNullValue(s.args.at(i)) ? nullptr : values[size_t(i)].constData());
        // No parameter types or formats are given, so the server infers the types from the text
        // values, and the results come back as text.
        if (!PQsendQueryParams(c, sql.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0)) {
            sent = false;
            break;
        }
    }
    // The end of the batch: the server commits it, or rolls it back after an error.
    if (!sent || !PQpipelineSync(c)) {
        out.error = messageOf(nullptr, c);
        (void)PQexitPipelineMode(c);
        return out;
    }
    bool failed = false;
    for (qsizetype i = 0; i < statements.size() && PQstatus(c) == CONNECTION_OK; ++i) {
        while (PGresult* r = PQgetResult(c)) {
            const ExecStatusType status = PQresultStatus(r);
            // After a failure the server skips the remaining statements up to the sync; their
            // results are cleared without replacing the first error.
            if (status == PGRES_FATAL_ERROR && !failed) {
                failed = true;
                out.error = messageOf(r, c);
            } else if (status == PGRES_TUPLES_OK && i == statements.size() - 1) {
                for (int row = 0; row < PQntuples(r); ++row) {
                    QVariantList values;
                    for (int col = 0; col < PQnfields(r); ++col)
                        values.append(PQgetisnull(r, row, col) ? QVariant()
                                                               : QVariant(QString::fromUtf8(PQgetvalue(r, row, col))));
                    out.rows.append(values);
                }
            }
            PQclear(r);
            if (PQstatus(c) != CONNECTION_OK)
                break;
        }
    }
    bool synced = false;
    // The sync's own result confirms that the batch ended; without it the outcome is unknown, so
    // the trip counts as failed.
    while (PQstatus(c) == CONNECTION_OK) {
        PGresult* r = PQgetResult(c);
        if (!r)
            break;
        synced = synced || PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (synced)
            break;
    }
    if (PQstatus(c) != CONNECTION_OK || !synced) {
        if (out.error.isEmpty())
            out.error = messageOf(nullptr, c);
        failed = true;
    }
    if (!PQexitPipelineMode(c) && out.error.isEmpty()) {
        out.error = messageOf(nullptr, c);
        failed = true;
    }
    out.ok = !failed;
    return out;
}
