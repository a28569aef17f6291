#pragma once
// The home of the roster: the registrations of the workshops (table Booking), the person master
// (PSPN) and the roster's change counter (RosterStamp). The kiosk's lookups, its walk-in
// trainee, the roster screen's rows and the agency's workshop import all go through here.

#include "Fun/SqlCondition.h"
#include "stores/StoreResult.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Where a person is looked up: the registrations of one workshop, or the person master.
struct RosterScope {
    bool booking = false;  // Booking rows of `workshopKey`; otherwise PSPN
    QString workshopKey;
};

struct RosterPerson {
    QString name;
    QString id;
    QString idno;
};

// A trainee of the agency's roster.
struct ImportedTrainee {
    QString id, name, address, tel, mobile, email;
};

// A class period of the agency's workshop, its values as the agency sent them.
struct ImportedCourse {
    QString indexKey; // the workshop number and echelon, without the course code
    QString subject, cno2, cno4, dateStart, timeStart, timeEnd;
    QVariant hours; // NULL when the agency sent none
    QString teacherId, teacher, noonRS, noonRE, nightRS, nightRE, r1, r2, r3;
};

// What the agency says of one workshop: the row, its trainees and its class periods.
struct ImportedWorkshop {
    QString number, name, start, end, hours, charge;
    QList<ImportedTrainee> trainees;
    QList<ImportedCourse> courses;
    QString stamp; // CR_DATE of every row this import writes
};

class RosterStore final
{
public:
    explicit RosterStore(const QSqlDatabase& db) : m_db(db) {}

    // The roster's change counter (kept by triggers); invalid when there is none or it cannot be read.
    QVariant stamp() const;
    // IDs of the scope in RID order (rows without one left out).
    QStringList ids(const RosterScope& scope) const;
    // Persons whose ID has `tail` as characters 6 to 10, by name.
    QList<RosterPerson> byTail(const RosterScope& scope, const QString& tail) const;
    int countById(const RosterScope& scope, const QString& id) const;

    struct Found {
        RosterPerson person;
        QString shown; // `shownExpression`'s value on the row
        QVariant stamp; // the change counter (stamp()) as the same statement read it
    };
    // The row whose `column` ("ID" or "IDNO") is `key`; `shownExpression` (columns of code only,
    // may be empty) and, with `withStamp`, the change counter come along. Kept prepared: it runs
    // at every sign.
    std::optional<Found> find(const RosterScope& scope, const QString& column, const QString& key,
                              const QString& shownExpression, bool withStamp = false) const;
    // The person's `to` column, found by `from` ("ID" or "IDNO").
    QString otherId(const RosterScope& scope, const QString& from, const QString& to, const QString& key) const;
    // `expression` of the first row of the table whose `column` is `key` (in any workshop).
    QString shownOf(bool booking, const QString& column, const QString& expression, const QString& key) const;

    // A walk-in trainee signed in at the kiosk joins the workshop's registrations ("臨時") under
    // `column` unless he is there already.
    StoreResult<void> addWalkIn(const QString& column, const QString& id, const QString& name,
                                const QString& workshopKey) const;

    // Whether the workshop's registrations (keys beginning with `workshopKey`) hold `id`.
    bool hasId(const QString& workshopKey, const QString& id) const;
    // The ID of the workshop's registration named `name`; empty when none.
    QString idOfName(const QString& workshopKey, const QString& name) const;
    // A lecturer of the workshop (from its row or one of its class periods) joins its
    // registrations as "講師" of "課程". A failure's message is the statement followed by
    // "執行失敗", as the operator has always been shown it from either screen.
    enum class LecturerFrom { Workshop, Course };
    StoreResult<void> addLecturer(const QString& id, const QString& name, const QString& workshopKey,
                                  LecturerFrom from) const;

    // The roster screen's listing of the registrations matching `where` (a WHERE clause): `columns`
    // in order, the calculated ones worked out (CalID the masked ID, CalIoType "臨時" for walk-ins,
    // CalIoTime the time of the first sign-in and CalIoTime<n> of the first sign of kind n-1, of
    // the person by `personColumn` within `signScope` on PSIO p; the sign-in of `signDate` only,
    // when given), ordered by `sort` or CR_DATE.
    static SqlCondition listStatement(const QStringList& columns, const QString& personColumn,
                                      const SqlCondition& signScope, const QString& signDate,
                                      const SqlCondition& where, const QString& sort);
    // Distinct values of a Booking column in the workshops whose key begins with `keyPrefix`.
    QStringList distinctValues(const QString& column, const QString& keyPrefix) const;
    // Gives the person of `name` the ID `id` in PSPN and in the workshop's registrations.
    StoreResult<void> giveId(const QString& name, const QString& id, const QString& workshopKey) const;
    // Deletes the workshop's rows matching `where` (a WHERE clause of the roster's query).
    StoreResult<void> removeWhere(const SqlCondition& where, const QString& workshopKey) const;
    // Every column of the row, by the names the table was written with; empty when none.
    QVariantMap row(int rid) const;
    // Inserts `values` (columns of code); gives the new RID.
    StoreResult<int> insert(const QVariantMap& values) const;
    StoreResult<void> update(int rid, const QList<QPair<QString, QVariant>>& values, const QString& workshopKey) const;
    StoreResult<void> remove(int rid, const QString& workshopKey) const;

    // Imported trainees of `courseId` not stamped `stamp` (a new import would delete them).
    int countImportedTrainees(const QString& courseId, const QString& stamp) const;
    // Writes the workshop (every echelon when it is there), refreshes its roster (rows stamped
    // by an earlier import and no longer sent go; rows entered by hand stay), its class periods
    // and their lecturers, in one transaction: all of it or nothing.
    StoreResult<void> import(const ImportedWorkshop& w) const;

private:
    QSqlDatabase m_db;
};
