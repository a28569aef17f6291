#pragma once
// The citizen-certificate check and the guard every service operation of the workshop screen
// runs first. Messages go to the operator through the prompter; a guard that fails ends the
// operation.

#include <QString>

struct AppContext;
class AgencyClient;

class CertificateGuard final
{
public:
    enum class Operation { ImportWorkshops, UploadSigns, Submission, UploadRollCall, DownloadSigns };

    CertificateGuard(AppContext& ctx, AgencyClient& client) : m_ctx(ctx), m_client(client) {}

    // Button "【驗自然人憑證】": asks the service for a certificate token and opens the
    // certificate page; a failure is reported. Returns whether the page was opened.
    bool check();

    // True when `op` may go on. `courseId` is the workshop number on the workshop screen (for the
    // operations that need a chosen workshop).
    bool pass(Operation op, const QString& courseId = QString());

private:
    AppContext& m_ctx;
    AgencyClient& m_client;
};
