/*
 * Compares report output with stored golden files, and turns PDFs into comparable text first.
 * PdfWordBoxes runs pdftotext and keeps only page sizes and word boxes, rounded to one decimal, so
 * that its result can go to MatchesGoldenFile. MatchesGoldenFile either rewrites the golden file
 * when TOLVIN_GOLDEN_UPDATE is 1 or compares the bytes. On a mismatch it leaves the actual output
 * in a per-process temp folder and builds a report from diff -u, or from the first differing line
 * when diff cannot run.
 */
#include "tests/reports/GoldenFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

QString goldenFolder()
{
    // The folder is fixed at build time by the TOLVIN_GOLDEN_DIR macro.
    return QStringLiteral(TOLVIN_GOLDEN_DIR);
}

QString oneDecimal(const QString& number)
{
    // Rounds a coordinate to one decimal, so small float noise does not change the text: "595.276"
    // gives "595.3", and a non-number gives "0.0".
    return QString::number(number.toDouble(), 'f', 1);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing golden file as it was.
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

// "diff -u" of the two files; the first differing lines when diff cannot be run.
QString unifiedDiff(const QString& expectedFile, const QString& actualFile, const QByteArray& expected,
                    const QByteArray& actual)
{
    QProcess diff;
    diff.start(u"diff"_s, {u"-u"_s, expectedFile, actualFile});
    // diff exits with 1 when the files differ, which is still a normal exit; only a crash, a
    // timeout or a failed start leads to the fallback.
    if (diff.waitForFinished(30000) && diff.exitStatus() == QProcess::NormalExit) {
        QString text = QString::fromUtf8(diff.readAllStandardOutput());
        // The diff is cut at 20000 characters.
        if (text.size() > 20000)
            text = text.left(20000) + u"\n… (diff cut short)"_s;
        return text;
    }
    const QList<QByteArray> a = expected.split('\n');
    const QList<QByteArray> b = actual.split('\n');
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        // value(i) is empty past the end, so a shorter file shows its missing line as empty.
        const QByteArray x = a.value(i);
        const QByteArray y = b.value(i);
        if (x != y)
            return u"line %1\n- %2\n+ %3"_s.arg(i + 1).arg(QString::fromUtf8(x), QString::fromUtf8(y));
    }
    return u"(the files differ)"_s;
}

} // namespace

QByteArray PdfWordBoxes(const QString& pdf, QString* error)
{
    QProcess text;
    text.start(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    // Waits up to 60 seconds. A timeout, a crash or a non-zero exit returns an empty array, with
    // stderr in error when the caller asks for it.
    if (!text.waitForFinished(60000) || text.exitStatus() != QProcess::NormalExit || text.exitCode() != 0) {
        if (error)
            *error = u"pdftotext failed: "_s + QString::fromUtf8(text.readAllStandardError());
        // Ends a hung process before returning.
        text.kill();
        return {};
    }
    // Only pages and words: the head holds the producer's version and dates.
    static const QRegularExpression page(uR"re(<page width="([0-9.]+)" height="([0-9.]+)">)re"_s);
    // Static, so each pattern is compiled once for all calls. The word text is kept as pdftotext
    // wrote it, with no unescaping of entities.
    static const QRegularExpression word(
        uR"re(<word xMin="([0-9.-]+)" yMin="([0-9.-]+)" xMax="([0-9.-]+)" yMax="([0-9.-]+)">(.*)</word>)re"_s);
    QByteArray out;
    const QStringList lines = QString::fromUtf8(text.readAllStandardOutput()).split(u'\n');
    // Lines that match neither pattern, such as the head and the closing tags, are dropped.
    for (const QString& line : lines) {
        if (const auto m = page.match(line); m.hasMatch()) {
            out += (u"page "_s + oneDecimal(m.captured(1)) + u' ' + oneDecimal(m.captured(2)) + u'\n').toUtf8();
        } else if (const auto w = word.match(line); w.hasMatch()) {
            out += (oneDecimal(w.captured(1)) + u' ' + oneDecimal(w.captured(2)) + u' ' + oneDecimal(w.captured(3))
                    + u' ' + oneDecimal(w.captured(4)) + u' ' + w.captured(5) + u'\n')
                       .toUtf8();
        }
    }
    return out;
}

bool MatchesGoldenFile(const QString& name, const QByteArray& actual, QString* report)
{
    const QString expectedFile = QDir(goldenFolder()).filePath(name);
    // In update mode the actual output is written and the call passes without reading the old
    // file.
    if (qEnvironmentVariableIntValue("TOLVIN_GOLDEN_UPDATE") == 1) {
        if (!writeFile(expectedFile, actual)) {
            if (report)
                *report = u"cannot write "_s + expectedFile;
            return false;
        }
        qInfo("golden file written: %s", qPrintable(expectedFile));
        return true;
    }
    QFile f(expectedFile);
    // A missing golden file reads as empty; the isOpen check below keeps it from matching empty
    // output.
    const QByteArray expected = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (f.isOpen() && expected == actual)
        return true;
    // The actual output stays where it can be looked at or copied over the golden file.
    const QString actualFile =
        QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
            .filePath(u"tolvin-golden-%1/"_s.arg(QCoreApplication::applicationPid()) + name);
    // Written under tolvin-golden-<pid> in the temp folder, so concurrent test processes do not
    // overwrite each other; writeFile creates any sub-folders in name.
    writeFile(actualFile, actual);
    if (report) {
        if (!f.isOpen())
            *report = u"no golden file "_s + expectedFile;
        else
            *report = unifiedDiff(expectedFile, actualFile, expected, actual);
        *report += u"\nactual output: "_s + actualFile
                   + u"\nafter a deliberate change: run again with TOLVIN_GOLDEN_UPDATE=1 and commit the golden file"_s;
    }
    return false;
}
