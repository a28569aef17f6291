#include "app/ui/Screens.h"

#include "admin/ui/TFmSysManager.h"
#include "admin/ui/TFm_Help.h"
#include "kiosk/ui/TFmTolvin.h"
#include "workshop/ui/TDialog_Date.h"
#include "workshop/ui/Tdialog_course.h"
#include "workshop/ui/Tdialog_dateProce.h"
#include "workshop/ui/Tfm_Course.h"

using namespace Qt::StringLiterals;

Screens::Screens(AppContext& context, const KioskDevices& kioskDevices) : ctx(context)
{
    fmTolvin = std::make_unique<TFmTolvin>(ctx, *this, kioskDevices);
    fmCourse = std::make_unique<Tfm_Course>(ctx, *this);
    help = std::make_unique<TFm_Help>(ctx);
    dialogCourse = std::make_unique<Tdialog_course>(ctx);
    dialogDate = std::make_unique<TDialog_Date>(ctx);
    dialogDateProce = std::make_unique<Tdialog_dateProce>(ctx);

    TFmTolvin* kiosk = fmTolvin.get();
    kiosk->onOpenHelp = [this] { help->openFor(u"簽到首頁"_s, u"FmTolvin"_s); };
    kiosk->onOpenSystemManager = [this, kiosk](bool askPassword) { RunSystemManager(ctx, kiosk, askPassword); };
}

Screens::~Screens() = default;

QWidget* Screens::mainWindow() const
{
    return fmTolvin.get();
}
