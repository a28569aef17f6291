#pragma once
// One class period (a row of Course) as the course screen edits it.

#include <QString>

struct CourseRow {
    int rid = 0; // 0 until the row is stored
    QString indexKey;
    QString cno2;
    QString cno4;
    QString subject;
    QString dateStart;
    QString timeStart;
    QString timeEnd;
    QString hours; // approved hours; empty stores NULL
    QString teacher;
    QString teacherId;
    QString noonRS, noonRE, nightRS, nightRE;
    QString r1, r2, r3;
    QString courseContent;

    bool operator==(const CourseRow&) const = default;
};

// DateStart, TimeStart and CNo4 of the row last scrolled to: what its signs are stored under.
struct RememberedCourse {
    QString dateStart;
    QString timeStart;
    QString cno4;
};
