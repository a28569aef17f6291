/*
 * The report dialog of the current workshop, with each button forwarded to ReportCommands, which
 * does the work. Every command first makes sure FormActivate has run; showing the screen also runs
 * it. Each command then passes in callbacks from progress() that drive the progress panel, and
 * puts the written file's path in the status line. The preview and course-picker callbacks are
 * public members handed to the commands on each call, so callers can replace them. Window geometry
 * is restored on the first activation and saved each time the dialog ends.
 */
#include "reports/ui/TFmReport.h"

#include "Fun/Files.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/ui/FormGeometry.h"
#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "base/AppState.h"
#include "base/Constants.h"
#include "base/VersionCaption.h"
#include "reports/PreparedSheet.h"
#include "reports/ui/SheetPreview.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The context is held by reference, so it must outlive the screen. The commands are built from its
// database, settings, prompter and program folder.
TFmReport::TFmReport(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_commands(ctx.dm, ctx.settings, ctx.prompter, ctx.paths.programFolder())
{
    setObjectName(u"FmReport"_s);
    setWindowTitle(u"送署查核資料"_s);
    // Default preview: exec blocks until the preview is closed, so the sheet reference stays valid
    // for the whole preview.
    showPreview = [this](const PreparedSheet& sheet) {
        SheetPreview preview(sheet, this);
        preview.exec();
    };

    auto* layout = new QVBoxLayout(this);
    // The "ZZ" placeholders are replaced by the labels set in FormActivate.
    m_subject = new QLabel(u"科目：ZZ"_s, this);
    m_subject->setObjectName(u"lblSubject"_s);
    m_date = new QLabel(u"日期：ZZ"_s, this);
    m_date->setObjectName(u"lblDate"_s);
    QFont big = m_subject->font();
    // Enlarges both headline labels by 30%; for example, 9 pt becomes 11.7 pt.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    m_subject->setFont(big);
    m_date->setFont(big);
    layout->addWidget(m_subject);
    layout->addWidget(m_date);

    // Adds each button to the layout below the headline labels, in call order.
    const auto button = [&](const QString& name, const QString& caption, auto slot) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setMinimumHeight(40);
        connect(b, &QPushButton::clicked, this, slot);
        layout->addWidget(b);
        return b;
    };
    button(u"btnPhotoSheet"_s, u"講習課程簽到單(照片)"_s, [this] { PhotoSheet(); });
    button(u"btnSimpleSheet"_s, u"講習課程簽到單(簡式)"_s, [this] { SimpleSheet(); });
    button(u"btnRollCallSheet"_s, u"講習課程簽到單(點名)"_s, [this] { RollCallSheet(); });
    // Kept so FormActivate can show or hide it from helpEditing.
    m_hoursPerCourse = button(u"btnHoursPerCourse"_s, u"學員各課程核定時數明細"_s, [this] { HoursPerCourse(); });
    m_permitHours = button(u"btnPermitHours"_s, u"學員講習核定時數清單"_s, [this] { PermitHours(); });
    // Run by the submission flow only.
    button(u"btnSignCsv"_s, u"講習期間所有刷卡記錄"_s, [this] { SignCsv(); })->setVisible(false);
    button(u"btnCourseCsv"_s, u"講習期間所有課程記錄"_s, [this] { CourseCsv(); })->setVisible(false);

    m_status = new QLabel(this);
    m_status->setObjectName(u"lblStatus"_s);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);
    layout->addStretch();

    // Hidden until a command's progress start callback shows it, and hidden again by finish.
    m_panel = new QFrame(this);
    m_panel->setObjectName(u"PanelProgress"_s);
    m_panel->setFrameShape(QFrame::StyledPanel);
    auto* panelLayout = new QHBoxLayout(m_panel);
    auto* busy = new QLabel(u" 資料處理中  "_s, m_panel);
    busy->setObjectName(u"lblBusy"_s);
    m_bar = new QProgressBar(m_panel);
    m_bar->setObjectName(u"ProgressBar1"_s);
    panelLayout->addWidget(busy);
    panelLayout->addWidget(m_bar, 1);
    m_panel->setVisible(false);
    layout->addWidget(m_panel);

    auto* close = new QPushButton(u"結束"_s, this);
    close->setObjectName(u"btnClose"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close);
}

TFmReport::~TFmReport() = default;

void TFmReport::FormActivate()
{
    setWindowTitle(u"送署查核資料 版本："_s + u"客製版"_s + VersionCaption());
    // Must come before the reads below: inputs and labels come from the workshop this call loads.
    m_commands.activate(m_ctx.state.currentWorkshopKey);
    const ReportInputs& in = m_commands.inputs();
    m_subject->setText(m_commands.subjectLabel());
    m_date->setText(m_commands.dateLabel());
    // The course picker shows the workshop's days.
    m_ctx.state.ReportFirstDay = in.dateStart;
    m_ctx.state.ReportLastDay = in.dateEnd;
    // Restored only once, so a later activation (one on every show) does not undo a resize the
    // user made.
    if (!m_geometryRestored) {
        RestoreFormGeometry(m_ctx.settings, this, FormGeometry::FmReport);
        m_geometryRestored = true;
    }
    m_hoursPerCourse->setVisible(m_ctx.state.helpEditing);
    m_permitHours->setVisible(m_ctx.state.helpEditing);
}

// The callbacks capture this, so the returned progress must not outlive the screen. The timer is
// shared so start and step use one clock that lives as long as any copy.
ReportProgress TFmReport::progress()
{
    // The bar repaints between steps; the screen's thread does the work.
    auto clock = std::make_shared<QElapsedTimer>();
    ReportProgress p;
    p.start = [this, clock](int maximum) {
        m_panel->setVisible(true);
        // qMax keeps the range non-empty. A maximum of 0 gives range 0–1 with value qMin(1, 0) =
        // 0; a maximum of 10 starts the bar at 1.
        m_bar->setRange(0, qMax(1, maximum));
        m_bar->setValue(qMin(1, maximum));
        m_panel->repaint();
        clock->start();
        // Lets the panel repaint while excluding user input, so clicks are not acted on in the
        // middle of a command.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    p.step = [this, clock](int position) {
        m_bar->setValue(qMin(position, m_bar->maximum()));
        // Throttles event processing to at most once every 50 ms: 1000 steps taking 200 ms yield
        // about four passes. Without a start call, the timer is invalid and the first step
        // restarts it.
        if (clock->isValid() && clock->elapsed() < 50)
            return;
        clock->restart();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    p.finish = [this] { m_panel->setVisible(false); };
    return p;
}

// Shared by the three sheet commands; each activates on demand, like the other commands.
SheetOutcome TFmReport::sheet(SignSheet::Kind kind)
{
    if (!m_commands.activated())
        FormActivate();
    const SheetOutcome r = m_commands.sheet(kind, pickCourse, showPreview, progress());
    // A picker left without a choice wrote nothing: the line must not name an earlier file.
    showWritten(r.ok, r.pdfPath);
    return r;
}

SheetOutcome TFmReport::PhotoSheet()
{
    return sheet(SignSheet::Kind::Photo);
}

SheetOutcome TFmReport::SimpleSheet()
{
    return sheet(SignSheet::Kind::Simple);
}

SheetOutcome TFmReport::RollCallSheet()
{
    return sheet(SignSheet::Kind::RollCall);
}

ApprovedHoursResult TFmReport::HoursPerCourse()
{
    if (!m_commands.activated())
        FormActivate();
    const ApprovedHoursResult r = m_commands.hoursPerCourse(progress());
    showWritten(r.ok, r.fileName);
    return r;
}

ApprovedHoursResult TFmReport::PermitHours()
{
    if (!m_commands.activated())
        FormActivate();
    const ApprovedHoursResult r = m_commands.permitHours(progress());
    showWritten(r.ok, r.fileName);
    return r;
}

ExportResult TFmReport::SignCsv()
{
    if (!m_commands.activated())
        FormActivate();
    // An export that succeeded may still have written nothing: a course export without rows. The
    // status line must then stay empty instead of naming that file.
    const ExportResult r = m_commands.signCsv(progress());
    showWritten(r.ok && r.written, r.fileName);
    return r;
}

ExportResult TFmReport::CourseCsv()
{
    if (!m_commands.activated())
        FormActivate();
    const ExportResult r = m_commands.courseCsv(progress());
    showWritten(r.ok && r.written, r.fileName);
    return r;
}

void TFmReport::showWritten(bool ok, const QString& file)
{
    // A quiet line instead of a question: the files are picked up by the submission later.
    m_status->setText(ok && !file.isEmpty() ? u"已寫入 "_s + QDir::toNativeSeparators(file) : QString());
}

void TFmReport::Run(AppContext& ctx, SignSheets::PickCourse pick, QWidget* parent)
{
    // The screen lives on the stack and is freed when exec returns. The picker is set before exec
    // so every command run from the buttons gets it.
    TFmReport screen(ctx, parent);
    screen.pickCourse = std::move(pick);
    screen.exec();
}

void TFmReport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs after the base handling on every show, so the labels follow the current workshop key.
    FormActivate();
}

void TFmReport::done(int result)
{
    // done is reached by accept, reject and closing alike, so geometry is saved on every way out.
    SaveFormGeometry(m_ctx.settings, this);
    QDialog::done(result);
}
