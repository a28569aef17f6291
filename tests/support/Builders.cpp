/*
 * Builds test fixture rows (workshops, class periods, roster entries and sign records) by
 * inserting straight into the working database. Every insert goes through RunSql, which writes on
 * FixtureDb: the connection registered for that TDM with SetFixtureConnection, or its Con1() when
 * none is registered. AddWorkshop returns the key that the other builders take as INDEX_KEY, so it
 * runs first.
 */
#include "tests/support/Builders.h"

#include "base/TDM.h"

#include <QDate>
#include <QHash>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// A function-local static, so the map exists for the whole program; an entry stays until
// SetFixtureConnection is called with an empty name for the same TDM address.
QHash<const TDM*, QString>& fixtureConnections()
{
    static QHash<const TDM*, QString> names;
    return names;
}
} // namespace

void SetFixtureConnection(const TDM& dm, const QString& connectionName)
{
    if (connectionName.isEmpty())
        fixtureConnections().remove(&dm);
    else
        fixtureConnections().insert(&dm, connectionName);
}

QSqlDatabase FixtureDb(const TDM& dm)
{
    const QString name = fixtureConnections().value(&dm);
    // value() yields an empty string when nothing is registered, which selects Con1(). The false
    // argument asks Qt not to open the named connection if it is closed.
    return name.isEmpty() ? dm.Con1() : QSqlDatabase::database(name, false);
}

void RunSql(TDM& dm, const QString& sql, const SqlArgs& args)
{
    QString error;
    // qFatal ends the program, so no builder ever returns after a failed statement.
    if (!ExecSqlQuiet(sql, FixtureDb(dm), args, &error))
        qFatal("builder statement failed: %s", qPrintable(error));
}

QString AddWorkshop(TDM& dm, const WorkshopData& s)
{
    const QString end = s.dateEnd.isEmpty() ? s.dateStart : s.dateEnd;
    QString bet = s.dateBet;
    if (bet.isEmpty()) {
        // Days between start and end plus one, one '1' per day: a three-day range gives "111". An
        // unparsable date makes daysTo return 0, and qMax keeps at least one character when the
        // end precedes the start.
        const qint64 days = QDate::fromString(s.dateStart, u"yyyy/MM/dd"_s).daysTo(QDate::fromString(end, u"yyyy/MM/dd"_s));
        bet = QString(qMax<qint64>(1, days + 1), u'1');
    }
    RunSql(dm,
            u"insert into Courses (CourseId, Echelon, Course, DateStart, DateEnd, DateBet, TimeStart, TimeEnd, "
            "Place, Charge, TotHours, CNo4, Bookin, SignType, Score, Signer) "
            "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
            {s.courseId, s.echelon, s.name, s.dateStart, end, bet, s.timeStart, s.timeEnd, s.place, u"人事室"_s,
             u"3"_s, s.cno4, s.bookin, s.signType, false, u"外部"_s});
    // E.g. CourseId "11300000001" with echelon "00" gives "1130000000100".
    return s.courseId.trimmed() + s.echelon;
}

void AddCourse(TDM& dm, const QString& key, const CourseData& c)
{
    RunSql(dm,
            u"insert into Course (INDEX_KEY, Subject, CNo2, CNo4, DateStart, TimeStart, TimeEnd, Hours, "
            "R1, R2, R3, noonRS, noonRE, nightRS, nightRE) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
            {key, c.subject, u"必修"_s, c.cno4, c.date, c.start, c.end, c.hours, c.r1, c.r2, c.r3, c.noonRS,
             c.noonRE, c.nightRS, c.nightRE});
}

void AddPerson(TDM& dm, const QString& key, const PersonData& p)
{
    RunSql(dm,
            u"insert into Booking (INDEX_KEY, ID, IDNO, CARDID, NAME, JOBTYPE, CR_TYPE) values (?,?,?,?,?,?,?)"_s,
            {key, p.id, p.idno, p.cardId, p.name, p.jobType, u"逐筆"_s});
}

QStringList AddTrainees(TDM& dm, const QString& key, int count)
{
    static const QStringList family = {u"王"_s, u"李"_s, u"張"_s, u"陳"_s, u"林"_s, u"黃"_s, u"吳"_s, u"劉"_s};
    static const QStringList given = {u"小明"_s, u"美玲"_s, u"志強"_s, u"淑芬"_s, u"建宏"_s, u"雅婷"_s};
    QStringList ids;
    for (int i = 0; i < count; ++i) {
        // The number is 10000000 plus (i*7919 mod 10000000), always eight digits, so right(8)
        // keeps them all: i=0 gives "A110000000", i=1 gives "A110007919". Because 7919 is prime
        // and coprime to 10000000, IDs stay distinct for any count below ten million.
        const QString id = u"A1"_s + QString::number(10000000 + i * 7919 % 10000000).right(8);
        // Family names cycle with every trainee and given names every eight: i=9 takes family
        // index 1 and given index 1. The 48 combinations then repeat.
        const QString name = family.at(i % family.size()) + given.at((i / family.size()) % given.size());
        AddPerson(dm, key, {id, name, QString::number(100000 + i), QString(), u"學員"_s});
        ids.append(id);
    }
    return ids;
}

void AddSign(TDM& dm, const QString& indexKey, const QString& idno, const QString& rocDate, const QString& time,
             const QString& kind, const QString& way)
{
    // DOOR, NET and NTP are fixed; only the person, time, kind, way and workshop key vary.
    RunSql(dm,
            u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, NTP) "
            "values ('00',?,?,?,?,?,'N',?,'Y')"_s,
            {idno, rocDate, time, kind, way, indexKey});
}
