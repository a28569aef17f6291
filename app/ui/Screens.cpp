#include "app/ui/Screens.h"

#include "admin/ui/TFm_Help.h"
#include "app/ui/StartWindow.h"
#include "workshop/ui/TFmSetup.h"

Screens::Screens(AppContext& context) : ctx(context)
{
    start = std::make_unique<StartWindow>(ctx);
    fmSetup = std::make_unique<TFmSetup>(ctx, *this);
    help = std::make_unique<TFm_Help>(ctx);
}

Screens::~Screens() = default;

QWidget* Screens::mainWindow() const
{
    return start.get();
}
