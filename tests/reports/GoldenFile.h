#pragma once
// Golden files of the reports: the output of a fixed fixture, turned into text where it is a PDF,
// is compared with a file kept under tests/reports/golden. A deliberate change of a report
// updates its file in the same commit: run the test with TOLVIN_GOLDEN_UPDATE=1 to write the
// files anew, then look at the difference with git before committing.

#include <QByteArray>
#include <QString>

// The words of a PDF with their boxes, as `pdftotext -bbox` finds them: one "page W H" line per
// page, then one "xMin yMin xMax yMax word" line per word, in points to one decimal. Empty with
// `error` when the PDF cannot be read.
QByteArray PdfWordBoxes(const QString& pdf, QString* error);

// Compares `actual` with the golden file `name`. On a difference, `report` gets a unified diff
// (expected against actual) and the place where the actual output was left. With
// TOLVIN_GOLDEN_UPDATE=1 the golden file is written instead and the comparison passes.
bool MatchesGoldenFile(const QString& name, const QByteArray& actual, QString* report);
