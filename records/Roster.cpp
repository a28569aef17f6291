#include "records/Roster.h"

#include "Fun/DateText.h"
#include "Fun/Clock.h"
#include "Fun/Dialogs.h"
#include "Fun/ErrorText.h"
#include "Fun/GridText.h"
#include "Fun/LikePrefix.h"
#include "Fun/Serial.h"
#include "Fun/Settings.h"
#include "Fun/SqlDialect.h"
#include "Fun/TextToInt.h"
#include "app/AppContext.h"
#include "app/TDM.h"
#include "kiosk/KioskTexts.h"
#include "records/SignKindNames.h"
#include "stores/SignStore.h"
#include "workshop/WorkshopRules.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

const QString kSignInKind = u"0"_s;

QString codeSql(const QString& column)
{
    return u"select "_s + column + u" from SYS_code where CODE_TYPE = ? and upper(CODE_SEQ) = upper(?) "_s;
}

const QString kLayoutType = u"PSPN_DBGRID1"_s;

QString SignInFailureText(const QString& engineText)
{
    return ErrorText(u"簽到未儲存"_s, engineText);
}

} // namespace

Roster::Roster(AppContext& ctx) : m_ctx(ctx) {}

QString Roster::idnoCaption() const
{
    return m_ctx.dm.QueryScalar(codeSql(u"CODE_DESC"_s), {kLayoutType, u"IDNO"_s}).toString();
}

QString Roster::personColumnFor(const QString& storeKind)
{
    // The IDNO column's title (the default) and any other kind keep the employee number.
    return storeKind == u"身分證字號" || storeKind == u"身分證遮號" ? u"ID"_s : u"IDNO"_s;
}

QString Roster::personColumn() const
{
    return personColumnFor(m_ctx.settings.read(Keys::IdStoreKind, idnoCaption()));
}

QString Roster::signType() const
{
    return m_ctx.dm.QueryScalar(u"select SignType from Courses where "_s + WorkshopRules::KeySql + u" = ? "_s, {m_key})
        .toString();
}

QString Roster::firstColumnField(const QString& signType)
{
    const QString first = signType.mid(0, 2), noon = signType.mid(2, 2), evening = signType.mid(4, 2);
    if (first == u"00" && evening == u"11")
        return u"CalIoTime5"_s;
    if (first == u"00" && evening == u"00" && noon == u"11")
        return u"CalIoTime3"_s;
    return u"CalIoTime"_s;
}

QString Roster::firstColumnTitle(const QString& field)
{
    if (field == u"CalIoTime5")
        return SignKindNames::kioskCaption(4);
    if (field == u"CalIoTime3")
        return SignKindNames::kioskCaption(2);
    return u"簽到"_s;
}

QStringList Roster::gridColumns(const QString& firstField)
{
    return {firstField, u"NAME"_s, u"CalID"_s, u"TEL"_s, u"Mobile"_s, u"GHour"_s, u"JOBTYPE"_s};
}

QStringList Roster::allColumns(const QString& firstField)
{
    QStringList out = gridColumns(firstField);
    for (const QString& c : {u"RID"_s, u"ID"_s, u"IDNO"_s, u"CR_TYPE"_s, u"CalIoType"_s, u"CalIoTime"_s,
                             u"CalIoTime1"_s, u"CalIoTime2"_s, u"CalIoTime3"_s, u"CalIoTime4"_s, u"CalIoTime5"_s,
                             u"CalIoTime6"_s})
        if (!out.contains(c))
            out.append(c);
    return out;
}

QString Roster::layoutTitle(const QString& field) const
{
    return m_ctx.dm.QueryScalar(codeSql(u"CODE_DESC"_s), {kLayoutType, field}).toString();
}

Roster::FieldLayout Roster::fieldLayout(const QString& field) const
{
    FieldLayout out;
    out.visible = TextToInt(m_ctx.dm.QueryScalar(codeSql(u"Mark"_s), {kLayoutType, field.toUpper()}).toString()) >= 0;
    out.caption = layoutTitle(field);
    return out;
}

QStringList Roster::distinctValues(const QString& column) const
{
    return m_ctx.dm.QueryColumnList(
        {}, u"select Distinct "_s + column + u"  from Booking  where Index_key Like ? ESCAPE '\\' order by 1"_s,
        {LikePrefix(m_key)});
}

QString Roster::idSearchValue(const QString& fragment, const QString& previous)
{
    return fragment.isEmpty() ? previous : u"%"_s + fragment;
}

SqlCondition Roster::signScope(const QString& column) const
{
    const QString courseId = WorkshopRules::courseIdOfKey(m_key);
    if (courseId.isEmpty())
        return {column + u" = ?"_s, {m_key}};
    // A course sign key is longer than a workshop key; the length keeps out the workshop keys
    // of the other echelons, which begin with the same CourseId.
    return {u"("_s + column + u" = ? or ("_s + column + u" like ? ESCAPE '\\' and length("_s + column + u") > ?))"_s,
            {m_key, LikePrefix(courseId), int(m_key.size())}};
}

SqlCondition Roster::columnExpression(const QString& column, const QString& person) const
{
    if (column == u"CalID")
        return {u"'*****' || substr(COALESCE(ID, ''), 6, 5)"_s, {}};
    if (column == u"CalIoType")
        return {u"CASE WHEN CR_TYPE = ? THEN ? ELSE '' END"_s, {u"臨時"_s, u"臨時"_s}};
    if (column.startsWith(u"CalIoTime"_s)) {
        const QString suffix = column.mid(9);
        const bool signIn = suffix.isEmpty();
        const QString kind = signIn ? kSignInKind : QString::number(suffix.toInt() - 1);
        SqlCondition sub{u"(select p.IOTIME from PSIO p where p.IOTYPE = ? and "_s, {kind}};
        sub += signScope(u"p.INDEX_KEY"_s);
        sub += u" and p.IDNO = Booking."_s + person;
        if (signIn && !m_signDate.isEmpty())
            sub += SqlCondition{u" and p.IODATE = ?"_s, {m_signDate}};
        sub += u" order by p.RID limit 1)"_s;
        return sub;
    }
    return {column, {}};
}

SqlCondition Roster::query(const QList<SearchInput>& inputs, const QString& signDate)
{
    m_signDate = signDate.trimmed();
    m_firstField = firstColumnField(signType());
    m_where = BuildFormFilter(inputs, {}, {}, {});
    // Whatever the search boxes hold, the roster is the current workshop's (and without a
    // workshop there is none).
    m_where += SqlCondition{m_where.sql.isEmpty() ? u" where INDEX_KEY = ?"_s : u" and INDEX_KEY = ?"_s, {m_key}};
    if (m_key.trimmed().isEmpty())
        m_where += u" and 1 = 0"_s;
    m_sort.clear();
    m_hasQuery = true;
    return statement();
}

SqlCondition Roster::sortBy(const QString& field)
{
    const QString column = field == u"CalID" ? u"ID"_s : field;
    m_sort = ToggleGridSort(m_sort, column);
    return statement();
}

SqlCondition Roster::statement() const
{
    const QString person = personColumn();
    SqlCondition sql{u"select "_s, {}};
    bool first = true;
    for (const QString& column : allColumns(m_firstField)) {
        if (!first)
            sql += u", "_s;
        first = false;
        sql += columnExpression(column, person);
        sql += u" as "_s + column;
    }
    sql += u" from Booking "_s;
    sql += m_where;
    sql += u" order by "_s + (m_sort.isEmpty() ? u"CR_DATE"_s : m_sort);
    return sql;
}

QString Roster::signTime(const QString& person, const QString& kind, const QString& signDate) const
{
    const QString time = SignStore(m_ctx).firstTime(person, kind, signScope(u"index_key"_s), signDate);
    return kind == kSignInKind ? time : NormalizeTimeText(time, u"HH:MM"_s);
}

Roster::SignInResult Roster::manualSignIn(Person person, bool preBooking, const QString& kioskWorkshopKey,
                                          QString* generatedId)
{
    QSqlDatabase db = m_ctx.dm.Con1();
    // The sign is stored under the column the roster (and the kiosk) compare with PSIO.IDNO, so
    // the new sign-in shows in the roster and no second one can follow. A person without that
    // identifier is refused before anything is written.
    const bool byId = personColumn() == u"ID";
    if (!byId && person.idno.trimmed().isEmpty()) {
        const QString caption = layoutTitle(u"IDNO"_s).isEmpty() ? u"員工編號"_s : layoutTitle(u"IDNO"_s);
        m_ctx.prompter.message(person.name.trimmed() + u" 沒有"_s + caption + u"，無法簽到。請先在「單筆明細」填入"_s
                                   + caption + u"再簽到。"_s,
                               Prompter::Kind::Warning);
        return SignInResult::NoIdentifier;
    }
    if (person.id.trimmed().isEmpty()) {
        person.id = preBooking ? NextSerialWhere(db, u"Booking"_s, {u" Index_key = ? and "_s, {kioskWorkshopKey}},
                                                 u"VID"_s, u"ID"_s)
                               : NextSerial(db, u"PSPN"_s, u"VID"_s, u"ID"_s, 10);
        QString error;
        if (!ExecSqlQuiet(u"update PSPN set ID = ? where NAME = ? "_s, db, {person.id, person.name}, &error)
            || !ExecSqlQuiet(u"update Booking set ID = ? where NAME = ? AND index_key = ? "_s, db,
                             {person.id, person.name, m_key}, &error)) {
            m_ctx.prompter.message(SignInFailureText(error), Prompter::Kind::Error);
            return SignInResult::Failed;
        }
        if (generatedId)
            *generatedId = person.id;
    }
    const QString ident = (byId ? person.id : person.idno).trimmed();

    // A sign-in taken at the kiosk (under a course sign key), on any day, counts as well.
    const QDateTime now = m_ctx.clock.now();
    const RecordResult recorded = SignStore(m_ctx).record(
        {ident, FormatDateText(u"yyymmdd"_s, now), TimeToHHMMSS(now.time()), kSignInKind, m_key, u"IT"_s,
         m_ctx.settings.read(Keys::ComputerNo)},
        signScope(u"INDEX_KEY"_s));
    switch (recorded.outcome) {
    case RecordResult::Outcome::Stored:
        return SignInResult::Stored;
    case RecordResult::Outcome::Duplicate:
        return SignInResult::AlreadySigned;
    case RecordResult::Outcome::Failed:
        break;
    }
    m_ctx.prompter.message(SignInFailureText(recorded.error), Prompter::Kind::Error);
    return SignInResult::Failed;
}

bool Roster::needsRegistration(const QString& workshopKey) const
{
    if (workshopKey.isEmpty())
        return false;
    return m_ctx.dm.QueryScalar(u"select Bookin from Courses where "_s + WorkshopRules::KeySql + u" = ? "_s, {workshopKey})
               .toInt()
           != 0;
}

bool Roster::deleteAll()
{
    if (!m_hasQuery) {
        m_ctx.prompter.message(u"請先查尋資料"_s, Prompter::Kind::Warning);
        return false;
    }
    if (!AskYesNo(m_ctx.prompter, u"妳真的要清除嗎?"_s))
        return false;
    // The listing is limited to the workshop already; the delete says so again on its own.
    SqlCondition sql{u" delete  From Booking "_s, {}};
    sql += m_where;
    sql += SqlCondition{u" and INDEX_KEY = ?"_s, {m_key}};
    QString error;
    if (!ExecSqlQuiet(sql.sql, m_ctx.dm.Con1(), sql.args, &error)) {
        m_ctx.prompter.message(ErrorText(u"報名資料未刪除"_s, error), Prompter::Kind::Error);
        return false;
    }
    return true;
}

QStringList Roster::detailFields()
{
    return {u"NAME"_s,     u"ID"_s,       u"IDNO"_s,    u"BookingNo"_s, u"TEL"_s,      u"Mobile"_s,
            u"CARDID"_s,   u"eMail"_s,    u"BIRTHDAY"_s, u"JOBTYPE"_s,  u"GHour"_s,    u"Score"_s,
            u"CR_TYPE"_s,  u"CR_DATE"_s,  u"SEX"_s,     u"LINE"_s,      u"Address"_s,  u"ZIP"_s};
}

QVariantMap Roster::newRowValues() const
{
    return {{u"INDEX_KEY"_s, m_key},
            {u"CR_TYPE"_s, u"逐筆"_s},
            {u"CR_DATE"_s, FormatDateText(u"YYYY/MM/DD"_s, m_ctx.clock.today())},
            {u"JOBTYPE"_s, jobTypes().first()}};
}

QStringList Roster::jobTypes()
{
    return {u"學員"_s, u"講師"_s};
}

QVariantMap Roster::loadRow(int rid) const
{
    QSqlQuery q(m_ctx.dm.Con1());
    QVariantMap out;
    const QString sql = u"select * from Booking where RID = ?"_s;
    if (PrepareAndRun(q, sql, {rid}) && q.next()) {
        const QSqlRecord rec = WrittenNames(q.record(), sql, m_ctx.dm.Con1());
        for (int i = 0; i < rec.count(); ++i)
            out.insert(rec.fieldName(i), rec.value(i));
    }
    return out;
}

namespace {
bool knownColumn(const QString& c)
{
    return c == u"INDEX_KEY" || Roster::detailFields().contains(c);
}
} // namespace

int Roster::insertRow(const QVariantMap& values)
{
    QStringList columns, marks;
    SqlArgs args;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!knownColumn(it.key()))
            continue;
        columns.append(it.key());
        marks.append(u"?"_s);
        args.append(it.value().toString());
    }
    if (columns.isEmpty())
        return -1;
    QSqlQuery q(m_ctx.dm.Con1());
    QString error;
    if (!PrepareAndRun(q, u"insert into Booking ("_s + columns.join(u", "_s) + u") values ("_s + marks.join(u", "_s) + u')',
                       args, &error)) {
        m_ctx.prompter.message(error, Prompter::Kind::Error);
        return -1;
    }
    return InsertedRid(q, m_ctx.dm.Con1()).toInt();
}

bool Roster::updateRow(int rid, const QVariantMap& values)
{
    QList<QPair<QString, QVariant>> sets;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (knownColumn(it.key()))
            sets.append({it.key(), it.value().toString()});
    QString error;
    if (!UpdateColumnsByRid(u"Booking"_s, rid, sets, m_ctx.dm.Con1(), &error, u" and INDEX_KEY = ?"_s, {m_key})) {
        m_ctx.prompter.message(ErrorText(u"報名資料未儲存"_s, error), Prompter::Kind::Error);
        return false;
    }
    return true;
}

bool Roster::deleteRow(int rid)
{
    if (!ConfirmDelete(m_ctx.prompter))
        return false;
    return ExecSqlOn(u"delete from Booking where RID = ? and INDEX_KEY = ?"_s, m_ctx.dm.Con1(), &m_ctx.prompter,
                     {rid, m_key});
}
