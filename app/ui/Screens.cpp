#include "app/ui/Screens.h"

#include "admin/AdminPassword.h"
#include "admin/ui/TFmSysManager.h"
#include "admin/ui/TPasswordDlg.h"
#include "base/AppContext.h"
#include "base/AppState.h"
#include "app/ui/IdleReturn.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "admin/ui/TFm_Help.h"
#include "admin/ui/TfrmCopyTable.h"
#include "kiosk/KioskDesk.h"
#include "kiosk/KioskTexts.h"
#include "kiosk/ui/TFmTolvin.h"
#include "records/ui/TfmInitiative.h"
#include "records/ui/TfmPSIO_Booking.h"
#include "reports/ui/TFmReport.h"
#include "workshop/ui/TDialog_Date.h"
#include "workshop/ui/TFmSetup.h"
#include "workshop/ui/Tdialog_course.h"
#include "workshop/ui/Tdialog_dateProce.h"
#include "workshop/ui/Tfm_Course.h"
#include "webservice/AgencyClient.h"
#include "webservice/CertificateGuard.h"
#include "webservice/CourseUpload.h"
#include "webservice/AuditUpload.h"
#include "webservice/SignDownload.h"
#include "webservice/ui/ExchangeProgressPanel.h"
#include "app/ui/ReportScreenReports.h"
#include "webservice/ui/WorkshopListPanel.h"
#include "workshop/WorkshopRules.h"

#include <QLabel>

using namespace Qt::StringLiterals;

Screens::Screens(AppContext& context, const KioskDevices& kioskDevices) : ctx(context)
{
    fmTolvin = std::make_unique<TFmTolvin>(ctx, kioskDevices);
    fmCourse = std::make_unique<Tfm_Course>(ctx);
    fmSetup = std::make_unique<TFmSetup>(ctx);
    help = std::make_unique<TFm_Help>(ctx);
    dialogCourse = std::make_unique<Tdialog_course>(ctx);
    dialogDate = std::make_unique<TDialog_Date>(ctx);
    fmPSIO_Booking = std::make_unique<TfmPSIO_Booking>(ctx);
    fmInitiative = std::make_unique<TfmInitiative>(ctx);
    dialogDateProce = std::make_unique<Tdialog_dateProce>(ctx);

    // The screens open each other and the shared help screen and date picker through hooks.
    const SharedScreenHooks shared{
        [this](const QString& item, const QString& page) { help->openFor(item, page); },
        [this](QWidget* near, QString& text, const QString& formatName) {
            dialogDate->placeBeside(near);
            return dialogDate->execForText(text, formatName);
        }};
    for (SharedScreenHooks* hooks : {&fmSetup->shared, &fmCourse->shared, &fmInitiative->shared, &fmPSIO_Booking->shared})
        *hooks = shared;
    fmSetup->onOpenCourses = [this](const QString& key) { fmCourse->openFor(key); };
    fmSetup->onOpenRoster = [this](const QString& key) { fmInitiative->openFor(key); };
    fmSetup->onOpenSigns = [this](const QString& key) { fmPSIO_Booking->openFor(key); };

    TFmTolvin* kiosk = fmTolvin.get();
    // The workshop screen names the noon and evening kinds as the kiosk does.
    fmSetup->setSignKindCaptions({VioTypec(u"2"_s), VioTypec(u"3"_s), VioTypec(u"4"_s), VioTypec(u"5"_s)});
    kiosk->onOpenSetup = [this] { fmSetup->runModal(); };
    // The report screen lives for one use; its sheets ask for the class period with the
    // shared course picker.
    fmSetup->onOpenReport = [this] {
        TFmReport::Run(ctx, [this](QString* pickedDateText, QString* courseCode) {
            return pickCourse(pickedDateText, courseCode);
        }, fmSetup.get());
    };
    fmSetup->onOpenSystemManager = [this] { RunSystemManager(ctx, fmSetup.get(), false); };
    kiosk->onOpenRoster = [this] { fmInitiative->openFor(ctx.state.servedWorkshopKey); };
    // At the kiosk anyone may read the help; saving a text takes the password.
    kiosk->onOpenHelp = [this, kiosk] {
        help->onAskPassword = kiosk->onAskPassword;
        help->openFor(u"簽到首頁"_s, u"簽到首頁"_s);
        help->onAskPassword = {};
    };
    kiosk->onShowConversion = [this, kiosk] {
        TfrmCopyTable conversion(ctx, kiosk);
        conversion.exec();
    };
    kiosk->onOpenSystemManager = [this, kiosk](bool askPassword) {
        RunSystemManager(ctx, kiosk, askPassword);
        idleReturn->setIdleMs(adminIdleMs());
    };
    // Deleting a sign from the kiosk's list is administration: the same password first.
    kiosk->onAskPassword = [this, kiosk] {
        if (!AdminPassword::isSet(ctx.settings))
            return true;
        TPasswordDlg dialog(ctx, kiosk);
        return dialog.ask() == AdminPassword::Result::Accepted;
    };
    // Administration screens left open at the kiosk go back to it after the idle time, while a
    // password locks the kiosk.
    idleReturn = new IdleReturn(kiosk, adminIdleMs(), kiosk);
    // A sign-in typed in on the roster adds one to the kiosk's sign-in counter. It is stored
    // under the workshop key, which a recount of the chosen course's signs would not see.
    fmInitiative->onSignAdded = [kiosk] {
        kiosk->desk().signInAddedElsewhere();
        kiosk->FormRefresh();
    };

    agency = std::make_unique<AgencyClient>(ctx);
    workshopList = new WorkshopListPanel(ctx, *agency, fmSetup.get());
    fmSetup->onImportWorkshops = [this](QWidget* tabs) { workshopList->open(tabs); };
    workshopList->onImported = [this] { fmSetup->FormActivate(); };
    fmSetup->onCheckCertificate = [this] { CertificateGuard(ctx, *agency).check(); };
    fmCourse->onUploadCourses = [this] {
        const std::optional<WorkshopRecord> rec = fmSetup->currentRecord();
        CourseUpload upload(ctx, *agency);
        upload.run(rec ? rec->courseId : QString(), rec ? rec->echelon : QString());
    };
    wireExchange();
}

int Screens::adminIdleMs() const
{
    if (!AdminPassword::isSet(ctx.settings))
        return 0;
    return qMax(1, ctx.settings.readInt(Keys::AdminIdleMinutes)) * 60 * 1000;
}

bool Screens::pickCourse(QString* pickedDateText, QString* courseCode)
{
    if (!dialogCourse->pick())
        return false;
    *pickedDateText = ctx.state.PickedCourseDate;
    *courseCode = ctx.state.PickedCourseCode;
    return true;
}

void Screens::wireExchange()
{
    exchangePanel = new ExchangeProgressPanel(fmSetup.get(), fmSetup->findChild<QLabel*>(u"lblCourseId"_s));
    agency->uploadProgress = exchangePanel->uploadProgress();
    agency->cancel = exchangePanel->canceller();
    const auto onScreen = [this] {
        const std::optional<WorkshopRecord> rec = fmSetup->currentRecord();
        return rec ? AuditUpload::Workshop{rec->courseId, rec->echelon, rec->dateStart} : AuditUpload::Workshop{};
    };
    // Each flow runs in one go; the report screen it needs lives only as long as the flow.
    const auto runUpload = [this, onScreen](bool (AuditUpload::*flow)(const AuditUpload::Workshop&)) {
        AuditUpload upload(ctx, *agency);
        upload.panel = exchangePanel->hooks();
        upload.makeReports = [this] {
            return std::make_unique<ReportScreenReports>(
                ctx, fmSetup.get(), [this](QString* date, QString* code) { return pickCourse(date, code); },
                auditPreview);
        };
        (upload.*flow)(onScreen());
    };
    fmSetup->onUploadRollCall = [runUpload] { runUpload(&AuditUpload::RollCallUpload); };
    fmSetup->onUploadSigns = [runUpload] { runUpload(&AuditUpload::SignRecordUpload); };
    fmSetup->onSubmit = [runUpload] { runUpload(&AuditUpload::Submission); };
    fmSetup->onDownloadSigns = [this, onScreen] {
        const AuditUpload::Workshop w = onScreen();
        // Photo names of the downloaded signs use the workshop key on screen.
        if (!w.courseId.trimmed().isEmpty())
            ctx.state.currentWorkshopKey = WorkshopRules::workshopKey(w.courseId, w.echelon);
        SignDownload download(ctx, *agency);
        download.panel = exchangePanel->hooks();
        download.run(w.courseId);
    };
}

Screens::~Screens() = default;

QWidget* Screens::mainWindow() const
{
    return fmTolvin.get();
}
