#pragma once
// The three upload flows of the workshop screen: "點名紀錄上傳" (the roll-call sheet as PDF),
// "刷卡紀錄上傳彙整" (the sign-record package) and "送件" (the submission: the workshop folder
// zipped after the report files and the time-stamp check are written). Each sets the last
// upload kind, runs its certificate guard and sends its file with the package upload.

#include "webservice/AuditReports.h"
#include "webservice/ExchangePanel.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

struct AppContext;
class AgencyClient;

class AuditUpload final
{
    Q_DISABLE_COPY_MOVE(AuditUpload)
public:
    AuditUpload(AppContext& ctx, AgencyClient& client) : m_ctx(ctx), m_client(client) {}

    // The workshop on the workshop screen; the current workshop key is set from it.
    struct Workshop {
        QString courseId;
        QString echelon;
        QString dateStart; // "YYYY/MM/DD"
    };

    ExchangePanel panel;
    // Creates the report screen for the current workshop key, activated.
    std::function<std::unique_ptr<AuditReports>()> makeReports;

    // Each returns true when its file was sent and the service answered.
    bool RollCallUpload(const Workshop& w);
    bool SignRecordUpload(const Workshop& w);
    bool Submission(const Workshop& w);

    // Submission steps of their own: the time-stamp check ("TimeLog") and the workshop-folder
    // zip ("查核資料壓縮").
    bool TimeLog(const Workshop& w);
    bool WorkshopFolderZip();

    // The file the package upload sends for the last upload kind.
    QString UploadFileForLastKind() const;

    static const QString RollCallKind;   // "點名紀錄上傳"
    static const QString SignRecordKind; // "刷卡紀錄上傳彙整"
    static const QString SubmissionKind; // "送件"

private:
    // Sets the last upload kind and the current workshop key, then runs the checks and the
    // certificate guard of the flow; false ends the flow.
    bool start(const QString& kind, const Workshop& w, bool needsPhotoFolder);
    bool upload();
    // The steps of a flow, each announced in the progress panel; the panel is hidden at the end,
    // whether the flow ran through or stopped at a failed step.
    using Step = QPair<QString, std::function<bool()>>;
    bool runSteps(const QList<Step>& steps);

    AppContext& m_ctx;
    AgencyClient& m_client;
};
