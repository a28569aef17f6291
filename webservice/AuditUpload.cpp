/*
 * Runs the three upload flows to the agency: the roll-call sheet, the sign-record package and the
 * full submission. Each flow first passes start(), which checks the workshop, sets the current
 * workshop key, checks the course number and the photo rule, and asks CertificateGuard. Each then
 * makes its files and hands them to upload(). The last kind recorded in AppState decides which
 * file upload() sends: the submission zip, or the uploadFile kept in AppState. The multi-step
 * flows go through runSteps, which shows each caption on the panel and stops at the first step
 * that fails.
 */
#include "webservice/AuditUpload.h"

#include "Fun/Files.h"
#include "Fun/Prompter.h"
#include "Fun/ZipWriter.h"
#include "base/AppContext.h"
#include "base/AppState.h"
#include "base/TDM.h"
#include "webservice/AgencyClient.h"
#include "webservice/AuditFolders.h"
#include "webservice/CertificateGuard.h"
#include "webservice/SignRecordPackage.h"
#include "webservice/TimeStampCheck.h"
#include "workshop/WorkshopRules.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// Shares AppState's roll-call kind, so the state and this flow compare the same string.
const QString AuditUpload::RollCallKind = AppState::RollCallUploadKind;
const QString AuditUpload::SignRecordKind = u"刷卡紀錄上傳彙整"_s;
const QString AuditUpload::SubmissionKind = u"送件"_s;

namespace {
const QString NoWorkshop = u"尚未選定講習"_s;
const QString Uploading = u"資料上傳中..."_s;
} // namespace

bool AuditUpload::start(const QString& kind, const Workshop& w, bool needsPhotoFolder)
{
    // Recorded before any check, so even a refused flow leaves its kind for UploadFileForLastKind.
    m_ctx.state.lastUploadKind = kind;
    if (w.courseId.trimmed().isEmpty() || w.echelon.trimmed().isEmpty()) {
        m_ctx.prompter.message(NoWorkshop, Prompter::Kind::Warning);
        return false;
    }
    m_ctx.state.currentWorkshopKey = WorkshopRules::workshopKey(w.courseId, w.echelon);
    // The number names the folders and packages of the flow.
    const QString problem = AuditFolders(m_ctx.settings, m_ctx.state.currentWorkshopKey).problem();
    if (!problem.isEmpty()) {
        m_ctx.prompter.message(problem, Prompter::Kind::Error);
        return false;
    }
    // The packages take the photos from the workshop folder; under another rule they are not there.
    if (needsPhotoFolder && !AuditFolders::PhotosByCourse(m_ctx.settings)) {
        m_ctx.prompter.message(AuditFolders::WrongRuleMessage, Prompter::Kind::Warning);
        return false;
    }
    using Op = CertificateGuard::Operation;
    // Any kind other than the roll-call and sign-record kinds is checked as a submission.
    const Op op = kind == RollCallKind ? Op::UploadRollCall : kind == SignRecordKind ? Op::UploadSigns : Op::Submission;
    return CertificateGuard(m_ctx, m_client).pass(op, w.courseId);
}

QString AuditUpload::UploadFileForLastKind() const
{
    if (m_ctx.state.lastUploadKind == SubmissionKind)
        return AuditFolders(m_ctx.settings, m_ctx.state.currentWorkshopKey).submissionZip();
    return m_ctx.state.uploadFile;
}

bool AuditUpload::upload()
{
    const QString number = AuditFolders(m_ctx.settings, m_ctx.state.currentWorkshopKey).courseNumber();
    const AgencyClient::PackageResult result = m_client.UploadPackage(number, UploadFileForLastKind());
    // Only a non-empty server text counts as success: EmptyBody is shown as information, but the
    // flow still returns false.
    return AgencyClient::ReportPackageUpload(m_ctx.prompter, result)
           && result.outcome == AgencyClient::PackageResult::Outcome::Text;
}

bool AuditUpload::RollCallUpload(const Workshop& w)
{
    // Without a chosen workshop there is no sheet of its own to send (only an older file).
    if (!start(RollCallKind, w, false) || !makeReports)
        return false;
    {
        // Kept in its own scope so the report screen is destroyed before the upload begins.
        const std::unique_ptr<AuditReports> reports = makeReports();
        const QString sheet = reports->RollCallSheet();
        if (sheet.isEmpty())
            return false;
        m_ctx.state.uploadFile = sheet;
    }
    return upload();
}

bool AuditUpload::runSteps(const QList<Step>& steps)
{
    bool ok = true;
    for (const auto& [caption, run] : steps) {
        panel.step(caption);
        // ok keeps the last step's result and stays true when there are no steps. The panel is
        // closed on every path out of the loop.
        ok = run();
        if (!ok)
            break;
    }
    panel.close();
    return ok;
}

bool AuditUpload::SignRecordUpload(const Workshop& w)
{
    if (!start(SignRecordKind, w, true))
        return false;
    return runSteps({
        {u"產出簽到退紀錄"_s, [&] { return SignRecordPackage(m_ctx).build(w.courseId).ok; }},
        {Uploading, [&] { return upload(); }},
    });
}

bool AuditUpload::Submission(const Workshop& w)
{
    if (!start(SubmissionKind, w, true) || !makeReports)
        return false;
    std::unique_ptr<AuditReports> reports = makeReports();
    return runSteps({
        {u"產出簽到退紀錄"_s, [&] { return reports->SignCsv(); }},
        {u"產出課程明細紀錄"_s, [&] { return reports->CourseCsv(); }},
        {u"產出各課程核可時數"_s, [&] { return reports->HoursPerCourse(); }},
        {u"產出各學員核可時數"_s, [&] { return reports->PermitHours(); }},
        {u"時間戳記檢核"_s, [&] { return TimeLog(w); }},
        // The report screen is done with before the folder is packed.
        {u"資料壓縮中..."_s, [&] { reports.reset(); return WorkshopFolderZip(); }},
        {Uploading, [&] { return upload(); }},
    });
}

bool AuditUpload::TimeLog(const Workshop& w)
{
    const AuditFolders folders(m_ctx.settings, m_ctx.state.currentWorkshopKey);
    QString error;
    // The check fails when the folder cannot be made or TimeStampCheck::Run returns a negative
    // value; in either case error holds the text that is shown.
    if (!ForceFolder(folders.workshopFolder(), &error)
        || TimeStampCheck::Run(m_ctx.dm.Con1(), w.dateStart, folders.workshopFolder(), folders.courseNumber(), &error)
               < 0) {
        m_ctx.prompter.message(error, Prompter::Kind::Error);
        return false;
    }
    return true;
}

bool AuditUpload::WorkshopFolderZip()
{
    const AuditFolders folders(m_ctx.settings, m_ctx.state.currentWorkshopKey);
    QString error;
    if (!ForceFolder(folders.submissionFolder(), &error)) {
        m_ctx.prompter.message(error, Prompter::Kind::Error);
        return false;
    }
    QFile::remove(folders.submissionZip());
    // A package that could not be made is reported; nothing older is sent in its place.
    // Mostly JPEG photos, which hardly shrink: the fastest deflate level.
    if (!ZipFolder(folders.workshopFolder(), folders.submissionZip(), &error, ZipWriter::FastestLevel)) {
        m_ctx.prompter.message(u"壓縮檔產生失敗："_s + error, Prompter::Kind::Error);
        return false;
    }
    return true;
}
