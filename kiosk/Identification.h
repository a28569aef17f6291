#pragma once
// Turning an entry at the kiosk into one person: the tail lookup of the last five characters of
// the national ID, the name, the identifier stored in the sign and the one shown in the list.
//
// Workshops with registration look in their roster (Booking rows of the served workshop);
// workshops without registration look in the person master PSPN, so they can identify people
// too.

#include "stores/RosterStore.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class TDM;

class Identification final
{
public:
    // Kind texts.
    static const QString Tail5;    // "身分證末5碼"
    static const QString FullId;   // "身分證字號"
    static const QString MaskedId; // "身分證遮號"
    static const QString Nothing;  // "無"

    struct Choice {
        QString name;
        QString id;
        QString idno; // tells people of the same name apart on the chooser
    };
    struct TailResult {
        QString id;             // the identifier to continue with
        QList<Choice> choices;  // two or more: the person must pick his name; nothing is recorded yet
    };

    // Statements run on the data module's working connection, whichever file it has open.
    explicit Identification(const TDM& dm) : m_dm(dm) {}

    // Title the person layout gives column IDNO (CODE_DESC of PSPN_DBGRID1 / IDNO).
    static QString readIdnoCaption(const QSqlDatabase& db);
    // Whether the person layout has a column titled `kind`.
    static bool layoutHasTitle(const QSqlDatabase& db, const QString& kind);

    // The kiosk wrote only a sign since the last tail lookup: the roster is as it was.
    void noteOwnSignWritten();

    // Length an entry of the given input kind must have.
    int expectedLength(const QString& kind, int employeeNoLength) const;
    static bool isIdKind(const QString& kind) { return kind == FullId || kind == MaskedId; }
    // A national ID as the kiosk may show it: "*****" + characters 6-10; generated "VID" numbers
    // and other identifiers as they are.
    static QString Masked(const QString& id);

    // Resolves a five-character tail or a full ID against the roster; sets the input kind to
    // "身分證字號".
    TailResult tailLookup(const QString& entry);
    // Looks up the name; false with `errorText` set when the person is unknown or, for a
    // sign-in, not registered. `currentKind` is the kind being signed. Also false when the tail
    // lookup before it used a map the roster has changed since: takeStaleMap() then tells the
    // caller to look up the entry again (the map is read anew).
    bool GetIDName(const QString& id, const QString& currentKind);
    bool takeStaleMap();
    QString GetSaveId(const QString& id) const;
    QString GetShowId(const QString& id) const;
    // Column expression of the show kind ("IDNO:NAME" -> IDNO || ':' || NAME); empty when a part
    // has no column.
    QString get_FieldType(const QString& showKind) const;

    // State, set by the kiosk.
    bool preBooking = false;
    QString servedKey;
    QString idnoCaption;
    QString inputKind;
    QString saveKind;
    QString showKind;
    // get_FieldType of the show kind, built when the kiosk rereads its settings.
    QString showExpression;

    // Set when the tail lookup took the ID from the roster, so it is known to be there.
    bool idFromRoster = false;

    // Results.
    QString lookedUpName;
    QString errorText;
    QString lastId;

private:
    // Table and restriction the lookups run on.
    QString table() const { return preBooking ? QStringLiteral("Booking") : QStringLiteral("PSPN"); }
    RosterScope rosterScope() const;
    // Column of the identifier of `kind`: "ID", "IDNO", or empty.
    QString keyColumn(const QString& kind) const;
    // Roster IDs whose characters 6 to 10 are `tail`.
    QStringList idsByTail(const QString& tail);

    QSqlDatabase db() const;

    const TDM& m_dm;
    // Roster IDs by tail for the table and workshop of the last lookup. A tail lookup would
    // otherwise scan the whole roster at every sign; the map is rebuilt whenever anything may
    // have changed the data: another connection committed (DataVersion) or this one wrote
    // anything but its own signs (OwnChangeCount).
    struct TailMap {
        QString scope;
        QString dataVersion;
        qint64 changes = -1;
        bool stampKept = false; // RosterStamp's counter is kept by triggers
        // Used without reading the counter first: GetIDName reads it with the person's row.
        bool unchecked = false;
        bool recheck = false; // found out of date: read the counter before the next use
        QHash<QString, QStringList> ids;
    } m_tails;
    bool m_staleMap = false;
    // The roster row GetIDName found, by the column and value it was looked up with.
    struct FoundRow {
        QString column;
        QString key;
        QString id;
        QString idno;
        bool hasShown = false; // `shown` is showExpression's value on the row
        QString shown;
    } m_found;
};
