#include "app/ui/Screens.h"

#include "admin/ui/TFm_Help.h"
#include "app/ui/StartWindow.h"
#include "records/ui/TfmInitiative.h"
#include "records/ui/TfmPSIO_Booking.h"

Screens::Screens(AppContext& context) : ctx(context)
{
    start = std::make_unique<StartWindow>(ctx);
    help = std::make_unique<TFm_Help>(ctx);
    fmPSIO_Booking = std::make_unique<TfmPSIO_Booking>(ctx, *this);
    fmInitiative = std::make_unique<TfmInitiative>(ctx, *this);
}

Screens::~Screens() = default;

QWidget* Screens::mainWindow() const
{
    return start.get();
}
