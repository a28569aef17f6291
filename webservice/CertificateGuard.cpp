#include "webservice/CertificateGuard.h"

#include "Fun/Prompter.h"
#include "base/AppContext.h"
#include "base/AppState.h"
#include "webservice/AgencyClient.h"

using namespace Qt::StringLiterals;

namespace {
const QString NoWorkshop = u"尚未選定講習"_s;
const QString VerifyFirst = u"請先 【驗自然人憑證】"_s;
const QString VerifyAgain = u"憑證沒驗過或已逾時 請再 【驗自然人憑證】"_s;
} // namespace

bool CertificateGuard::check()
{
    QString error;
    if (m_client.RequestCertificateToken(&error))
        return true;
    m_ctx.prompter.message(error, Prompter::Kind::Error);
    return false;
}

bool CertificateGuard::pass(Operation op, const QString& courseId)
{
    const bool needsWorkshop =
        op == Operation::UploadSigns || op == Operation::Submission || op == Operation::DownloadSigns;
    if (needsWorkshop && courseId.trimmed().isEmpty()) {
        m_ctx.prompter.message(NoWorkshop, Prompter::Kind::Warning);
        return false;
    }
    // The roll-call upload only tells; every other operation starts a new check at once.
    const bool checkAgain = op != Operation::UploadRollCall;
    // While help texts are being edited the submission goes on without a certificate.
    const bool lenient = op == Operation::Submission && m_ctx.state.helpEditing;

    if (m_ctx.state.certificateToken.isEmpty() && !lenient) {
        m_ctx.prompter.message(VerifyFirst, Prompter::Kind::Warning);
        if (checkAgain)
            check();
        return false;
    }

    QString error;
    const std::optional<bool> verified = m_client.IsCertificateVerified(&error);
    if (!verified) {
        m_ctx.prompter.message(error, Prompter::Kind::Error);
        return false;
    }
    if (*verified || lenient)
        return true;
    // Only the import forgets the token; the others keep it until a new check replaces it.
    if (op == Operation::ImportWorkshops)
        m_ctx.state.certificateToken.clear();
    m_ctx.prompter.message(VerifyAgain, Prompter::Kind::Warning);
    if (checkAgain)
        check();
    return false;
}
