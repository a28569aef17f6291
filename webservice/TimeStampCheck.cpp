/*
 * Finds backward steps in TimeLog's clock-check stamps: Run reads the stamps, and Text formats
 * them, counting a step wherever a stamp compares below the one before it as text.
 */
#include "webservice/TimeStampCheck.h"

#include "Fun/Files.h"
#include "stores/TimeLogStore.h"

#include <QDate>
#include <QDir>

using namespace Qt::StringLiterals;

QByteArray TimeStampCheck::Text(const QStringList& stamps)
{
    QStringList lines;
    int back = 0;
    for (qsizetype i = 0; i < stamps.size(); ++i) {
        // Example: "0901","0903","0902" gives "0901","0903","0902(1)"; then "0901" is put in front
        // and "0902" at the end.
        if (i > 0 && stamps.at(i) < stamps.at(i - 1))
            lines.append(stamps.at(i) + u'(' + QString::number(++back) + u')');
        else
            lines.append(stamps.at(i));
    }
    if (back == 0)
        return {};
    lines.prepend(stamps.first());
    lines.append(stamps.last());
    return (lines.join(u"\r\n"_s) + u"\r\n"_s).toLocal8Bit();
}

int TimeStampCheck::Run(const QSqlDatabase& db, const QString& dateStart, const QString& folder,
                        const QString& courseNumber, QString* error)
{
    // A start date that cannot be parsed gives an empty bound.
    const QString from = QDate::fromString(dateStart.trimmed(), u"yyyy/MM/dd"_s).toString(u"yyMMdd"_s);
    const StoreResult<QStringList> read = TimeLogStore(db).after(from);
    if (!read) {
        if (error)
            *error = read.error().engine;
        return -1;
    }
    const QStringList& stamps = *read;
    const QByteArray text = Text(stamps);
    if (text.isEmpty())
        return 0;
    if (!WriteFileAtomically(QDir(QDir::fromNativeSeparators(folder)).filePath(courseNumber + u"_TimeErr.txt"_s), text,
                             error))
        return -1;
    int back = 0;
    // Counts again with the same rule that Text uses.
    for (qsizetype i = 1; i < stamps.size(); ++i)
        back += stamps.at(i) < stamps.at(i - 1) ? 1 : 0;
    return back;
}
