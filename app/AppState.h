#pragma once
// The process-wide values screens hand to each other. One instance, owned by the application
// and passed by reference; there is no other global mutable state.

#include <QDate>
#include <QString>
#include <QStringList>

struct AppState {
    // Workshop screen -> kiosk.
    QString currentWorkshopKey; // workshop key chosen on the workshop screen
    bool kioskStart = false;    // "開始簽到退" pressed

    // Kiosk.
    QString servedWorkshopKey; // workshop the kiosk serves
    QString selectedCourseCode;
    QString courseSignKey;     // INDEX_KEY under which signs are stored
    QString kindAvailability;  // six "0"/"1" for the sign kinds "0".."5"
    bool photoOn = false;
    bool ntpVerified = false;
    // Kiosk sign desk: how the served workshop was chosen and today's merged day.
    bool autoChosen = false;    // today's workshop was chosen automatically
    bool workshopReady = false; // a workshop is taken up; signs are accepted only then
    QString dayTimeString;      // merged time slots of today, six "HHMM" slots
    bool ntpReminder = true;    // remind about an unverified clock; reset at every activation

    // Pickers.
    QDate pickedDate;
    QString PeriodDateList;
    QString PeriodDayHeader;
    QString PickedCourseCode;
    QString PickedCourseSignKey;
    QString PickedCourseDate;

    // Help.
    bool helpEditing = false;
    QString helpId;

    // Web service.
    QString certificateToken;
    QString lastUploadKind;
};
