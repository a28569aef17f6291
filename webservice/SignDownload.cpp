/*
 * Downloads a workshop's sign package from the agency and merges it into the local signs and
 * photos. run trims the number, lets the certificate guard decide, and validates the number. It
 * then downloads the zip into the download folder, unpacks it into a folder named by the number
 * and hands over to importSignFile; each failure shows a message and returns an empty Result.
 * importSignFile reads the extracted sign file, checks every line, merges all signs through
 * SignStore and only then copies the package's photos that this PC lacks. The panel shows each
 * step and is closed on each exit after its first step.
 */
#include "webservice/SignDownload.h"

#include "Fun/Files.h"
#include "Fun/Identifiers.h"
#include "Fun/SafePath.h"
#include "Fun/Prompter.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/TextToInt.h"
#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/TDM.h"
#include "kiosk/PhotoFiles.h"
#include "stores/SignStore.h"
#include "webservice/AgencyClient.h"
#include "webservice/AuditFolders.h"
#include "webservice/CertificateGuard.h"
#include "webservice/SignFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

using namespace Qt::StringLiterals;

SignDownload::Result SignDownload::run(const QString& courseId)
{
    // The trimmed number is used for the guard, the checks and every file name below.
    const QString number = courseId.trimmed();
    CertificateGuard guard(m_ctx, m_client);
    // A refused guard ends the run before the panel shows any step, with an empty Result.
    if (!guard.pass(CertificateGuard::Operation::DownloadSigns, number))
        return {};
    // The number names the downloaded file and the extraction folder.
    const QString problem = WorkshopNumberProblem(number, m_ctx.settings.readInt(Keys::CourseIdLength));
    if (!problem.isEmpty()) {
        m_ctx.prompter.message(problem, Prompter::Kind::Error);
        return {};
    }

    const AuditFolders folders(m_ctx.settings, m_ctx.state.currentWorkshopKey);
    panel.step(QString());
    QString error;
    QString zipPath;
    // The zip goes to "<download folder>/<number>.zip", e.g. "1234.zip" for number "1234"; either
    // step fails with its reason in `error`.
    if (!ForceFolder(folders.downloadFolder(), &error)
        || !PathInside(folders.downloadFolder(), number + u".zip"_s, &zipPath, &error)) {
        panel.close();
        m_ctx.prompter.message(error, Prompter::Kind::Error);
        return {};
    }

    // A zip left by an earlier run is removed before the download writes to the same path.
    QFile::remove(zipPath);
    panel.step(u"刷卡紀錄下載"_s);
    if (!m_client.DownloadSignPackage(number, zipPath, &error)) {
        panel.close();
        m_ctx.prompter.message(error, Prompter::Kind::Error);
        return {};
    }

    panel.step(u"解壓下載檔案"_s);
    // The extraction folder is replaced as a whole: a package that cannot be unpacked leaves no
    // earlier sign file behind to be imported as if it were new.
    const ZipExtractResult unpacked = ExtractZip(zipPath, folders.downloadFolder(), number, DownloadLimits());
    // refused() picks the message for a package whose content was judged unsafe; any other failure
    // asks the user to try again later.
    if (!unpacked.ok()) {
        panel.close();
        m_ctx.prompter.message((unpacked.refused() ? u"下載的檔案內容不安全，未匯入任何資料："_s
                                                   : u"下載的刷卡紀錄無法解壓縮，未匯入任何資料；請稍後再試，或洽主辦機關確認："_s)
                                   + unpacked.error,
                               Prompter::Kind::Error);
        return {};
    }

    panel.step(u"匯入檔案"_s);
    const Result r = importSignFile(number);
    panel.close();
    return r;
}

ZipLimits SignDownload::DownloadLimits()
{
    // Photos of some kilobytes and one sign file; far above any real workshop.
    ZipLimits limits;
    // 256 << 20 is 256 MiB per entry and 4 << 30 is 4 GiB in all; the qint64 cast keeps 4 << 30
    // from overflowing a 32-bit int.
    limits.maxEntryBytes = qint64(256) << 20;
    limits.maxTotalBytes = qint64(4) << 30;
    return limits;
}

SignDownload::Result SignDownload::importSignFile(const QString& workshopNumber)
{
    Result r;
    const AuditFolders folders(m_ctx.settings, m_ctx.state.currentWorkshopKey);
    QString extraction, csvPath, error;
    // The file is "<download folder>/<number>/<number>.csv", the layout that ExtractZip produced
    // in run.
    if (!PathInside(folders.downloadFolder(), workshopNumber, &extraction, &error)
        || !PathInside(extraction, workshopNumber + u".csv"_s, &csvPath, &error)) {
        m_ctx.prompter.message(error, Prompter::Kind::Error);
        return r;
    }
    QFile file(csvPath);
    // A missing or unreadable file is reported as no data, and imported stays false.
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        m_ctx.prompter.message(u"無資料匯入"_s, Prompter::Kind::Information);
        return r;
    }

    QList<DownloadedSign> signs;
    QString problem;
    for (const QStringList& f : SignFile::Read(file.readAll())) {
        // Lines with fewer than 13 fields are counted as skipped and are never checked or stored;
        // extra fields are ignored, as are positions 9 and 11.
        if (f.size() < SignFile::FieldCount) {
            ++r.skipped;
            continue;
        }
        DownloadedSign s;
        // Position 0 holds the uploading PC's computer number, which the sign file carries in
        // place of DOOR.
        s.door = f.at(0);
        s.idno = f.at(1);
        s.ioDate = f.at(2);
        s.ioTime = f.at(3);
        s.ioType = f.at(4);
        s.ioWay = f.at(5);
        s.net = f.at(6);
        s.web = f.at(7);
        s.indexKey = f.at(8);
        s.rid2 = TextToInt(f.at(10), &m_ctx.prompter);
        s.ntp = f.at(12);
        // The computer number, the key and the photo name all come from outside: a line that
        // breaks their rules refuses the whole file.
        if (problem.isEmpty())
            problem = ComputerNumberProblem(s.door);
        // Only the first problem is kept, but later lines are still read; the file is judged after
        // the loop.
        if (problem.isEmpty())
            problem = CourseSignKeyProblem(s.indexKey, workshopNumber);
        if (problem.isEmpty())
            problem = FileNameProblem(PhotoFileName({m_ctx.state.currentWorkshopKey, s.idno, s.ioDate, s.ioTime, s.ioType, s.ioWay}));
        signs.append(s);
    }
    // One bad line refuses the file before SignStore is touched, so nothing is written.
    if (!problem.isEmpty()) {
        m_ctx.prompter.message(u"刷卡紀錄檔內容不正確，未匯入任何資料："_s + problem, Prompter::Kind::Error);
        return r;
    }

    const SignStore store(m_ctx);
    if (!store.merge(signs, &error)) {
        m_ctx.prompter.message(u"刷卡紀錄匯入失敗，資料未變更："_s + error, Prompter::Kind::Error);
        return r;
    }
    r.imported = true;
    // count covers every line with enough fields, not only signs that were new.
    r.count = int(signs.size());

    // Photos only after the signs are stored, and never over a photo this PC already holds. Each
    // folder is listed once instead of asking for every photo of a large file.
    const QString pictures = AuditFolders::Join(extraction, u"PIC"_s);
    const QSet<QString> downloaded = FileNamesIn(pictures);
    // The settings are read once for the whole file, not once per sign.
    const QString root = PhotoRoot(m_ctx.settings);
    const QString rule = m_ctx.settings.read(Keys::PhotoFolderRule);
    const int numberLength = m_ctx.settings.readInt(Keys::CourseIdLength);
    // For each target folder, the file names already there: listed when the first sign needs that
    // folder, then updated as photos are copied.
    QHash<QString, QSet<QString>> localFolders;
    for (const DownloadedSign& s : std::as_const(signs)) {
        const SignPhotoInfo info{m_ctx.state.currentWorkshopKey, s.idno, s.ioDate, s.ioTime, s.ioType, s.ioWay};
        const QString name = PhotoFileName(info);
        // Signs without a photo in the package are skipped.
        if (!downloaded.contains(name))
            continue;
        const QString path =
            PhotoFilePath(root, PhotoSubFolder(rule, info.workshopKey, numberLength, info.ioDate), info);
        // The folder keeps its trailing separator: a path ending in "/X/a.jpg" with name "a.jpg"
        // leaves ".../X/".
        const QString folder = path.chopped(name.size());
        auto local = localFolders.find(folder);
        if (local == localFolders.end())
            local = localFolders.insert(folder, FileNamesIn(folder));
        if (local->contains(name))
            continue;
        // A failed folder or copy is skipped silently and not counted; adding the name stops a
        // second sign with the same photo from copying it again.
        if (ForceFolder(folder) && QFile::copy(AuditFolders::Join(pictures, name), path)) {
            local->insert(name);
            ++r.photos;
        }
    }

    // The skipped count is shown only when lines were skipped; a zero count adds the no-data
    // message as well.
    QString text = u"總共 匯入筆數："_s + QString::number(r.count) + u" 筆"_s + u'\n';
    if (r.skipped > 0)
        text += u"欄位不足未匯入筆數："_s + QString::number(r.skipped) + u" 筆"_s;
    m_ctx.prompter.message(text, Prompter::Kind::Information);
    if (r.count == 0)
        m_ctx.prompter.message(u"無資料匯入"_s, Prompter::Kind::Information);
    return r;
}
