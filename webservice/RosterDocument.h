#pragma once
// The agency's roster document: text in UTF-8 (or Big5 when it is no valid UTF-8), a first line
// naming the columns, one trainee per line. Columns are found by name without regard to case
// ("sno", "name", "tnsadr", "mobile", "tel", "email"); others are ignored.

#include <QByteArray>
#include <QList>
#include <QString>

struct RosterTrainee {
    QString sno; // national ID number
    QString name;
    QString tnsadr; // address
    QString mobile;
    QString tel;
    QString email;
};

class RosterDocument final
{
public:
    // Every double quote is dropped; fields lose the blanks around them, except the leading
    // blanks of a line's first field. The text after the last line feed is one more trainee,
    // whose "null" values read as empty. Blank lines (such as the one after a final line feed)
    // are no trainee. False with the reason when the first line has no "sno" column.
    static bool Read(const QByteArray& document, QList<RosterTrainee>* trainees, QString* error = nullptr);
};
