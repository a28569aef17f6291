#pragma once
// What the report commands work from: the workshop row and the settings, read once when the
// report screen is activated (the approved hours read them again at every run).

#include <QString>

class Prompter;
class Settings;
class TDM;

struct ReportInputs {
    QString workshopKey;   // trimmed CourseId + echelon
    QString courseId;      // trimmed CourseId: the workshop number, prefix of all its signs
    QString course;        // workshop name
    QString dateStart;     // "YYYY/MM/DD"
    QString dateEnd;
    QString timeStart;     // first five characters, "HH:MM"
    QString timeEnd;
    QString totHours;
    QString place;
    QString signType;      // sign-kind selection, "1"/"0" per kind "0".."5"
    QString cno2;
    QString cno4;
    QString courseContent;
    bool found = false;    // the workshop row exists

    QString commissionNo;  // "委託代訓編號"
    QString tolerance;     // late/early tolerance as "HHMM" (15 minutes: "0015")
    QString breakLimit;    // break limit as "HH:MM"
    int minutesPerHour = 45;
    int rollCallDeadline = 30; // minutes
    bool photoOn = false;      // "簽到拍照" as the kiosk reads it
};

// Reads the workshop row of `workshopKey` and the report settings: tolerance from the template's
// "遲到早退分鐘認定<X>", break limit from the template's "課間休息分鐘限制", minutes per hour from
// "每小時須上滿分鐘數<X>", roll-call deadline from "點名簽到期限(分)". A bad number is reported
// through `prompter` and counts as 0.
ReportInputs ReadReportInputs(const TDM& dm, const Settings& settings, const QString& workshopKey,
                              Prompter* prompter = nullptr);
