#pragma once
// "刷卡紀錄下載彙整" of the workshop screen: fetches the signs and photos that the workshop's other
// PCs uploaded to the agency and merges them into PSIO and the photo folder. A sign already
// present (same IDNO, IOTYPE, IODATE, IOTIME and DOOR, in any workshop) is changed, not added
// again; a local photo is never replaced by a downloaded one. The workshop number, the package
// and every line of its sign file are checked before anything is written; a package or file
// that breaks a rule is refused whole.

#include "Fun/ZipExtract.h"
#include "webservice/ExchangePanel.h"

#include <QString>

struct AppContext;
class AgencyClient;

class SignDownload final
{
    Q_DISABLE_COPY_MOVE(SignDownload)
public:
    SignDownload(AppContext& ctx, AgencyClient& client) : m_ctx(ctx), m_client(client) {}

    ExchangePanel panel;

    struct Result {
        bool imported = false; // the sign file was read and written
        int count = 0;         // signs written
        int skipped = 0;       // lines with too few fields
        int photos = 0;        // photos copied
    };

    // The whole operation for the workshop number `courseId` (as shown): guard, download,
    // unpack, import. Every outcome is shown.
    Result run(const QString& courseId);

    // The import step: reads "<extraction folder>\<number>.csv" and merges it in one
    // transaction; shows the count messages (or "無資料匯入").
    Result importSignFile(const QString& workshopNumber);

    // Limits on the unpacked sign package.
    static ZipLimits DownloadLimits();

private:
    AppContext& m_ctx;
    AgencyClient& m_client;
};
