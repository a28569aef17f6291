#pragma once
// Several statements sent to the PostgreSQL server at once and answered together: one round trip
// instead of one per statement. They run in order as one transaction of their own (committed
// when all succeed, rolled back otherwise), each with the rows committed before it starts, as
// statements of a transaction do. For the few statements that run at every sign, where each
// trip to the server and back is a wait of the kiosk's.

#include "Fun/SqlCondition.h"

#include <QList>
#include <QSqlDatabase>
#include <QVariant>

struct ServerTrip {
    bool started = false;          // false: not a server connection, or busy; nothing was sent
    bool ok = false;               // every statement ran and the transaction committed
    QString error;                 // the first failing statement's error, or the connection's
    QList<QVariantList> rows;      // the last statement's rows (text, NULL as an invalid QVariant)
};

// Runs `statements` ("?" placeholders, values bound in order) on the connection, which must be
// open and outside a transaction.
ServerTrip RunInOneTrip(const QSqlDatabase& db, const QList<SqlCondition>& statements);
