#pragma once
// One row of Courses as the workshop screen reads and writes it.

#include <QString>

struct WorkshopRecord {
    qint64 rid = 0; // 0 for a record not stored yet
    QString courseId;
    QString echelon;
    QString course;
    QString dateStart;
    QString dateEnd;
    QString dateBet;
    QString timeStart;
    QString timeEnd;
    QString place;
    QString charge;
    QString teacher;
    QString teacherId;
    QString totHours;
    QString cno2;
    QString cno4;
    QString signType;
    QString signer;
    QString courseContent;
    bool bookin = false;
    bool score = false;

    bool operator==(const WorkshopRecord&) const = default;
};
