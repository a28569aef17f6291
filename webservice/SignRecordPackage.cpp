/*
 * Packs the current workshop's signs for upload. build checks the photo folder rule and the
 * workshop folders, then reads PSIO's columns and every sign of the course. It writes the sign
 * file into the upload work folder and zips that file with the photos found in the workshop's PIC
 * folder. The work folder is removed afterwards, and on success the zip's path is recorded as the
 * upload file. Each failure shows a message and returns a Result with ok false.
 */
#include "webservice/SignRecordPackage.h"

#include "Fun/Files.h"
#include "Fun/Prompter.h"
#include "Fun/SafePath.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/ZipWriter.h"
#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/TDM.h"
#include "kiosk/PhotoFiles.h"
#include "stores/SignStore.h"
#include "webservice/AuditFolders.h"
#include "webservice/SignFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

SignRecordPackage::Result SignRecordPackage::build(const QString& courseId)
{
    Result r;
    Prompter& prompter = m_ctx.prompter;
    // Without the by-course photo rule nothing is packed; a warning is shown instead.
    if (!AuditFolders::PhotosByCourse(m_ctx.settings)) {
        prompter.message(AuditFolders::WrongRuleMessage, Prompter::Kind::Warning);
        return r;
    }
    const QString key = m_ctx.state.currentWorkshopKey;
    const AuditFolders folders(m_ctx.settings, key);
    if (!folders.problem().isEmpty()) {
        prompter.message(folders.problem(), Prompter::Kind::Error);
        return r;
    }
    // Folders are deleted only inside the image folder.
    const auto removeFolder = [&folders](const QString& folder) { (void)DeleteFolderInside(folders.imageFolder(), folder); };
    const QString computerNo = m_ctx.settings.read(Keys::ComputerNo);

    const SignStore store(m_ctx);
    QStringList columns;
    QList<bool> whole;
    QList<QStringList> lines;
    QStringList photoNames;
    QString error;
    // columns runs first so the whole-number flags are known before any line is formatted; the
    // course number is matched as a prefix of INDEX_KEY.
    const bool read = store.columns(&columns, &whole, &error) && store.forEachSign(courseId.trimmed(), [&](const QSqlRecord& rec) {
        QStringList fields;
        fields.reserve(rec.count());
        // The computer number of this PC leads the line, in place of the stored DOOR.
        fields.append(computerNo);
        // Columns from 1 on go through FieldText; whole.value(i) reads false past the end of the
        // list.
        for (int i = 1; i < rec.count(); ++i)
            fields.append(SignFile::FieldText(rec.value(i), whole.value(i)));
        lines.append(fields);
        const auto text = [&](const char* column) { return rec.value(QString::fromLatin1(column)).toString().trimmed(); };
        // The name is built from the same parts that importSignFile uses, so the receiving PC
        // finds each photo under this name in PIC.
        photoNames.append(PhotoFileName({key, text("IDNO"), text("IODATE"), text("IOTIME"), text("IOTYPE"), text("IOWay")}));
    }, &error);
    if (!read) {
        prompter.message(error, Prompter::Kind::Error);
        return r;
    }

    // The working folder starts empty, whatever an earlier run left in it.
    const QString work = folders.uploadWorkFolder();
    removeFolder(AuditFolders::Join(work, u"PIC"_s));
    const QString csvPath = AuditFolders::Join(work, folders.courseNumber() + u".csv"_s);
    if (!ForceFolder(AuditFolders::Join(work, u"PIC"_s), &error)
        || !WriteFileAtomically(csvPath, SignFile::Text(columns, lines), &error)) {
        prompter.message(error, Prompter::Kind::Error);
        return r;
    }
    r.signs = int(lines.size());
    // The count is shown even when it is zero.
    prompter.message(u"匯出檔案"_s + AuditFolders::Join(work, folders.courseNumber()) + u".csv 資料筆數:"_s
                         + QString::number(r.signs),
                     Prompter::Kind::Information);
    if (r.signs == 0) {
        // With no signs, no zip is written and ok stays false.
        removeFolder(work);
        return r;
    }

    // The photos go into the package straight from the workshop's photo folder, under "PIC";
    // a name already packed (two signs of one photo) is packed once.
    QFile::remove(folders.uploadZip());
    // Photos are JPEG and hardly shrink: the fastest deflate level packs them about as small.
    ZipWriter zip(folders.uploadZip(), ZipWriter::FastestLevel);
    // The sign file sits at the zip's root as "<course number>.csv", and the photos go under
    // "PIC/".
    bool ok = zip.addFile(QFileInfo(csvPath).fileName(), csvPath);
    const QString pictures = AuditFolders::Join(folders.workshopFolder(), u"PIC"_s);
    const QSet<QString> present = FileNamesIn(pictures);
    QSet<QString> packed;
    for (const QString& name : std::as_const(photoNames)) {
        // After the first failed add, the rest are skipped; a sign whose photo is not on disk is
        // packed without it.
        if (!ok || packed.contains(name) || !present.contains(name))
            continue;
        packed.insert(name);
        ok = zip.addFile(u"PIC/"_s + name, AuditFolders::Join(pictures, name));
    }
    // commit runs only when every add succeeded.
    ok = ok && zip.commit(&error);
    // The work folder is removed whether or not the zip succeeded.
    removeFolder(work);
    if (!ok) {
        // The commit's error is preferred; the writer's own text covers a failed add.
        prompter.message(u"壓縮檔產生失敗："_s + (error.isEmpty() ? zip.errorText() : error), Prompter::Kind::Error);
        return r;
    }
    r.ok = true;
    r.photos = int(packed.size());
    r.zipPath = folders.uploadZip();
    // Only a written package becomes the upload file.
    m_ctx.state.uploadFile = r.zipPath;
    return r;
}
