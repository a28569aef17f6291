/*
 * Exports a workshop's sign records and its course periods as comma-separated files named after
 * the trimmed course ID. SignCsv copies each sign record's stored fields and adds captions for its
 * sign kind and way. CourseCsv writes one line per class period or, without periods, one line
 * built from the workshop and the kiosk class-slot setting. Both return an ExportResult that write
 * marks ok on success, and both bracket their work with progress begin and end.
 */
#include "reports/WorkshopExports.h"

#include "Fun/GridText.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "app/TDM.h"
#include "kiosk/KioskTexts.h"
#include "records/SignKindNames.h"
#include "stores/ReportStore.h"
#include "stores/SignStore.h"

#include <QDir>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

// A column with an empty field is calculated and chosen by its title; IODateCal has no calculation
// and stays blank.
struct Column {
    QString title;
    QString field; // empty: calculated
};

QString filePath(const QString& folder, const QString& name)
{
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

QString text(const QSqlRecord& sign, const QString& field)
{
    const QVariant v = sign.value(field);
    // A NULL value is written as an empty cell.
    return v.isNull() ? QString() : v.toString();
}

bool write(const GridTable& table, const QString& path, ExportResult& r)
{
    r.fileName = path;
    // The count WriteGridText returns becomes rows; a negative count leaves its error in r.error
    // with ok false, and fileName is set even then.
    const int n = WriteGridText(table, u","_s, path, &r.error);
    if (n < 0)
        return false;
    r.rows = n;
    r.written = true;
    r.ok = true;
    return true;
}

} // namespace

WorkshopExports::WorkshopExports(const TDM& dm, const Settings& settings) : m_dm(dm), m_settings(settings) {}

QString WorkshopExports::KindCaption(const QString& kind)
{
    if (kind == u"0"_s)
        return u"簽到"_s;
    if (kind == u"1"_s)
        return u"簽退"_s;
    // Only single characters "2" to "5" go to VioTypec; any code not listed here, including longer
    // ones, gets an empty caption.
    if (kind.size() == 1 && kind.at(0) >= u'2' && kind.at(0) <= u'5')
        return VioTypec(kind);
    if (kind == u"9"_s)
        return u"點名"_s;
    if (kind == u"A"_s)
        return u"上班"_s;
    if (kind == u"D"_s)
        return u"下班"_s;
    return {};
}

QString WorkshopExports::WayCaption(const QString& way)
{
    // Only KB and SC are passed to wayName; any other way gets no caption.
    if (way != u"KB"_s && way != u"SC"_s)
        return {};
    return SignKindNames::wayName(way);
}

QStringList WorkshopExports::BreakTimesOfClassSlots(const QString& classSlots)
{
    QStringList out;
    // Reads four HHMM values at offsets 4, 8, 12 and 16, so "08301200130017301800" gives 12:00,
    // 13:00, 17:30 and 18:00. The first four characters are never read.
    for (int from = 4; from <= 16; from += 4)
        out.append(classSlots.mid(from, 2) + u':' + classSlots.mid(from + 2, 2));
    return out;
}

ExportResult WorkshopExports::SignCsv(const ReportInputs& in, const QString& folder,
                                      const ReportProgress& progress) const
{
    ExportResult r;
    const QList<Column> columns = {
        {u"DOOR"_s, u"DOOR"_s},   {u"IDNO"_s, u"IDNO"_s},        {u"IODATE"_s, u"IODATE"_s},
        {u"IOTYPE"_s, u"IOTYPE"_s}, {u"IotypeCal"_s, {}},        {u"IODateCal"_s, {}},
        {u"INDEX_KEY"_s, u"INDEX_KEY"_s}, {u"IOTIME"_s, u"IOTIME"_s}, {u"IOWAYCal"_s, {}},
        {u"IOWay"_s, u"IOWay"_s}, {u"RID"_s, u"RID"_s},          {u"NET"_s, u"NET"_s},
        {u"Web"_s, u"Web"_s},     {u"SEATS"_s, u"SEATS"_s},      {u"RID2"_s, u"RID2"_s},
        {u"NTP"_s, u"NTP"_s}};
    // The count only sizes the progress range, and is at least 1 so an empty course still has one.
    const int total = SignStore::countOfWorkshop(m_dm.Con1(), in.courseId);
    progress.begin(qMax(1, total));
    GridTable table;
    for (const Column& c : columns)
        table.titles.append(c.title);
    int n = 0;
    const auto each = [&](const QSqlRecord& q) {
        QStringList row;
        for (const Column& c : columns) {
            if (!c.field.isEmpty())
                row.append(text(q, c.field));
            else if (c.title == u"IotypeCal"_s)
                row.append(KindCaption(text(q, u"IOTYPE"_s)));
            else if (c.title == u"IOWAYCal"_s)
                row.append(WayCaption(text(q, u"IOWay"_s)));
            else
                row.append(QString());
        }
        table.rows.append(row);
        progress.advance(++n);
    };
    // When reading fails, r keeps the error with ok false and no file is written.
    if (!SignStore::forEachSign(m_dm.Con1(), in.courseId, each, &r.error)) {
        progress.end();
        return r;
    }
    // write's result is not checked here; r carries it to the caller.
    write(table, filePath(folder, in.courseId.trimmed() + u".csv"_s), r);
    progress.end();
    return r;
}

ExportResult WorkshopExports::CourseCsv(const ReportInputs& in, const QString& folder,
                                        const ReportProgress& progress) const
{
    ExportResult r;
    const QString classSlots = m_settings.read(Keys::KioskClassSlotTimes);
    const QString path = filePath(folder, in.courseId.trimmed() + u"_Course.csv"_s);
    const QStringList titles = {u"選必修"_s,   u"課程代碼"_s, u"上課日期"_s, u"上課時間"_s, u"下課時間"_s,
                                u"核定時數"_s, u"午休起時"_s, u"午休迄時"_s, u"晚休起時"_s, u"晚休迄時"_s,
                                u"課程名稱"_s, u"點名1"_s,    u"點名2"_s,    u"點名3"_s,    u"課程備註"_s};
    GridTable table;
    table.titles = titles;

    progress.begin(1);
    const ReportStore store(m_dm.Con1());
    const auto periods = store.periods(in.workshopKey);
    if (!periods) {
        r.error = periods.error().engine;
        progress.end();
        return r;
    }
    for (const ReportStore::Period& p : *periods)
        table.rows.append({p.cno2, p.cno4, p.dateStart, p.timeStart, p.timeEnd, p.hours, p.noonRS, p.noonRE, p.nightRS,
                           p.nightRE, p.subject, p.r1, p.r2, p.r3, p.courseContent});
    if (table.rows.isEmpty()) {
        // Without class periods the workshop row stands for its one course.
        const auto read = store.workshopOrError(in.workshopKey);
        if (!read) {
            r.error = read.error().engine;
            progress.end();
            return r;
        }
        // A missing workshop adds no row, which leads to the empty case below.
        if (const std::optional<ReportStore::Workshop>& w = *read) {
            const QStringList breaks = BreakTimesOfClassSlots(classSlots);
            // The four break times fill the noon and night break columns in order, and echelon
            // fills all three roll-call columns.
            table.rows.append({w->cno2, w->cno4, w->dateStart, w->timeStart, w->timeEnd, w->totHours, breaks.value(0),
                               breaks.value(1), breaks.value(2), breaks.value(3), w->course, w->echelon, w->echelon,
                               w->echelon, w->courseContent});
        }
    }
    if (table.rows.isEmpty()) {
        r.ok = true; // nothing to export: no file
        progress.end();
        return r;
    }
    write(table, path, r);
    progress.advance(1);
    progress.end();
    return r;
}
