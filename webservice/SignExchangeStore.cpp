/*
 * Runs the PSIO statements of the sign exchange on the database the store was given. columns reads
 * the table's shape from an empty select, and forEachSign streams one workshop's rows in RID
 * order. merge writes downloaded signs in a single transaction, changing a matching row or
 * inserting a new one. Failures come back as false with the driver's text, through fail.
 */
#include "webservice/SignExchangeStore.h"

#include "Fun/SqlDialect.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

// Fills `error` only when one is given and returns false, so each failure path is a single return.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Only the four integer types count as whole numbers; doubles, texts and dates do not.
bool isWholeNumber(const QSqlField& f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

bool SignExchangeStore::columns(QStringList* names, QList<bool>* wholeNumbers, QString* error) const
{
    QSqlQuery q(m_db);
    // The condition matches no row, yet the record still carries every column's name and type.
    if (!q.exec(u"select * from PSIO where 1 = 0"_s))
        return fail(error, q.lastError().text());
    const QSqlRecord rec = WrittenNames(q.record(), {}, m_db);
    // Both lists are appended to, never cleared, and stay in step: entry i of each describes the
    // same column.
    for (int i = 0; i < rec.count(); ++i) {
        names->append(rec.fieldName(i));
        wholeNumbers->append(isWholeNumber(rec.field(i)));
    }
    return true;
}

bool SignExchangeStore::forEachSign(const QString& workshopNumber, const std::function<void(const QSqlRecord&)>& each,
                                    QString* error) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(u"select * from PSIO where INDEX_KEY LIKE ? order by RID"_s))
        return fail(error, q.lastError().text());
    // The workshop number is bound as a prefix pattern: "1234" becomes "1234%" and matches every
    // INDEX_KEY that starts with it.
    q.addBindValue(QString(workshopNumber + u'%'));
    if (!q.exec())
        return fail(error, q.lastError().text());
    // When no row matches, the result is still true and `each` never runs.
    while (q.next())
        each(q.record());
    return true;
}

bool SignExchangeStore::merge(const QList<DownloadedSign>& signs, QString* error)
{
    // The match runs once per downloaded line; without an index on its columns a large table
    // would be scanned each time. Working databases made before the index existed get it here.
    QSqlQuery ddl(m_db);
    // The index is created before the transaction begins, and it stays even when the merge later
    // fails.
    if (!ddl.exec(u"CREATE INDEX IF NOT EXISTS IX_PSIO_Match ON PSIO (IDNO, IODATE, IOTIME, IOTYPE, DOOR)"_s))
        return fail(error, ddl.lastError().text());

    if (!m_db.transaction())
        return fail(error, m_db.lastError().text());
    QSqlQuery find(m_db), update(m_db), insert(m_db);
    find.setForwardOnly(true);
    const bool prepared =
        find.prepare(u"select RID from PSIO where IDNO = ? and IOTYPE = ? and IODATE = ? and IOTIME = ? and DOOR = ? "
                     "order by RID LIMIT 1"_s)
        && update.prepare(u"update PSIO set IDNO = ?, IODATE = ?, IOTIME = ?, IOTYPE = ?, INDEX_KEY = ?, IOWay = ?, "
                          "DOOR = ?, NET = ?, Web = ?, RID2 = ?, NTP = ? where RID = ?"_s)
        && insert.prepare(u"insert into PSIO (IDNO, IODATE, IOTIME, IOTYPE, INDEX_KEY, IOWay, DOOR, NET, Web, RID2, NTP) "
                          "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    // When any statement fails to prepare, the error texts of all three are joined as the reason
    // and the loop never runs.
    QString reason = prepared ? QString() : find.lastError().text() + update.lastError().text() + insert.lastError().text();

    for (qsizetype i = 0; prepared && i < signs.size() && reason.isEmpty(); ++i) {
        const DownloadedSign& s = signs.at(i);
        find.bindValue(0, s.idno);
        // find binds in its WHERE order (IDNO, IOTYPE, IODATE, IOTIME, DOOR), which differs from
        // the value order used for writing.
        find.bindValue(1, s.ioType);
        find.bindValue(2, s.ioDate);
        find.bindValue(3, s.ioTime);
        find.bindValue(4, s.door);
        if (!find.exec()) {
            reason = find.lastError().text();
            break;
        }
        const bool found = find.next();
        const qint64 rid = found ? find.value(0).toLongLong() : 0;
        // finish releases the select before the write runs on the same database.
        find.finish();
        QSqlQuery& write = found ? update : insert;
        // This order matches both the update's SET list and the insert's column list; the update
        // takes RID as its twelfth value, at index 11.
        const QVariantList values = {s.idno, s.ioDate, s.ioTime, s.ioType, s.indexKey, s.ioWay,
                                     s.door, s.net,    s.web,    s.rid2,   s.ntp};
        for (int v = 0; v < values.size(); ++v)
            write.bindValue(v, values.at(v));
        if (found)
            write.bindValue(int(values.size()), rid);
        if (!write.exec())
            reason = write.lastError().text();
    }
    // Releases find on every path before the transaction ends.
    find.finish();
    // A failed commit takes its reason from the database; every failure rolls back, leaving PSIO
    // as it was.
    if (reason.isEmpty() && m_db.commit())
        return true;
    if (reason.isEmpty())
        reason = m_db.lastError().text();
    m_db.rollback();
    return fail(error, reason);
}
