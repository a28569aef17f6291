#include "Fun/ConnectionState.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

bool ConnectionAnswers(const QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    if (db.isOpen() && q.exec(u"select 1"_s))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

void SetQueryOnly(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    (void)q.exec(u"PRAGMA query_only = ON"_s);
}
