/*
 * Builds a self-contained demonstration installation in a folder. It writes a marker file, a fresh
 * data tree, copies of the template database and media, and a settings file pointing at that tree.
 * It adds the agency and update fixtures and a working database holding today's workshop, two
 * periods, thirty made-up trainees and early signs with drawn photos. DemoPeriods places the
 * periods around the current time so that one is under way. trainees and DemoNationalId give the
 * same thirty people on every run. All database writes share one transaction and are rolled back
 * together when any step fails.
 */
#include "app/Demo.h"

#include "Fun/DateText.h"
#include "Fun/Files.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "admin/ProgramUpdate.h"
#include "base/Constants.h"
#include "app/DemoUpdate.h"
#include "base/TDM.h"
#include "kiosk/PhotoFiles.h"
#include "stores/CourseStore.h"
#include "stores/RosterStore.h"
#include "stores/SignStore.h"
#include "workshop/WorkshopRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSqlDatabase>

using namespace Qt::StringLiterals;

namespace {

// Stores text into error only when the caller passed one and returns false, so failures read as a
// single return fail(...).
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

int roundDown5(int m)
{
    // Rounds down to a multiple of 5 (547 gives 545); for negative input the C++ remainder rounds
    // toward zero, and callers clamp with qMax(0, ...).
    return m - m % 5;
}

int roundUp5(int m)
{
    // Rounds up to a multiple of 5: 638 gives 642 / 5 = 128, times 5 = 640; an exact multiple
    // stays unchanged.
    return (m + 4) / 5 * 5;
}

QString hhmm(int minutes)
{
    return MinutesToTimeText(minutes, u":"_s);
}

} // namespace

QString DemoNationalId(QChar letter, int gender, int serial)
{
    static const QString letters = u"ABCDEFGHJKLMNPQRSTUVXYWZIO"_s; // values 10..35 in this order
    const int value = int(letters.indexOf(letter)) + 10;
    const QString digits = QString::number(gender) + PadNumber(serial, 7);
    // The letter value's tens digit counts once and its units digit nine times; the eight digits
    // then weigh 8 down to 1, and the appended digit brings the total to a multiple of ten.
    // Worked: A (10), gender 1 and serial 1234000 give digits 11234000, so sum = 1 + 0 + 8 + 7 +
    // 12 + 15 + 16 = 59, check (10 − 9) % 10 = 1, result A112340001.
    int sum = value / 10 + (value % 10) * 9;
    for (int i = 0; i < 8; ++i)
        sum += digits.at(i).digitValue() * (8 - i);
    return letter + digits + QString::number((10 - sum % 10) % 10);
}

namespace {

// One demo trainee; employeeNo is stored in the roster's IDNO column.
struct Trainee {
    QString id;
    QString name;
    QString employeeNo;
    QString dept;
};

QList<Trainee> trainees()
{
    static const QStringList family = {u"王"_s, u"李"_s, u"張"_s, u"陳"_s, u"林"_s,
                                       u"黃"_s, u"吳"_s, u"劉"_s, u"蔡"_s, u"楊"_s};
    static const QStringList given = {
        u"志明"_s, u"春嬌"_s, u"家豪"_s, u"怡君"_s, u"俊傑"_s, u"雅婷"_s, u"冠宇"_s, u"佳穎"_s, u"承恩"_s, u"詩涵"_s,
        u"柏翰"_s, u"欣怡"_s, u"宗翰"_s, u"心怡"_s, u"彥廷"_s, u"郁婷"_s, u"建宏"_s, u"淑芬"_s, u"文傑"_s, u"美玲"_s,
        u"信宏"_s, u"惠如"_s, u"志豪"_s, u"靜宜"_s, u"育誠"_s, u"佩君"_s, u"明哲"_s, u"玉珍"_s, u"國華"_s, u"秀英"_s};
    static const QStringList depts = {u"總務課"_s, u"人事室"_s, u"會計室"_s, u"資訊室"_s, u"企劃課"_s};
    static const QString letters = u"ABEFHKLPST"_s;
    QList<Trainee> out;
    // Gender alternates 1 and 2, a family name chosen by i % 10 joins the i-th given name,
    // employee numbers run 200101 to 200130, and departments cycle over five.
    for (int i = 0; i < 30; ++i) {
        const int gender = i % 2 == 0 ? 1 : 2;
        // The serial's last four digits differ for every trainee, so every ID tail is unique.
        const int serial = 1230000 + 4000 + i * 173;
        out.append({DemoNationalId(letters.at(i % letters.size()), gender, serial), family.at(i % family.size()) + given.at(i),
                    QString::number(200101 + i), depts.at(i % depts.size())});
    }
    return out;
}

// A made-up webcam picture: a head and shoulders in front of a wall, different for each trainee.
QImage demoPhoto(int seed)
{
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wall(0, 0, 0, 480);
    // Hues step 47 and 83 degrees per seed modulo 360, so neighbouring trainees get clearly
    // different wall and clothing colours; skin and hair tones cycle every five and three seeds.
    wall.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 40, 235));
    wall.setColorAt(1, QColor::fromHsv((seed * 47) % 360, 70, 180));
    p.fillRect(image.rect(), wall);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((seed * 83) % 360, 120, 90));
    p.drawRoundedRect(QRectF(150, 330, 340, 200), 90, 90); // shoulders
    p.setBrush(QColor(0xe8 - seed % 5 * 8, 0xc0 - seed % 5 * 6, 0x9a - seed % 5 * 5));
    p.drawEllipse(QPointF(320, 210), 95, 120); // face
    p.setBrush(QColor(0x30 + seed % 3 * 20, 0x22, 0x18));
    p.drawChord(QRectF(220, 80, 200, 150), 0, 180 * 16); // hair
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawEllipse(QPointF(285, 215), 9, 9);
    p.drawEllipse(QPointF(355, 215), 9, 9);
    return image;
}

// Whether a store's write succeeded; its engine text goes to `error` when not.
template <typename T>
bool stored(const StoreResult<T>& result, QString* error)
{
    // Short-circuits, so fail runs and writes the engine text only when the result is not ok.
    return result.ok() || fail(error, result.error().engine);
}

// The signs of the first period so far, with photos where the kiosk keeps them, so that the
// first sheet a visitor prints is filled. The trainees the start script names stay unsigned for
// the visitor; two arrive late, two not at all. A period already over has its sign-outs too.
bool addMorningSigns(TDM& dm, const Settings& settings, const QString& workshopKey, const QString& signKey,
                     const DemoPeriod& period, const QDateTime& now, QString* error)
{
    const QString day = FormatDateText(u"YYYMMDD"_s, now.date());
    // Minutes of the day, compared below with the period bounds and used to clamp sign times.
    const int nowMinute = now.time().hour() * 60 + now.time().minute();
    const int start = TimeTextToMinutes(period.start);
    const int end = TimeTextToMinutes(period.end);
    const QList<Trainee> people = trainees();
    const auto sign = [&](const Trainee& t, int minute, int second, const QString& kind, int seed) {
        // Clamping to 0..now means no sign lies in the future; the stored time is the minute text
        // without separator followed by two-digit seconds.
        const QString time = MinutesToTimeText(qBound(0, minute, nowMinute), QString()) + PadNumber(second, 2);
        if (const auto added = SignStore::add(dm.Con1(), {t.id, day, time, kind, signKey, u"KB"_s, u"01"_s}, u"Y"_s);
            !added)
            return fail(error, added.error().engine);
        // Each sign gets a JPEG at the path the kiosk would use for it, with quality at least 60
        // whatever the setting; a folder or save failure stops the whole run.
        const QString path = PhotoFilePath(settings, SignPhotoInfo{workshopKey, t.id, day, time, kind, u"KB"_s});
        return ForceFolder(QFileInfo(path).absolutePath(), error)
               && SaveJpeg(demoPhoto(seed), path, qMax(60, PhotoQuality(settings)), error);
    };
    // Trainees 0 to 4 stay unsigned, the loop ends before 28 and 29, who never arrive, and 26 and
    // 27 are late.
    for (int i = 5; i < people.size() - 2; ++i) {
        const bool late = i >= people.size() - 4;
        // Worked with start 09:05 (545): trainee 5 arrives at 533, trainee 25 at 553, trainee 26
        // at 562 and trainee 27 at 568, so on-time arrivals are one minute apart from twelve
        // minutes early.
        const int arrival = late ? start + 17 + (i % 2) * 6 : start - 12 + (i - 5);
        if (!sign(people.at(i), arrival, (i * 7) % 60, u"0"_s, i))
            return false;
        // Sign-outs of kind "1" are written only when the period ended before now, one to four
        // minutes after its end.
        if (end < nowMinute && !sign(people.at(i), end + 1 + i % 4, (i * 11) % 60, u"1"_s, i))
            return false;
    }
    return true;
}

} // namespace

QString DemoCourseId(const QDate& today)
{
    // The year minus 1911, padded to three digits, then a fixed suffix: 2024 gives "113DEMO0001".
    return PadNumber(today.year() - 1911, 3) + u"DEMO0001"_s;
}

QString DemoMarkerFileName()
{
    return u".tolvin-demo"_s;
}

QString DemoRosterFileName()
{
    return u"demo-roster.txt"_s;
}

std::pair<DemoPeriod, DemoPeriod> DemoPeriods(const QTime& now)
{
    const int m = now.hour() * 60 + now.minute();
    constexpr int lastMinute = 23 * 60 + 59;
    // The current period runs from an hour before now, rounded down to 5 minutes, to 31 minutes
    // after, rounded up, both clamped to the day. At 10:07 (607) that is 545 to 640, 09:05 to
    // 10:40, and the other period starts ten minutes later at 10:50 and lasts 90 minutes to 12:20.
    const int start1 = qMax(0, roundDown5(m - 60));
    const int end1 = qMin(lastMinute, roundUp5(m + 31));
    const DemoPeriod current{hhmm(start1), hhmm(end1)};
    // When a 30-minute period no longer fits after a ten-minute break, the other period goes
    // before the current one, which becomes the second. At 23:30 the current period is 22:30 to
    // 23:59 and the earlier one 20:50 to 22:20.
    if (end1 + 10 + 30 <= lastMinute) {
        const int start2 = end1 + 10;
        return {current, DemoPeriod{hhmm(start2), hhmm(qMin(lastMinute, start2 + 90))}};
    }
    const int end0 = start1 - 10;
    return {DemoPeriod{hhmm(qMax(0, end0 - 90)), hhmm(end0)}, current};
}

bool MakeDemo(const QString& folderArg, const QString& templatePath, const QDateTime& now, QString* error,
              const DemoAgency& agency)
{
    if (folderArg.trimmed().isEmpty())
        return fail(error, u"no demo folder given"_s);
    // The settings hold absolute folders, whatever the caller's working folder.
    const QString folder = QDir(folderArg).absolutePath();
    if (!QFileInfo::exists(templatePath))
        return fail(error, u"template database not found: "_s + templatePath);
    const QDir dir(folder);
    // Hidden entries count as content, so a folder holding only dotfiles is still refused unless
    // it has the marker.
    const bool hasContent = dir.exists() && !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (hasContent && !dir.exists(DemoMarkerFileName()))
        return fail(error, u"%1 is not a demo folder (it has files but no %2); choose an empty folder"_s.arg(
                               QDir::toNativeSeparators(folder), DemoMarkerFileName()));
    if (!ForceFolder(folder, error))
        return false;
    // The marker is written before anything is wiped, so a later run accepts even a half-built
    // folder as its own and rebuilds it.
    if (!WriteFileAtomically(dir.filePath(DemoMarkerFileName()), "Tolvin demo folder; rebuilt by --make-demo\n",
                             error))
        return false;

    // A fresh start every time: yesterday's demo data would not show a workshop today.
    const QString data = dir.filePath(u"data"_s);
    // The removals are not checked; the ForceFolder calls below recreate the four folders and stop
    // on failure.
    QDir(data).removeRecursively();
    QFile::remove(dir.filePath(Tolvin::IniFileName));
    const QString photos = data + u"/查核資料檔案"_s;
    for (const QString& f : QStringList{data, data + u"/Backup"_s, data + u"/CSV"_s, photos})
        if (!ForceFolder(f, error))
            return false;

    // The demo folder is the program folder: template, sounds and placeholder go there too.
    const QString programTemplate = dir.filePath(Tolvin::TemplateDbFileName);
    // Skipped when the template already is the demo folder's copy, since removing programTemplate
    // would delete the source.
    if (QFileInfo(templatePath).absoluteFilePath() != QFileInfo(programTemplate).absoluteFilePath()) {
        QFile::remove(programTemplate);
        if (!QFile::copy(templatePath, programTemplate))
            return fail(error, u"cannot copy the template to "_s + programTemplate);
        // Owner read and write, so the copy is writable even when the source was read-only.
        QFile::setPermissions(programTemplate, QFile::ReadOwner | QFile::WriteOwner);
        const QDir beside = QFileInfo(templatePath).absoluteDir();
        for (const QString& media : {u"TolvinOK.wav"_s, u"TolvinDup.wav"_s, u"TolvinError.wav"_s, u"unSign.jpg"_s,
                                    u"NoSign.jpg"_s}) {
            // Each media file is optional: missing ones are skipped and copy failures are not
            // reported.
            if (!beside.exists(media))
                continue;
            QFile::remove(dir.filePath(media));
            QFile::copy(beside.filePath(media), dir.filePath(media));
        }
    }
    const QString working = data + u'/' + Tolvin::WorkingDbFileName;
    // QFile::copy does not overwrite, which the wipe of data above makes harmless here.
    if (!QFile::copy(templatePath, working))
        return fail(error, u"cannot create "_s + working);
    QFile::setPermissions(working, QFile::ReadOwner | QFile::WriteOwner);

    Settings settings(dir.filePath(Tolvin::IniFileName));
    const auto native = [](const QString& p) { return QDir::toNativeSeparators(p); };
    const auto key = [](const SettingKey& k, const QString& value) {
        return IniFile::Entry{k.section.toString(), k.key.toString(), value};
    };
    // Paths are written with native separators; with no agency URL the service and update URLs
    // keep their defaults, otherwise both come from it.
    if (!settings.WriteSettings({key(Keys::DataBaseLocationPath, native(data)),
                                 key(Keys::BackupLocationPath, native(data + u"/Backup"_s)),
                                 key(Keys::LifelongLearningPath, native(data + u"/CSV"_s)),
                                 key(Keys::ImageFileLocationPath, native(photos)),
                                 key(Keys::CompanyName, u"Tolvin 示範訓練中心"_s),
                                 key(Keys::ComputerNo, u"00"_s), // the course upload needs "00"
                                 key(Keys::PhotoOnSign, u"True"_s),
                                 key(Keys::CameraIndex, u"0"_s),
                                 // Photos by workshop number: the audit packages take them from there.
                                 key(Keys::PhotoFolderRule, Keys::PhotoFolderByCourse.toString()),
                                 key(Keys::IOKeyboard, u"True"_s),
                                 key(Keys::IOScreen, u"True"_s),
                                 // Imported rosters have national IDs only, no employee numbers.
                                 key(Keys::IdStoreKind, u"身分證字號"_s),
                                 key(Keys::ManualSuccessSound, u"True"_s),
                                 key(Keys::ServiceUrl, agency.url.isEmpty() ? Keys::ServiceUrl.defaultValue.toString()
                                                                            : agency.url),
                                 key(Keys::TrustedCaFile, native(agency.caFile)),
                                 key(Keys::UpdateUrl, agency.url.isEmpty() ? Keys::UpdateUrl.defaultValue.toString()
                                                                           : DemoUpdateUrl(agency.url))},
                                error))
        return false;
    // What the agency stand-in serves to this demo.
    const QString agencyFolder = dir.filePath(DemoAgencyFolderName());
    QDir(agencyFolder).removeRecursively();
    // The update fixture takes the updater and the key file from the template's folder.
    if (!WriteDemoAgencyFixture(agencyFolder, now, error) ||
        !WriteDemoUpdate(agencyFolder, QFileInfo(templatePath).absoluteDir().filePath(ProgramUpdate::UpdaterName()),
                         DemoUpdateKeyPath(QFileInfo(templatePath).absolutePath()), error))
        return false;

    const QDate today = now.date();
    const QString todayText = FormatDateText(u"YYYY/MM/DD"_s, today);
    const QString courseId = DemoCourseId(today);
    const QString workshopKey = WorkshopRules::workshopKey(courseId, QLatin1StringView(DemoEchelon));
    const auto [first, second] = DemoPeriods(now.time());

    bool ok = false;
    {
        // The inner block closes the TDM before the roster text file is written.
        TDM dm(programTemplate);
        if (!dm.openWorking(working, error))
            return false;
        QSqlDatabase db = dm.Con1();
        // One transaction covers the workshop, both periods, the roster and the signs, so any
        // failure leaves the working database as copied from the template.
        db.transaction();
        WorkshopRecord workshop;
        workshop.courseId = courseId;
        workshop.echelon = QString::fromLatin1(DemoEchelon);
        workshop.course = u"示範講習：職場安全與健康"_s;
        workshop.dateStart = todayText;
        workshop.dateEnd = todayText;
        workshop.dateBet = u"1"_s;
        workshop.timeStart = first.start;
        workshop.timeEnd = second.end;
        workshop.place = u"第一會議室"_s;
        workshop.charge = u"人事室"_s;
        workshop.totHours = u"3"_s;
        workshop.cno4 = u"A001"_s;
        workshop.cno2 = u"01"_s;
        workshop.bookin = true;
        workshop.signType = u"110000"_s;
        workshop.signer = u"外部"_s;
        const CourseStore courses(db);
        ok = stored(courses.saveWorkshop(workshop), error);
        const QList<std::pair<DemoPeriod, QString>> periods = {{first, u"職場安全概論"_s}, {second, u"緊急應變演練"_s}};
        int n = 0;
        for (const auto& [period, subject] : periods) {
            ++n;
            CourseRow course;
            course.indexKey = workshopKey;
            course.subject = subject;
            course.cno2 = u"必修"_s;
            course.cno4 = u"A00"_s + QString::number(n);
            course.dateStart = todayText;
            course.timeStart = period.start;
            course.timeEnd = period.end;
            // Whole hours between the bounds, at least 1: 09:05 to 10:40 gives 95 / 60 = 1.
            course.hours = QString::number(qMax(1, MinutesBetween(period.start, period.end) / 60));
            for (QString* blank : {&course.r1, &course.r2, &course.r3, &course.noonRS, &course.noonRE, &course.nightRS,
                                   &course.nightRE})
                *blank = u""_s;
            // ok chains with &&, so after the first failure no further write runs, though the
            // loops still finish their iterations.
            ok = ok && stored(courses.savePeriod(course), error);
        }
        const RosterStore rosterStore(db);
        QString roster = u"示範學員（輸入身分證末5碼簽到）\n"_s;
        for (const Trainee& t : trainees()) {
            ok = ok
                 && stored(rosterStore.insert({{u"INDEX_KEY"_s, workshopKey},
                                               {u"ID"_s, t.id},
                                               {u"IDNO"_s, t.employeeNo},
                                               {u"CARDID"_s, u""_s},
                                               {u"NAME"_s, t.name},
                                               {u"JOBTYPE"_s, u"學員"_s},
                                               {u"CR_TYPE"_s, u"逐筆"_s},
                                               {u"DEPT"_s, t.dept},
                                               {u"CR_DATE"_s, now.toString(u"yyyy/MM/dd hh:mm:ss"_s)}}),
                           error);
            // The roster file lists each trainee by the last five characters of the ID, which its
            // heading asks visitors to type.
            roster += t.id.right(5) + u"  "_s + t.name + u'\n';
        }
        // The sign key is the course id, "A001" and the first period's start text joined together.
        ok = ok && addMorningSigns(dm, settings, workshopKey, courseId + u"A001"_s + first.start, first, now, error);
        // Commit is tried only when every write succeeded; a failed commit is reported and rolled
        // back like any other failure.
        if (ok && !db.commit())
            ok = fail(error, u"cannot commit the demo data"_s);
        if (!ok)
            db.rollback();
        dm.closeWorking();
        // Written only after a successful commit, so the roster file never lists trainees missing
        // from the database.
        if (ok)
            ok = WriteFileAtomically(dir.filePath(DemoRosterFileName()), roster.toUtf8(), error);
    }
    return ok;
}
