#pragma once
// A small writer of Access (Jet 3 / Jet 4) database files, for the import's fixtures: the
// catalog, one table definition page per table, data pages and type-0 usage maps, without
// indexes or long-value pages. Rows can be given whole or made one at a time, so a large file
// is written page by page.

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace JetFixture {

enum class Version { Jet3, Jet4 };

// Jet column type codes.
enum Type : int { Bool = 0x01, Byte = 0x02, Int = 0x03, Long = 0x04, Money = 0x05, Float = 0x06, Double = 0x07,
                  DateTime = 0x08, Text = 0x0A, Memo = 0x0C };

struct Column {
    QString name;
    int type = Text;
    int chars = 0;          // Text: characters
    bool autoNumber = false; // Long only
};

// Values: a null QVariant is NULL (yes/no: no), bool or numbers for yes/no and numbers,
// QString for text and memo (memos are stored inside the row), QDateTime for DateTime.
struct Table {
    QString name;
    QList<Column> columns;
    QList<QList<QVariant>> rows;
    // When set, rows are made by `row(i)` for i in [0, rowCount) instead of taken from `rows`.
    qint64 rowCount = 0;
    std::function<QList<QVariant>(qint64 i)> row;
};

struct Options {
    Version version = Version::Jet4;
    int codePage = 950;  // Jet 3: code page of the text (Big5 for 950)
    QString password;    // Jet 4: the database password kept in the header (no encryption)
};

// The whole file; false and `error` when a value does not fit the format (a Jet 3 row of 256
// bytes or more, a row larger than a page, a usage map larger than a page).
bool Write(const QString& path, const QList<Table>& tables, const Options& options, QString* error);

// The tables of a SQLite database (the template) as Jet tables without rows: RID an AutoNumber
// Long, integer a Long (Integer where `smallIntegers` names "Table.Column"), boolean Yes/No,
// varchar(n) Text(n), text Memo, real Double.
QList<Table> TablesLike(const QString& sqliteFile, const QStringList& smallIntegers = {});

// The table of `tables` named `name`, or null.
Table* Find(QList<Table>& tables, const QString& name);

} // namespace JetFixture
