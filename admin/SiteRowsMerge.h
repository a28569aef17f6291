#pragma once
// The site's code and help rows carried onto the template's by the conversion's rules: the file
// rebuild and the server's upgrade both end with the template's rows in the table and hand the
// site's old rows here.

#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <functional>

class SiteRowsMerge final
{
    Q_DISABLE_COPY_MOVE(SiteRowsMerge)
public:
    // Gets the number of the old row being taken and the number of old rows.
    using RowFn = std::function<void(qint64 row, qint64 total)>;

    // `into` holds the template's sys_code and SYS_Help rows.
    explicit SiteRowsMerge(QSqlDatabase into, RowFn progress = {});

    // A row whose RW is "0000000" is not carried. Any other takes the template's row of the same
    // CODE_TYPE and CODE_SEQ (one is added with the old RW when there is none) and fills it with
    // every old column but RID, "識別碼" and RW: the template's RW stays on its own rows.
    bool codes(const QList<QSqlRecord>& oldRows);

    // The old HelpText2 (the site's own text) goes into the template's row of the same helpID
    // and JobScreen; the template's HelpText stays, old rows without a counterpart are dropped.
    bool help(const QList<QSqlRecord>& oldRows);

    qint64 added() const { return m_added; }
    // The old row (from 1) that failed, 0 when the failure is not about one row.
    qint64 failedRow() const { return m_failedRow; }
    QString error() const { return m_error; }

private:
    bool fail(qint64 row, const QString& why);

    QSqlDatabase m_into;
    RowFn m_progress;
    qint64 m_added = 0;
    qint64 m_failedRow = 0;
    QString m_error;
};
