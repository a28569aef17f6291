#pragma once
// The one home of the signs (table PSIO): recording with the duplicate check in one immediate
// transaction and the clock mark, the counts and lookups, the changes and deletes of the kiosk
// list and the sign browser, and the signs exchanged with the other PCs of a workshop (read for
// the sign-record package, merged from a download). Every statement on PSIO is here.

#include "Fun/Search.h"
#include "Fun/SqlCondition.h"
#include "stores/StoreResult.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class QSqlRecord;

struct AppContext;

// A sign to be recorded; the store adds NET "N" and the clock mark (NTP).
struct NewSign {
    QString idno;  // the stored identifier
    QString date;  // ROC "YYYMMDD"
    QString time;  // "HHMMSS"
    QString kind;  // IOTYPE
    QString key;   // INDEX_KEY: course sign key or workshop key
    QString way;   // IOWay: "KB", "SC", "IT"
    QString door;  // computer number
};

// A sign of another PC as the download reads it from the sign file.
struct DownloadedSign {
    QString door, idno, ioDate, ioTime, ioType, ioWay, net, web, indexKey;
    int rid2 = 0;
    QString ntp;
};

struct RecordResult {
    enum class Outcome { Stored, Duplicate, Failed };
    Outcome outcome = Outcome::Failed;
    QString earlierTime; // of the sign that made it a duplicate
    QString earlierWay;
    QString failedStep;  // "BEGIN IMMEDIATE", the insert statement or "COMMIT"
    QString error;       // the engine's text
    bool alreadyThere = false; // recordOnce found the very sign stored by an earlier try
    // Stored: the sign took the row of a later sign of the same day (whose time and way are
    // earlierTime and earlierWay), which is the repeat now.
    bool laterStored = false;
};

class SignStore final
{
    Q_DISABLE_COPY_MOVE(SignStore)
public:
    // `db` replaces the working connection for recording (a kiosk's queue sends its signs from
    // a thread of its own, on a connection of that thread).
    explicit SignStore(const AppContext& ctx, const QSqlDatabase& db = QSqlDatabase());

    static const QString InsertSql;
    // A kiosk waits only briefly for another writer (another kiosk's sign takes milliseconds): a
    // sign that cannot be stored within that is reported on the panel and swiped again, instead
    // of freezing the screen for the connection's five seconds.
    static constexpr int SignBusyWaitMs = 1500;
    // However the server fails (a hung process, a pulled cable), a sign's statements are cut off
    // after this (another kiosk's lock may take SignBusyWaitMs, a sign a few milliseconds): the
    // kiosk's screen and the sender of its queue are free again.
    static constexpr int ServerDeadlineMs = SignBusyWaitMs + 1000;
    // The key kiosks on one server take turns on while recording a person's sign of a day.
    static QString PersonDayKey(const QString& idno, const QString& rocDate) { return idno + u'|' + rocDate; }

    // Records `sign` unless the person already has a sign of the kind within `sameSign` (a
    // condition on PSIO, e.g. sameDayUnder()); `repeatAllowed` (the roll call) skips the check.
    // Check and insert are one immediate transaction, so two kiosks on one file cannot both
    // write the same sign. The sign carries "Y" in NTP when the clock was verified. Another
    // writer is waited for only SignBusyWaitMs: the kiosk then reports the sign as not stored.
    [[nodiscard]] RecordResult record(const NewSign& sign, const SqlCondition& sameSign,
                                      bool repeatAllowed = false) const;
    // Records a sign sent again (a kiosk's offline queue): when the very sign (person, day, time,
    // kind, key and door) is already stored, an earlier try stored it before the sender could note
    // that; it is reported as Stored with `alreadyThere` and not written twice. The check runs in
    // the same transaction and under the same person-and-day lock as the insert.
    // `ntp` is the clock mark taken with the sign ("Y"/"N"). Waits for the server as briefly as
    // the kiosk does (SignBusyWaitMs for a lock, ServerDeadlineMs in all).
    [[nodiscard]] RecordResult recordOnce(const NewSign& sign, const QString& ntp, const SqlCondition& sameSign,
                                          bool repeatAllowed = false) const;
    // Whether the person already has a sign of `sign`'s kind within `sameSign`: sets `r` to a
    // Duplicate with the time and way of the one taken first (a failed lookup leaves `r.error`).
    bool earlierSign(const NewSign& sign, const SqlCondition& sameSign, RecordResult& r) const;
    // A workshop's signs: those stored under the workshop key and the kiosk's course sign keys
    // (the trimmed `courseId` followed by a course code), not another echelon's workshop key.
    // `column` is the INDEX_KEY column as the statement names it.
    static SqlCondition workshopScope(const QString& column, const QString& workshopKey, const QString& courseId);
    // The kiosk's duplicate rule: the same day under the course sign key (a prefix).
    static SqlCondition sameDayUnder(const QString& keyPrefix, const QString& rocDate);

    // Signs of `kind` on `rocDate` whose INDEX_KEY begins with `keyPrefix`.
    int count(const QString& keyPrefix, const QString& kind, const QString& rocDate) const;
    // Signs of a workshop number (every course and echelon of it).
    int countOfWorkshop(const QString& courseId) const;
    // Signs stored under exactly `indexKey` on a course date.
    int countUnderKeyOn(const QString& indexKey, const QString& rocDate) const;
    // Time of the person's sign of `kind` on `rocDate` under the key prefix; empty when none.
    QString timeOf(const QString& keyPrefix, const QString& idno, const QString& kind, const QString& rocDate) const;
    // Time of the person's first sign of `kind` within `scope` (a condition on PSIO); with a
    // date, only that day's.
    QString firstTime(const QString& idno, const QString& kind, const SqlCondition& scope,
                      const QString& rocDate = {}) const;

    // A sign of the kiosk list: person, kind and day under the workshop number, at a time
    // beginning with `timePrefix` ("HHMM").
    struct ListedSign {
        QString courseId;
        QString idno;
        QString kind;
        QString rocDate;
        QString timePrefix;
    };
    // On the server only this computer's own signs count (ComputerNo in DOOR).
    int countListed(const ListedSign& sign) const;
    // Deletes the listed sign; a failure is reported as "<statement>執行失敗".
    [[nodiscard]] bool removeListed(const ListedSign& sign) const;

    // The sign browser's changes, limited to the signs of the workshop number `courseId`.
    // Failures fill `error` (the engine's text, or NoRowText when no such sign is there).
    [[nodiscard]] bool update(int rid, const QList<QPair<QString, QVariant>>& values, const QString& courseId,
                              QString* error) const;
    // On the server a kiosk deletes only its own signs: another kiosk's is refused with
    // OtherKioskSignText (%1: that kiosk's computer number).
    [[nodiscard]] bool remove(int rid, const QString& courseId, QString* error) const;
    static const QString OtherKioskSignText;

    // The columns of PSIO in the table's order, and for each whether it holds whole numbers.
    [[nodiscard]] bool columns(QStringList* names, QList<bool>* wholeNumbers, QString* error = nullptr) const;
    // Calls `each` for every sign whose INDEX_KEY begins with `workshopNumber`, in RID order.
    [[nodiscard]] bool forEachSign(const QString& workshopNumber, const std::function<void(const QSqlRecord&)>& each,
                                   QString* error = nullptr) const;
    // Writes downloaded signs in one transaction. A sign with the same IDNO, IOTYPE, IODATE,
    // IOTIME and DOOR as a stored one (of any workshop; letter case ignored) changes that row
    // (the first by RID); any other is added, in the order of `signs`. Lines that match each
    // other end as one row holding the last one's values. On failure PSIO is left as it was.
    [[nodiscard]] bool merge(const QList<DownloadedSign>& signs, QString* error = nullptr) const;

    // The sign browser's listing of PSIO narrowed by the search boxes, with the person's name,
    // hours and card from the workshop's registrations (matched by `personColumn`, "ID" or
    // "IDNO"), the kinds and ways by name (code and name pairs), ordered by `sort` or RID.
    struct BrowseNames {
        QList<QPair<QString, QString>> kinds;
        QList<QPair<QString, QString>> ways;
    };
    static SqlCondition browseStatement(const QList<SearchInput>& inputs, const QString& personColumn,
                                        const QString& workshopKey, const BrowseNames& names, const QString& sort);
    // Signs of `kind` the search boxes' conditions let through.
    int countBrowsed(const QList<SearchInput>& inputs, const QString& personColumn, const QString& kind) const;

    // The persons (PSPN) with a sign of the workshop number are marked active; reported on failure.
    [[nodiscard]] bool markSigners(const QString& courseId) const;

    // Adds `sign` as it is, with the clock mark `ntp`: no duplicate check, no transaction of its
    // own (for rows made up in one, such as the demo's).
    static StoreResult<void> add(const QSqlDatabase& db, const NewSign& sign, const QString& ntp);

    // A sign as the reports read it; texts as stored (NULL reads as "").
    struct ReportSign {
        QString idno, date, time, kind, way, key;
    };
    // The signs whose INDEX_KEY begins with `keyPrefix` (not empty) on `rocDate`, by person,
    // date and time.
    static StoreResult<QList<ReportSign>> signsOfDay(const QSqlDatabase& db, const QString& keyPrefix,
                                                     const QString& rocDate);
    // The signs whose INDEX_KEY begins with `keyPrefix` (not empty) from `rocDate` on, in the
    // order of the sign index (key, person, date).
    static StoreResult<QList<ReportSign>> signsFrom(const QSqlDatabase& db, const QString& keyPrefix,
                                                    const QString& rocDate);
    // Signs of a workshop number, and each of them in RID order, on `db`.
    static int countOfWorkshop(const QSqlDatabase& db, const QString& courseId);
    [[nodiscard]] static bool forEachSign(const QSqlDatabase& db, const QString& workshopNumber,
                                          const std::function<void(const QSqlRecord&)>& each,
                                          QString* error = nullptr);

private:
    const AppContext& m_ctx;
    QSqlDatabase m_db;
    QSqlDatabase recordingDb() const;
    QString computerNo() const;
    // The conditions of a listed sign (countListed, removeListed).
    SqlCondition listedCondition(const ListedSign& sign) const;
    // earlierSign(), giving the row of the sign found (0 when none).
    // `later`: that sign is of the same day and was taken after `sign`.
    qint64 firstOfKind(const NewSign& sign, const SqlCondition& sameSign, RecordResult& r, bool& later) const;
    // `lockWaitMs`: how long to wait for another writer, -1 for the connection's own wait.
    // Whether the very sign is stored already (an earlier try of the offline queue stored it).
    bool storedBefore(const NewSign& sign, RecordResult& r) const;
    RecordResult write(const NewSign& sign, const QString& ntp, const SqlCondition& sameSign, bool repeatAllowed,
                       bool once, int lockWaitMs) const;
};
