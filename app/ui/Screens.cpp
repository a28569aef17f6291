#include "app/ui/Screens.h"

#include "app/ui/StartWindow.h"
#include "records/ui/TfmInitiative.h"
#include "records/ui/TfmPSIO_Booking.h"

Screens::Screens(AppContext& context) : ctx(context)
{
    start = std::make_unique<StartWindow>(ctx);
    fmPSIO_Booking = std::make_unique<TfmPSIO_Booking>(ctx, *this);
    fmInitiative = std::make_unique<TfmInitiative>(ctx, *this);
}

Screens::~Screens() = default;

QWidget* Screens::mainWindow() const
{
    return start.get();
}
