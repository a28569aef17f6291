#pragma once
// Every long-lived screen, created once in a fixed order at start and freed at exit, and the
// wiring between them: a screen opens another through a hook set here (the kiosk opens the
// workshop screen, which opens the course screen, ...), never through this object. Screens
// created only when opened (report screen, administration menu, settings, conversion) are not
// kept here.

#include "kiosk/KioskDevices.h"
#include "reports/SignSheets.h"

#include <QWidget>
#include <memory>

struct AppContext;
class TFmTolvin;
class TFmSetup;
class TFm_Help;
class TDialog_Date;
class Tfm_Course;
class Tdialog_course;
class Tdialog_dateProce;
class TfmInitiative;
class TfmPSIO_Booking;
class AgencyClient;
class WorkshopListPanel;
class ExchangeProgressPanel;
class IdleReturn;

class Screens final
{
    Q_DISABLE_COPY_MOVE(Screens)
public:
    // `kioskDevices`: camera, sound, photo store and clock of the kiosk (none in tests).
    explicit Screens(AppContext& ctx, const KioskDevices& kioskDevices = {});
    ~Screens();

    AppContext& ctx;

    // The main window; closing it ends the program.
    QWidget* mainWindow() const;

    std::unique_ptr<TFmTolvin> fmTolvin; // the kiosk, main window
    std::unique_ptr<Tfm_Course> fmCourse;
    std::unique_ptr<TFmSetup> fmSetup;
    std::unique_ptr<TFm_Help> help; // shared help screen of every main screen
    std::unique_ptr<Tdialog_course> dialogCourse;
    std::unique_ptr<TDialog_Date> dialogDate;
    std::unique_ptr<TfmPSIO_Booking> fmPSIO_Booking;
    std::unique_ptr<TfmInitiative> fmInitiative;
    std::unique_ptr<Tdialog_dateProce> dialogDateProce;

    // The agency service's client (its operations are started from the workshop and course
    // screens) and the workshop list panel on the workshop screen (owned by that screen).
    std::unique_ptr<AgencyClient> agency;
    WorkshopListPanel* workshopList = nullptr;
    // The workshop screen's progress panel of the uploads and the download (owned by it).
    ExchangeProgressPanel* exchangePanel = nullptr;
    // Returns to the kiosk from administration screens left idle.
    IdleReturn* idleReturn = nullptr;
    // Shows the roll-call sheet before the upload writes it; the report screen's modal preview
    // when empty.
    SignSheets::ShowPreview auditPreview;

private:
    // The shared course picker, as the report screen's sheets use it.
    bool pickCourse(QString* pickedDateText, QString* courseCode);
    // The idle time before administration screens close; 0 (never) without a password.
    int adminIdleMs() const;
    void wireExchange();
};
