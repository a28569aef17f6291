#pragma once
// The sign file carried by the sign-record package and read back by the download: UTF-8 with a
// byte-order mark, lines ended by CR LF, fields separated by ",". Line 1 names the columns of
// PSIO in the table's order; every further line is one sign with its fields in that order, the
// computer number of the uploading PC in place of the first column (DOOR).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class SignFile final
{
public:
    // Fields a sign line must have to be read by position.
    static constexpr int FieldCount = 13;

    // A text value trimmed ("" for null); a whole number nine digits, zero-padded ("000000000"
    // for null). A field holding a comma, a quote or a line break is quoted so that the reader
    // keeps the positions; ordinary values go out as they are.
    static QString FieldText(const QVariant& value, bool wholeNumber);

    // BOM + header + lines, each ended by CR LF.
    static QByteArray Text(const QStringList& columns, const QList<QStringList>& lines);

    // The lines after the first, split into fields (BOM, CR and blank lines dropped).
    static QList<QStringList> Read(const QByteArray& content);

    // Splits one line at commas; a field in double quotes is taken without its quotes (a doubled
    // quote inside stands for one).
    static QStringList SplitLine(const QString& line);
};
