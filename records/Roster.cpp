/*
 * Backs the roster screen of one workshop. query() turns the search boxes into a WHERE clause
 * pinned to the workshop key and remembers it. statement() joins that clause with the first
 * sign-in column chosen from the course's sign type, the identifier column from the settings and
 * the PSIO scope of signScope(), and deleteAll() reuses the same remembered clause.
 * setWorkshopKey() must come first, because every store call and every scope here uses m_key. Row
 * edits pass only known Booking columns, and manualSignIn() writes a kind-0 sign under the same
 * identifier column the roster compares.
 */
#include "records/Roster.h"

#include "Fun/DateText.h"
#include "Fun/Clock.h"
#include "Fun/Dialogs.h"
#include "Fun/ErrorText.h"
#include "Fun/GridText.h"
#include "Fun/Serial.h"
#include "Fun/Settings.h"
#include "Fun/SqlDialect.h"
#include "Fun/TextToInt.h"
#include "base/AppContext.h"
#include "base/TDM.h"
#include "kiosk/KioskTexts.h"
#include "base/SignKindNames.h"
#include "stores/CodeStore.h"
#include "stores/CourseStore.h"
#include "stores/RosterStore.h"
#include "stores/SignStore.h"
#include "workshop/WorkshopRules.h"

#include <QSqlDatabase>

using namespace Qt::StringLiterals;

namespace {

// Kind code of a sign-in: manualSignIn() stores it, and signTime() returns times of this kind
// without reformatting them.
const QString kSignInKind = u"0"_s;

// Message for both failed writes of manualSignIn(), with the engine's text under the heading
// 簽到未儲存.
QString SignInFailureText(const QString& engineText)
{
    return ErrorText(u"簽到未儲存"_s, engineText);
}

} // namespace

Roster::Roster(AppContext& ctx) : m_ctx(ctx) {}

QString Roster::idnoCaption() const
{
    return CodeStore(m_ctx.dm.Con1()).layoutCaption(u"IDNO"_s);
}

QString Roster::personColumnFor(const QString& storeKind)
{
    // The IDNO column's title (the default) and any other kind keep the employee number.
    return storeKind == u"身分證字號" || storeKind == u"身分證遮號" ? u"ID"_s : u"IDNO"_s;
}

QString Roster::personColumn() const
{
    // An unset setting falls back to the IDNO caption, so the result is "IDNO" unless that caption
    // itself reads 身分證字號 or 身分證遮號.
    return personColumnFor(m_ctx.settings.read(Keys::IdStoreKind, idnoCaption()));
}

QString Roster::signType() const
{
    // Read from the course row on each call; query() uses it to pick the first grid column.
    return CourseStore(m_ctx.dm.Con1()).signTypeOf(m_key);
}

QString Roster::firstColumnField(const QString& signType)
{
    // The sign type is read as three two-character flags: sign-in/out, noon, evening. mid() past
    // the end yields empty text, so a short string ends at CalIoTime. Examples: "000011" gives
    // CalIoTime5, "001100" gives CalIoTime3, "001111" gives CalIoTime5 because the evening test
    // comes first, and "110000" gives CalIoTime.
    const QString first = signType.mid(0, 2), noon = signType.mid(2, 2), evening = signType.mid(4, 2);
    if (first == u"00" && evening == u"11")
        return u"CalIoTime5"_s;
    if (first == u"00" && evening == u"00" && noon == u"11")
        return u"CalIoTime3"_s;
    return u"CalIoTime"_s;
}

QString Roster::firstColumnTitle(const QString& field)
{
    // Titles follow the kind the column holds: kind 4 for evening arrivals and kind 2 for noon
    // arrivals.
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
    // The hidden columns are appended after the grid's seven, skipping any already present, so the
    // first field is never listed twice. For every field firstColumnField() returns, the list has
    // 18 names.
    for (const QString& c : {u"RID"_s, u"ID"_s, u"IDNO"_s, u"CR_TYPE"_s, u"CalIoType"_s, u"CalIoTime"_s,
                             u"CalIoTime1"_s, u"CalIoTime2"_s, u"CalIoTime3"_s, u"CalIoTime4"_s, u"CalIoTime5"_s,
                             u"CalIoTime6"_s})
        if (!out.contains(c))
            out.append(c);
    return out;
}

QString Roster::layoutTitle(const QString& field) const
{
    return CodeStore(m_ctx.dm.Con1()).layoutCaption(field);
}

Roster::FieldLayout Roster::fieldLayout(const QString& field) const
{
    FieldLayout out;
    // The mark is looked up with the field upper-cased (for example "eMail" as "EMAIL"); only a
    // negative number hides the field.
    out.visible = TextToInt(CodeStore(m_ctx.dm.Con1()).layoutMark(field.toUpper())) >= 0;
    out.caption = layoutTitle(field);
    return out;
}

QStringList Roster::distinctValues(const QString& column) const
{
    return RosterStore(m_ctx.dm.Con1()).distinctValues(column, m_key);
}

QString Roster::idSearchValue(const QString& fragment, const QString& previous)
{
    // Example: "56789" gives "%56789". An empty fragment returns `previous` unchanged, so the
    // hidden box keeps its last value.
    return fragment.isEmpty() ? previous : u"%"_s + fragment;
}

SqlCondition Roster::signScope(const QString& column) const
{
    // The course id is derived from the workshop key, so signs stored under course sign keys are
    // matched alongside those stored under the key itself.
    return SignStore::workshopScope(column, m_key, WorkshopRules::courseIdOfKey(m_key));
}

SqlCondition Roster::query(const QList<SearchInput>& inputs, const QString& signDate)
{
    // The date, first field, WHERE clause and sort are all stored, because statement() rebuilds
    // from them on every later sort and reload.
    m_signDate = signDate.trimmed();
    m_firstField = firstColumnField(signType());
    m_where = BuildFormFilter(inputs, {}, {}, {});
    // Whatever the search boxes hold, the roster is the current workshop's (and without a
    // workshop there is none).
    m_where += SqlCondition{m_where.sql.isEmpty() ? u" where INDEX_KEY = ?"_s : u" and INDEX_KEY = ?"_s, {m_key}};
    // A blank key still binds an INDEX_KEY condition, and the added false clause ensures that no
    // row matches.
    if (m_key.trimmed().isEmpty())
        m_where += u" and 1 = 0"_s;
    // A new search drops the previous sort. A title click can add one again through sortBy().
    m_sort.clear();
    m_hasQuery = true;
    return statement();
}

SqlCondition Roster::sortBy(const QString& field)
{
    // CalID is a calculated grid column, so it sorts by the stored ID column.
    const QString column = field == u"CalID" ? u"ID"_s : field;
    m_sort = ToggleGridSort(m_sort, column);
    return statement();
}

SqlCondition Roster::statement() const
{
    return RosterStore::listStatement(allColumns(m_firstField), personColumn(), signScope(u"p.INDEX_KEY"_s), m_signDate,
                                      m_where, m_sort);
}

QString Roster::signTime(const QString& person, const QString& kind, const QString& signDate) const
{
    const QString time = SignStore(m_ctx).firstTime(person, kind, signScope(u"index_key"_s), signDate);
    // Sign-in times (kind "0") come back as stored; every other kind is normalized to "HH:MM".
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
    // This check runs before any serial is taken or any row is changed, so a refused person leaves
    // nothing written.
    if (!byId && person.idno.trimmed().isEmpty()) {
        // The message names the layout's IDNO title, or 員工編號 when the layout has none.
        const QString caption = layoutTitle(u"IDNO"_s).isEmpty() ? u"員工編號"_s : layoutTitle(u"IDNO"_s);
        m_ctx.prompter.message(person.name.trimmed() + u" 沒有"_s + caption + u"，無法簽到。請先在「單筆明細」填入"_s
                                   + caption + u"再簽到。"_s,
                               Prompter::Kind::Warning);
        return SignInResult::NoIdentifier;
    }
    // Only a person without an ID gets one. With preBooking, the next VID is counted within the
    // kiosk workshop's Booking rows; otherwise it is taken from PSPN.
    if (person.id.trimmed().isEmpty()) {
        person.id = preBooking ? NextSerialWhere(db, u"Booking"_s, {u" Index_key = ? and "_s, {kioskWorkshopKey}},
                                                 u"VID"_s, u"ID"_s)
                               : NextSerial(db, u"PSPN"_s, u"VID"_s, u"ID"_s, 10);
        // The new ID is stored before the sign, and a failure here ends the sign-in with nothing
        // recorded.
        const StoreResult<void> given = RosterStore(db).giveId(person.name, person.id, m_key);
        if (!given) {
            m_ctx.prompter.message(SignInFailureText(given.error().engine), Prompter::Kind::Error);
            return SignInResult::Failed;
        }
        if (generatedId)
            *generatedId = person.id;
    }
    // With byId, an ID generated just above becomes the sign's identifier.
    const QString ident = (byId ? person.id : person.idno).trimmed();

    // A sign-in taken at the kiosk (under a course sign key), on any day, counts as well.
    const QDateTime now = m_ctx.clock.now();
    // The date ("yyymmdd") and the time come from the same clock reading. The scope lets record()
    // find an earlier sign-in and report Duplicate instead of storing a second one.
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
    // An empty key counts as no registration and is answered without a query.
    if (workshopKey.isEmpty())
        return false;
    return CourseStore(m_ctx.dm.Con1()).needsRegistration(workshopKey);
}

bool Roster::deleteAll()
{
    // Before any query, m_where holds no workshop condition, so the operator is told to search
    // first.
    if (!m_hasQuery) {
        m_ctx.prompter.message(u"請先查尋資料"_s, Prompter::Kind::Warning);
        return false;
    }
    if (!AskYesNo(m_ctx.prompter, u"妳真的要清除嗎?"_s))
        return false;
    // The remembered WHERE clause, with the workshop key passed again, limits the delete to the
    // rows last listed.
    const StoreResult<void> removed = RosterStore(m_ctx.dm.Con1()).removeWhere(m_where, m_key);
    if (!removed) {
        m_ctx.prompter.message(ErrorText(removed.error().message, removed.error().engine), Prompter::Kind::Error);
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
    // JOBTYPE defaults to the first role, 學員, and CR_DATE defaults to today as "YYYY/MM/DD".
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
    return RosterStore(m_ctx.dm.Con1()).row(rid);
}

namespace {
// Only INDEX_KEY and the detail fields may be written; grid-only columns such as RID or the
// CalIoTime columns are dropped.
bool knownColumn(const QString& c)
{
    return c == u"INDEX_KEY" || Roster::detailFields().contains(c);
}
} // namespace

int Roster::insertRow(const QVariantMap& values)
{
    QVariantMap known;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (knownColumn(it.key()))
            known.insert(it.key(), it.value());
    // Nothing to insert returns -1 without a message, the same value a failed insert returns.
    if (known.isEmpty())
        return -1;
    const StoreResult<int> rid = RosterStore(m_ctx.dm.Con1()).insert(known);
    if (!rid) {
        m_ctx.prompter.message(ErrorText(rid.error().message, rid.error().engine), Prompter::Kind::Error);
        return -1;
    }
    return *rid;
}

bool Roster::updateRow(int rid, const QVariantMap& values)
{
    // Values are sent as text, and the workshop key limits the update to a row of this workshop.
    QList<QPair<QString, QVariant>> sets;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (knownColumn(it.key()))
            sets.append({it.key(), it.value().toString()});
    const StoreResult<void> updated = RosterStore(m_ctx.dm.Con1()).update(rid, sets, m_key);
    if (!updated) {
        m_ctx.prompter.message(ErrorText(updated.error().message, updated.error().engine), Prompter::Kind::Error);
        return false;
    }
    return true;
}

bool Roster::deleteRow(int rid)
{
    if (!ConfirmDelete(m_ctx.prompter))
        return false;
    const StoreResult<void> removed = RosterStore(m_ctx.dm.Con1()).remove(rid, m_key);
    if (!removed)
        m_ctx.prompter.message(ErrorText(removed.error().message, removed.error().engine), Prompter::Kind::Error);
    // Returns false both for a declined confirmation and for a failed delete; only the latter
    // shows a message.
    return removed.ok();
}
