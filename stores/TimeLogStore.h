#pragma once
// The home of the clock check's log (table TimeLog): one row per check, its time text
// ("yyMMddhhmmss" of the PC clock) and its outcome.

#include "stores/StoreResult.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class TimeLogStore final
{
public:
    explicit TimeLogStore(const QSqlDatabase& db) : m_db(db) {}

    StoreResult<void> add(const QString& timeText, const QString& status) const;
    // The time text of the last row; empty when none.
    QString last() const;
    // The time texts after `from` in the order they were written.
    StoreResult<QStringList> after(const QString& from) const;

private:
    QSqlDatabase m_db;
};
