#pragma once
// The kiosk's local copy of what it needs to identify people while the networked database cannot
// be reached: a SQLite file in the data folder ("RosterCopy.db") with the template's tables, the
// code rows, and the served workshop's row, class periods and roster (the person master too when
// the workshop takes no registration), and the workshop's signs of the day, so a repeat of a sign
// taken on the server is known offline too. Offline, the kiosk's lookups run on it unchanged.

#include <QSqlDatabase>
#include <QString>

class RosterCopy final
{
public:
    static const QString FileName; // "RosterCopy.db"

    // Writes the copy of workshop `workshopKey` with its signs of `rocDate` from `server` to
    // `path`, starting from the template file. The new copy is built beside the old one and
    // replaces it only when complete, so a failure keeps the previous copy. With
    // `serverDeadlineMs`, reading from the server may take that long (StatementDeadline);
    // writing the file is not bounded.
    [[nodiscard]] static bool refresh(const QSqlDatabase& server, const QString& templatePath,
                                      const QString& workshopKey, const QString& rocDate, const QString& path,
                                      QString* error = nullptr, int serverDeadlineMs = 0);
};
