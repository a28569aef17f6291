#pragma once
// The time-stamp check of the submission: the clock-check stamps of TimeLog since the
// workshop's first day, in record order; a stamp smaller than the one before it means the clock
// went back. When it did, "<course number>_TimeErr.txt" lists them for the agency.

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class TimeStampCheck final
{
public:
    // The file's text (ANSI, CR LF): the first stamp, every stamp with "(n)" after the n-th
    // backward step, the last stamp again. Empty when no stamp goes back.
    static QByteArray Text(const QStringList& stamps);

    // Selects the stamps after `dateStart` ("YYYY/MM/DD", compared as "YYMMDD") and writes the
    // file into `folder` when a stamp goes back. Returns the number of backward steps, or -1
    // with `error` filled.
    static int Run(const QSqlDatabase& db, const QString& dateStart, const QString& folder,
                   const QString& courseNumber, QString* error = nullptr);
};
