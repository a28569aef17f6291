#pragma once
// The three sheet commands of the report screen: evaluate the picked class period, read the
// roster, fill the sheet, show it and, once the preview is closed, write its PDF into the
// workshop's PDF folder. Runs without a window: the screen passes the picker, the preview and
// the progress panel as hooks.

#include "reports/AttendanceEvaluation.h"
#include "reports/ReportInputs.h"
#include "reports/ReportProgress.h"
#include "reports/SignSheet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class PreparedSheet;
class Prompter;
class Settings;
class TDM;

struct SheetOutcome {
    bool ok = false;      // the PDF was written
    bool aborted = false; // the picker was left without a choice: nothing happened
    QString pdfPath;
    int pages = 0;
    QString error;        // shown to the operator already
    // Photos that could not be loaded and were printed with the missing mark, one line each
    // ("person time kind"), as the message after printing lists them.
    QStringList missingPhotos;
};

class SignSheets final
{
public:
    // Shows the course picker; false when it was left without a choice.
    using PickCourse = std::function<bool(QString* pickedDateText, QString* courseCode)>;
    // Shows the prepared sheet modally; returns when the preview is closed.
    using ShowPreview = std::function<void(const PreparedSheet&)>;

    SignSheets(TDM& dm, const Settings& settings, Prompter& prompter, QString programFolder);

    SheetOutcome run(SignSheet::Kind kind, const ReportInputs& in, const PickCourse& pick,
                     const ShowPreview& preview, const ReportProgress& progress = {});

    // The roster of the sheet after an evaluation: trainees, the period's lecturer and the
    // lecturers who signed when any lecturer signed, else every entry of the workshop key;
    // each row carries the evaluation's values of its signer (empty without signs).
    QList<SheetTemplate::Row> RosterRows(const QString& workshopKey, const EvaluationResult& ev,
                                         QString* error = nullptr) const;
    // Header values of the evaluated class period (or of the workshop without periods).
    SignSheet::Header HeaderFor(const ReportInputs& in, const EvaluationResult& ev) const;
    // Folder of the sign photos of the evaluated day, ending with a separator.
    QString ImagePath(const ReportInputs& in, const EvaluationResult& ev) const;

    static QString NoSignFileName() { return QStringLiteral("NoSign.jpg"); }
    // The message after printing a sheet with lost photos (or without the no-photo picture).
    static QString MissingPhotosText(const QStringList& missing, const QString& noSignFile,
                                     const QString& photoFolder);

private:
    TDM& m_dm;
    const Settings& m_settings;
    Prompter& m_prompter;
    QString m_programFolder;
};
