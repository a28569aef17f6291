#pragma once
// A workshop with courses and a roster in a few lines:
//
//     const QString key = AddWorkshop(dm, {.courseId = u"11300000001"_s, .dateStart = u"2024/05/01"_s});
//     AddCourse(dm, key, {.date = u"2024/05/01"_s, .start = u"09:00"_s, .end = u"12:00"_s});
//     AddTrainees(dm, key, 30);

#include "Fun/Statements.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class TDM;

// The connection fixtures write through: the working database's owner where the program under
// test logs in with the kiosk's rights (TestEnv sets it), the working connection otherwise.
QSqlDatabase FixtureDb(const TDM& dm);
void SetFixtureConnection(const TDM& dm, const QString& connectionName); // empty: none

// Runs a statement of the fixture on the working database; a failure ends the test program.
void RunSql(TDM& dm, const QString& sql, const SqlArgs& args = {});

struct WorkshopData {
    QString courseId = QStringLiteral("11300000001");
    QString echelon = QStringLiteral("00");
    QString name = QStringLiteral("測試講習");
    QString dateStart = QStringLiteral("2024/05/01");
    QString dateEnd;  // empty: same as dateStart
    QString dateBet;  // empty: "1" per day
    QString timeStart = QStringLiteral("09:00");
    QString timeEnd = QStringLiteral("17:00");
    QString signType = QStringLiteral("110000");
    QString cno4 = QStringLiteral("A001");
    QString place = QStringLiteral("會議室");
    bool bookin = true;
};

struct CourseData {
    QString date = QStringLiteral("2024/05/01");
    QString start = QStringLiteral("09:00");
    QString end = QStringLiteral("12:00");
    QString cno4 = QStringLiteral("A001");
    QString subject = QStringLiteral("法規概論");
    int hours = 3;
    QString noonRS, noonRE, nightRS, nightRE, r1, r2, r3;
};

// A class period on `date` from `start` to `end`, the rest as CourseData has it.
inline CourseData Period(const QString& date, const QString& start, const QString& end,
                         const QString& cno4 = QStringLiteral("A001"))
{
    CourseData c;
    c.date = date;
    c.start = start;
    c.end = end;
    c.cno4 = cno4;
    return c;
}

struct PersonData {
    QString id;   // national ID
    QString name;
    QString idno; // employee number
    QString cardId;
    QString jobType = QStringLiteral("學員");
};

// Inserts a Courses row; returns the workshop key (trimmed CourseId + echelon).
QString AddWorkshop(TDM& dm, const WorkshopData& data = {});
// Inserts a Course row of the workshop.
void AddCourse(TDM& dm, const QString& workshopKey, const CourseData& data = {});
// Inserts a Booking row of the workshop.
void AddPerson(TDM& dm, const QString& workshopKey, const PersonData& person);
// Inserts `count` trainees with made-up national IDs "A1000000nn" style and names; returns the IDs.
QStringList AddTrainees(TDM& dm, const QString& workshopKey, int count);
// Inserts a PSIO row.
void AddSign(TDM& dm, const QString& indexKey, const QString& idno, const QString& rocDate,
             const QString& time, const QString& kind, const QString& way = QStringLiteral("KB"));
