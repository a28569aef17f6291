#include "app/ui/Screens.h"

#include "admin/ui/TFm_Help.h"
#include "app/ui/StartWindow.h"
#include "records/ui/TfmInitiative.h"
#include "records/ui/TfmPSIO_Booking.h"
#include "workshop/ui/TDialog_Date.h"
#include "workshop/ui/TFmSetup.h"
#include "workshop/ui/Tdialog_course.h"
#include "workshop/ui/Tdialog_dateProce.h"
#include "workshop/ui/Tfm_Course.h"

Screens::Screens(AppContext& context) : ctx(context)
{
    start = std::make_unique<StartWindow>(ctx);
    fmCourse = std::make_unique<Tfm_Course>(ctx, *this);
    fmSetup = std::make_unique<TFmSetup>(ctx, *this);
    help = std::make_unique<TFm_Help>(ctx);
    dialogCourse = std::make_unique<Tdialog_course>(ctx);
    dialogDate = std::make_unique<TDialog_Date>(ctx);
    fmPSIO_Booking = std::make_unique<TfmPSIO_Booking>(ctx, *this);
    fmInitiative = std::make_unique<TfmInitiative>(ctx, *this);
    dialogDateProce = std::make_unique<Tdialog_dateProce>(ctx);
}

Screens::~Screens() = default;

QWidget* Screens::mainWindow() const
{
    return start.get();
}
