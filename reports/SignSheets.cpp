/*
 * Runs one sign-in sheet from the picker to the written PDF and assembles its inputs. run
 * evaluates the picked class period and reads the roster merged with the evaluated signs
 * (RosterRows). It then builds the template from HeaderFor and ImagePath, prepares the pages,
 * shows the preview and writes the PDF. Failures after the evaluation are shown once through the
 * prompter and returned in SheetOutcome.error. Lost photos found while preparing are reported in a
 * warning only after the PDF is written.
 */
#include "reports/SignSheets.h"

#include "Fun/Prompter.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "app/TDM.h"
#include "reports/PreparedSheet.h"
#include "reports/ReportFolders.h"
#include "stores/ReportStore.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

const QString Trainee = u"學員"_s;

QString rowKey(const QString& id)
{
    // Evaluation rows (idno) and roster rows (id) are matched after trimming and upper-casing, so
    // " a123" and "A123" meet.
    return id.trimmed().toUpper();
}

} // namespace

SignSheets::SignSheets(TDM& dm, const Settings& settings, Prompter& prompter, QString programFolder)
    : m_dm(dm), m_settings(settings), m_prompter(prompter), m_programFolder(std::move(programFolder))
{
}

QList<SheetTemplate::Row> SignSheets::RosterRows(const QString& workshopKey, const EvaluationResult& ev,
                                                 QString* error) const
{
    QList<SheetTemplate::Row> rows;
    const ReportStore store(m_dm.Con1());
    // The evaluation's rows by signer, read once instead of one lookup per column and row.
    QHash<QString, SheetTemplate::Row> evaluated;
    const auto evaluatedRows = store.evaluatedRows();
    if (!evaluatedRows) {
        // On a read failure the engine text goes to *error when a pointer is given, and the empty
        // list is returned; run detects this by the non-empty error text.
        if (error)
            *error = evaluatedRows.error().engine;
        return rows;
    }
    for (const SheetTemplate::Row& r : *evaluatedRows)
        evaluated.insert(rowKey(r.value(u"idno"_s)), r);

    // When lecturers signed: the trainees, the period's lecturer and those who signed.
    const auto roster = store.sheetRoster(workshopKey, ev.lecturers, Trainee, ev.lecturerId);
    if (!roster) {
        if (error)
            *error = roster.error().engine;
        return rows;
    }
    // r is copied so the merge changes only the copy. A roster entry with no evaluated row gets an
    // empty signs row and keeps only its roster fields.
    for (SheetTemplate::Row r : *roster) {
        const SheetTemplate::Row signs = evaluated.value(rowKey(r.value(u"id"_s)));
        for (auto it = signs.cbegin(); it != signs.cend(); ++it) {
            // The roster's own columns win (JOBTYPE is in both).
            if (!r.contains(it.key()))
                r.insert(it.key(), it.value());
        }
        rows.append(r);
    }
    return rows;
}

SignSheet::Header SignSheets::HeaderFor(const ReportInputs& in, const EvaluationResult& ev) const
{
    SignSheet::Header h;
    h.organiser = m_settings.read(Keys::CompanyName);
    h.workshopKey = in.workshopKey;
    h.date = ev.pickedDateText;
    h.place = in.place;
    h.time = in.timeStart + u'-' + in.timeEnd;
    h.courseName = in.course;
    h.hours = in.totHours;
    h.remarks = in.courseContent;
    // The first period read replaces the workshop's time, course name, hours and remarks. A failed
    // or empty read keeps the workshop values and leaves rollCallFlags at "000", which hides every
    // roll-call photo column.
    if (ev.hasClassPeriods) {
        const auto read = ReportStore(m_dm.Con1()).periodsOf(in.workshopKey, ev.date, ev.courseCode);
        if (read && !read->isEmpty()) {
            const ReportStore::Period& p = read->first();
            h.time = p.timeStart + u'-' + p.timeEnd;
            h.courseName = p.subject;
            h.hours = p.hours;
            h.remarks = p.courseContent;
            const QString r1 = p.r1, r2 = p.r2, r3 = p.r3;
            h.rollCallText = SignSheet::rollCallText(r1, r2, r3);
            h.rollCallFlags = SignSheet::rollCallFlags(r1, r2, r3);
        }
    }
    h.expected = ev.expected;
    h.present = ev.present;
    h.absent = ev.absent;
    for (int i = 0; i < 3; ++i)
        h.rollCalls[i] = ev.rollCalls[i];
    return h;
}

QString SignSheets::MissingPhotosText(const QStringList& missing, const QString& noSignFile, const QString& photoFolder)
{
    // A few hundred lost photos (a missing folder) would not fit on the screen.
    constexpr int Listed = 20;
    QString text = u"簽到單已產生。"_s;
    if (!missing.isEmpty()) {
        text += u"下列照片遺失或無法讀取，表上以「"_s + SignSheet::MissingPhotoMark + u"」標示：\n"_s;
        // With 25 lost photos, 20 lines are listed and then the total of 25.
        text += missing.mid(0, Listed).join(u'\n');
        if (missing.size() > Listed)
            text += u"\n…共 "_s + QString::number(missing.size()) + u" 張"_s;
        text += u"\n請確認照片資料夾 "_s + QDir::toNativeSeparators(photoFolder)
                + u" 中的照片，補回後再產生一次簽到單。"_s;
    }
    // An empty noSignFile means the no-photo picture was found, so its paragraph is left out.
    if (!noSignFile.isEmpty()) {
        if (!missing.isEmpty())
            text += u'\n';
        text += u"找不到無照片圖檔 "_s + QDir::toNativeSeparators(noSignFile)
                + u"，未簽到的欄位留白；請將 NoSign.jpg 放回程式資料夾。"_s;
    }
    return text;
}

QString SignSheets::ImagePath(const ReportInputs& in, const EvaluationResult& ev) const
{
    // The kiosk's layout decides the folder; a one-letter probe name leaves it with its separator.
    return SignPhotoPath(m_settings, in.workshopKey, ev.rocDate, u"N"_s).chopped(1);
}

SheetOutcome SignSheets::run(SignSheet::Kind kind, const ReportInputs& in, const PickCourse& pick,
                             const ShowPreview& preview, const ReportProgress& progress)
{
    SheetOutcome out;
    const auto fail = [&](const QString& text) {
        out.error = text;
        m_prompter.message(text, Prompter::Kind::Error);
        return out;
    };

    QString picked;
    QString code;
    // The picker is shown only for a workshop with class periods. With no picker or no choice, the
    // evaluation receives "abort" as the picked date text.
    if (AttendanceEvaluation::HasClassPeriods(m_dm, in.workshopKey) && !(pick && pick(&picked, &code)))
        picked = u"abort"_s;
    AttendanceEvaluation evaluation(m_dm, m_settings, m_prompter);
    const EvaluationResult ev = evaluation.EvaluateClassPeriod(in, picked, code, progress);
    if (ev.aborted) {
        out.aborted = true;
        return out;
    }
    if (!ev.ok) {
        out.error = ev.error; // the evaluation reported it
        return out;
    }

    QString error;
    const QList<SheetTemplate::Row> rows = RosterRows(in.workshopKey, ev, &error);
    // Failure is signalled only by the error text; an empty roster is not an error.
    if (!error.isEmpty())
        return fail(u"報名資料讀取失敗\n"_s + error);
    // This check comes after the roster read, so a read failure is reported first.
    if (kind == SignSheet::Kind::RollCall && !ev.hasClassPeriods)
        return fail(u"點名作業 需有設定課程明細"_s);

    const QString noSign = QDir(m_programFolder).filePath(NoSignFileName());
    SheetTemplate sheet = SignSheet::build(kind, HeaderFor(in, ev), ev.partFlags, ImagePath(in, ev), noSign);
    sheet.setRows(rows);
    PreparedSheet prepared;
    // At least 1, so an empty roster still gives the progress a range.
    progress.begin(qMax(1, int(rows.size())));
    sheet.prepare(prepared, [&](int done, int) { progress.advance(done); });
    progress.end();
    out.pages = prepared.pageCount();
    bool noSignMissing = false;
    // An entry for the no-photo picture itself is noted once and reported by its file, not as a
    // person. Other entries map to their row by index, and an index outside rows gives an empty
    // row.
    for (const PreparedSheet::MissingPicture& m : std::as_const(prepared.missingPictures)) {
        if (m.file == noSign) {
            noSignMissing = true;
            continue;
        }
        const SheetTemplate::Row row = m.row >= 0 && m.row < rows.size() ? rows.at(m.row) : SheetTemplate::Row();
        out.missingPhotos.append(SignSheet::missingPhotoLine(row, m.cell));
    }

    // The preview comes before the PDF folder is checked, so a folder failure is reported after
    // the sheet has been seen.
    if (preview)
        preview(prepared);

    const QString folder = ReportPdfFolder(m_settings, in.courseId, &error);
    if (folder.isEmpty())
        return fail(u"PDF 資料夾無法建立\n"_s + error);
    out.pdfPath = QDir::toNativeSeparators(QDir(folder).filePath(SignSheet::pdfFileName(kind, ev.signPrefix,
                                                                                         ev.pickedDateText)));
    progress.begin(out.pages);
    const bool written = prepared.writePdf(out.pdfPath, &error, [&](int done, int) { progress.advance(done); });
    progress.end();
    if (!written)
        return fail(u"PDF 檔案無法寫入："_s + out.pdfPath + u'\n' + error);
    out.ok = true;
    // The warning follows success only; a failed write has already returned through fail.
    if (!out.missingPhotos.isEmpty() || noSignMissing)
        m_prompter.message(MissingPhotosText(out.missingPhotos, noSignMissing ? noSign : QString(),
                                             ImagePath(in, ev)),
                           Prompter::Kind::Warning);
    return out;
}
