#pragma once
// The PSIO statements of the sign exchange with the agency: reading a workshop's signs for the
// sign-record package and merging downloaded signs. Every value is bound.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class QSqlRecord;

// A sign as the download reads it from the sign file.
struct DownloadedSign {
    QString door, idno, ioDate, ioTime, ioType, ioWay, net, web, indexKey;
    int rid2 = 0;
    QString ntp;
};

class SignExchangeStore final
{
public:
    explicit SignExchangeStore(QSqlDatabase db) : m_db(std::move(db)) {}

    // The columns of PSIO in the table's order, and for each whether it holds whole numbers.
    bool columns(QStringList* names, QList<bool>* wholeNumbers, QString* error = nullptr) const;

    // Calls `each` for every sign whose INDEX_KEY begins with `workshopNumber`, in RID order.
    bool forEachSign(const QString& workshopNumber, const std::function<void(const QSqlRecord&)>& each,
                     QString* error = nullptr) const;

    // Writes the signs in one transaction. A sign with the same IDNO, IOTYPE, IODATE, IOTIME and
    // DOOR as a stored one (of any workshop) changes that row (the first by RID); any other is
    // added. On failure PSIO is left as it was and false is returned.
    bool merge(const QList<DownloadedSign>& signs, QString* error = nullptr);

private:
    QSqlDatabase m_db;
};
