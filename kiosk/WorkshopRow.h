#pragma once
// The columns of a workshop (Courses row) the kiosk works with.

#include <QSqlRecord>
#include <QString>

struct WorkshopRow {
    QString courseId; // as stored
    QString echelon;  // as stored
    QString course;   // name
    QString dateStart;
    QString dateEnd;
    QString dateBet;
    QString timeStart;
    QString timeEnd;
    QString signType;
    QString signer;   // target group ("內部", "內外", "外部")
    bool bookin = false;

    static WorkshopRow fromRecord(const QSqlRecord& r);
    // Trimmed CourseId followed by the echelon as a two-digit number.
    QString key() const;
};
