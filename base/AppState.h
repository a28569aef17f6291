#pragma once
// The process-wide values screens hand to each other. One instance, owned by the application
// and passed by reference; there is no other global mutable state.

#include <QDate>
#include <QList>
#include <QNetworkCookie>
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
    QString PickedDateText;   // the date picker's text: shown on entry, the chosen date on return
    QString PickerDateFormat; // format of PickedDateText; empty is "YYYY/MM/DD"
    QString PeriodDateList;
    QString PeriodDayHeader;
    QString PickedCourseCode;
    QString PickedCourseSignKey;
    QString PickedCourseDate;

    // Picker inputs the callers set before showing the period and course pickers.
    QString PeriodFrom;       // workshop's first day "YYYY/MM/DD"
    QString PeriodTo;         // workshop's last day
    QString PeriodDays;       // the workshop's period-day string
    QString PeriodMode;       // "PRT1" one day, "PRT2" a range, "PRT5" a range with a fixed start
    QString PeriodChosenFrom; // chosen first entry "yyymmdd(W)"; "abort" until confirmed
    QString PeriodChosenTo;
    QString ReportFirstDay;   // shown by the course picker
    QString ReportLastDay;

    // Help.
    bool helpEditing = false;
    QString helpId;

    // Web service.
    QString certificateToken; // set by the certificate check, never saved
    QList<QNetworkCookie> webCookies; // the service's cookies, kept within the run
    QString lastUploadKind;  // caption of the last upload flow ("點名紀錄上傳", ...), never reset
    QString uploadFile;      // the file the roll-call and sign-record uploads send

    // The roll-call upload's caption: the workshop screen stays as it was after that flow.
    static inline const QString RollCallUploadKind = QStringLiteral("點名紀錄上傳");
};
