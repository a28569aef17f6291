#include "app/ui/Screens.h"

#include "app/ui/StartWindow.h"

Screens::Screens(AppContext& context) : ctx(context)
{
    start = std::make_unique<StartWindow>(ctx);
}

Screens::~Screens() = default;

QWidget* Screens::mainWindow() const
{
    return start.get();
}
