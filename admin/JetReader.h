#pragma once
// Reading an old Access (Jet 3 / Jet 4) database through libmdb. The file is treated as hostile:
// its size, header and version are checked before libmdb sees it, and every value comes from
// the row as stored, so NULL and empty text stay apart.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class JetReader final
{
    Q_DISABLE_COPY_MOVE(JetReader)
public:
    // The Jet column types the reader tells apart (codes as stored in the file).
    enum Type : int {
        Bool = 0x01, Byte = 0x02, Int = 0x03, Long = 0x04, Money = 0x05, Float = 0x06, Double = 0x07,
        DateTime = 0x08, Binary = 0x09, Text = 0x0A, Ole = 0x0B, Memo = 0x0C, RepId = 0x0F, Numeric = 0x10,
    };

    struct Column {
        QString name;
        int type = 0;
        int size = 0; // bytes
    };

    // Values of one row in column order: null QVariant for NULL, QString for text, memo, dates
    // ("yyyy-MM-dd hh:mm:ss") and decimals, qint64 for integers and yes/no (1/0), double for
    // floating and currency, QByteArray for binary.
    using RowFn = std::function<bool(const QList<QVariant>& values)>;
    using ProgressFn = std::function<void(qint64 row, qint64 total)>;

    JetReader();
    ~JetReader();

    // Checks the file and opens it; false with a message for the operator otherwise.
    bool open(const QString& path);
    QString error() const { return m_error; }
    int jetVersion() const { return m_version; } // 3 or 4

    // The user tables in the order the catalog lists them.
    QStringList tables() const { return m_tables; }
    QList<Column> columns(const QString& table);

    // Every row of `table`; rows that cannot be taken apart are counted, not passed on.
    bool readRows(const QString& table, const RowFn& each, const ProgressFn& progress = {});
    // Rows of the last readRows() not passed on, by reason.
    const QHash<QString, qint64>& refused() const { return m_refused; }

    // Whether the file starts like a Jet database (header "Standard Jet DB").
    static bool IsJetFile(const QString& path);
    // The largest file taken: Jet databases end at 2 GB.
    static constexpr qint64 MaxFileSize = qint64(1) << 31;

private:
    bool fail(const QString& why);
    void close();

    void* m_mdb = nullptr; // MdbHandle, an unnamed struct in libmdb's header
    int m_version = 0;
    qint64 m_pages = 0;
    QStringList m_tables;
    QString m_error;
    QHash<QString, qint64> m_refused;
};
