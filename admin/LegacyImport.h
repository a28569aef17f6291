#pragma once
// Bringing a site's history across from the old program's Access (Jet) database.
//
// The Jet file's tables that the template knows are read into a scratch SQLite file beside the
// working database, under the template's names and with their Jet types; the conversion then
// rebuilds that file on the template with its own rules (columns added, removed and retyped,
// yes/no, code and help rows). The working database is backed up first and replaced only by
// the finished, checked file, so any failure leaves it as it was.

#include "admin/ConversionProgress.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TDM;

class LegacyImport final
{
    Q_DISABLE_COPY_MOVE(LegacyImport)
public:
    using ProgressFn = std::function<void(const ConversionProgress&)>;

    struct Places {
        QString jetFile;      // the old database to import
        QString dataFolder;   // holds the working database "SignIO.mdb"
        QString templateFile; // "SampleSignIO.mdb"
        QString backupFile;   // where the working database is backed up (absolute)
    };

    struct TableResult {
        QString table; // as the Jet file names it
        qint64 read = 0;
        qint64 written = 0;
        qint64 refused = 0;
        QStringList reasons; // "<reason>：<rows>"
    };

    struct Result {
        bool ok = false;
        QString message; // for the operator: what happened and, on failure, what to do
        QString backupFile; // empty when there was no working database to back up
        QList<TableResult> tables;
        QStringList unknownTables;  // tables of the Jet file the template does not know
        QStringList unknownColumns; // "table.column" of known tables
    };

    LegacyImport(Places places, ProgressFn progress = {});

    // On a closed working connection.
    Result run();
    // The conversion screen: closes the working connection and opens it again afterwards.
    Result run(TDM& dm);

    // "Tolvin --import-legacy <file>": the import into the data folder the program folder's
    // settings name, the result printed; 0 on success.
    static int CommandLine(const QString& programFolder, const QString& jetFile);

    // The result as lines for the operator: one a table, then what was not carried.
    static QString ReportText(const Result& result);

private:
    Places m_places;
    ProgressFn m_progress;
};
