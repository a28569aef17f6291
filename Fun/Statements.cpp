#include "Fun/Statements.h"

#include "Fun/Prompter.h"
#include "Fun/SqlDialect.h"

#include <QSqlError>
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
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!PrepareAndRun(q, sql, args, error) || !q.next())
        return {};
    return trimmed(q.value(0));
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
