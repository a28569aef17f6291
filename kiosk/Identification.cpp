#include "kiosk/Identification.h"

#include "Fun/SqlDialect.h"
#include "Fun/Statements.h"
#include "base/TDM.h"
#include "stores/CodeStore.h"
#include "stores/RosterStore.h"

#include <QRegularExpression>
#include <utility>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

const QString Identification::Tail5 = u"身分證末5碼"_s;
const QString Identification::FullId = u"身分證字號"_s;
const QString Identification::MaskedId = u"身分證遮號"_s;
const QString Identification::Nothing = u"無"_s;

QSqlDatabase Identification::db() const
{
    return m_dm.Con1();
}

QString Identification::readIdnoCaption(const QSqlDatabase& db)
{
    return CodeStore(db).layoutCaption(u"IDNO"_s);
}

bool Identification::layoutHasTitle(const QSqlDatabase& db, const QString& kind)
{
    return CodeStore(db).layoutHasCaption(kind);
}

QString Identification::Masked(const QString& id)
{
    const QString t = id.trimmed();
    if (t.size() == 10 && !t.startsWith(u"VID"_s))
        return u"*****"_s + t.mid(5, 5);
    return t;
}

int Identification::expectedLength(const QString& kind, int employeeNoLength) const
{
    if (kind == Tail5)
        return 5;
    if (isIdKind(kind))
        return 10;
    if (kind == idnoCaption)
        return employeeNoLength;
    return 5;
}

RosterScope Identification::rosterScope() const
{
    return {preBooking, preBooking ? servedKey : QString()};
}

QString Identification::keyColumn(const QString& kind) const
{
    if (isIdKind(kind))
        return u"ID"_s;
    if (kind == idnoCaption)
        return u"IDNO"_s;
    return {};
}

namespace {
// SQLite's NOCASE folds ASCII letters only.
QString foldAscii(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}
} // namespace

QStringList Identification::idsByTail(const QString& tail)
{
    // The roster's change counter, kept by triggers, moves only when Booking or PSPN change;
    // without it (a file from an older template) any change to the data counts.
    const QString scope = db().databaseName() + u'|' + table() + u'|' + (preBooking ? servedKey : QString());
    // With the counter kept, a map already read is used at once and the counter is read with
    // the person's row (GetIDName): one trip to the server less at every sign.
    if (scope == m_tails.scope && m_tails.stampKept && !m_tails.recheck) {
        m_tails.unchecked = true;
        return m_tails.ids.value(foldAscii(tail));
    }
    m_tails.recheck = false;
    m_tails.unchecked = false;
    if (scope != m_tails.scope)
        m_tails.stampKept = HasRosterStamp(db());
    const RosterStore roster(db());
    const QVariant stamp = m_tails.stampKept ? roster.stamp() : QVariant();
    if (!db().isOpen())
        return {}; // the server went away during the check: nothing to look in
    QString version;
    qint64 changes = -1;
    if (stamp.isValid()) {
        version = stamp.toString();
    } else {
        version = DataVersion(db());
        changes = OwnChangeCount(db());
    }
    if (scope != m_tails.scope || version != m_tails.dataVersion || changes != m_tails.changes) {
        m_tails.ids.clear();
        for (const QString& id : roster.ids(rosterScope()))
            m_tails.ids[foldAscii(id.mid(5, 5))].append(id);
        m_tails.scope = scope;
        m_tails.dataVersion = version;
        m_tails.changes = changes;
    }
    return m_tails.ids.value(foldAscii(tail));
}

void Identification::noteOwnSignWritten()
{
    if (m_tails.changes < 0)
        return; // the change counter tells roster changes apart from signs
    // Exactly one change since the map was checked: the sign just written, nothing else.
    const qint64 changes = OwnChangeCount(db());
    if (!m_tails.scope.isEmpty() && changes == m_tails.changes + 1)
        m_tails.changes = changes;
}

Identification::TailResult Identification::tailLookup(const QString& entry)
{
    TailResult result;
    result.id = entry;
    idFromRoster = false;
    const auto byTail = [this, &result](const QString& tail) {
        const QStringList ids = idsByTail(tail);
        if (ids.size() == 1) {
            result.id = ids.first().trimmed();
            idFromRoster = true;
            return;
        }
        if (ids.size() < 2)
            return;
        for (const RosterPerson& p : RosterStore(db()).byTail(rosterScope(), tail))
            result.choices.append({p.name, p.id, p.idno});
    };

    inputKind = Tail5;
    if (entry.size() == 5)
        byTail(entry);
    if (!result.choices.isEmpty())
        return result;
    inputKind = FullId;
    // An ID the tail lookup just took from the roster is there; only a typed one is counted.
    if (result.id.size() == 10 && !idFromRoster) {
        if (RosterStore(db()).countById(rosterScope(), result.id) == 0)
            byTail(result.id.right(5));
    }
    return result;
}

bool Identification::GetIDName(const QString& id, const QString& currentKind)
{
    lastId = id;
    lookedUpName.clear();
    m_found = {};
    const QString column = keyColumn(inputKind);
    if (!column.isEmpty() && db().isOpen()) {
        // The row's ID, IDNO and shown identifier come along: GetSaveId and GetShowId take them
        // from the same row instead of asking again.
        const bool withShown = showKind != Nothing && !showExpression.isEmpty();
        const bool checkMap = std::exchange(m_tails.unchecked, false);
        const RosterStore roster(db());
        const auto found = roster.find(rosterScope(), column, id, withShown ? showExpression : QString(), checkMap);
        const QVariant stamp = found ? found->stamp : checkMap ? roster.stamp() : QVariant();
        if (checkMap && db().isOpen() && stamp.toString() != m_tails.dataVersion) {
            m_tails.recheck = true;
            m_staleMap = true;
            errorText = u"("_s + Masked(id) + u")"_s + u"無此"_s + inputKind;
            return false;
        }
        if (found) {
            lookedUpName = found->person.name;
            m_found = {column, id, found->person.id, found->person.idno, withShown, found->shown};
        }
    }
    if (lookedUpName.trimmed().isEmpty()) {
        errorText = u"("_s + Masked(id) + u")"_s + u"無此"_s + inputKind;
        return false;
    }
    // With registration the name comes from the served workshop's roster itself, so a person
    // found here is registered; a sign-in needs no second look ("沒有報名" cannot arise).
    Q_UNUSED(currentKind)
    return true;
}

bool Identification::takeStaleMap()
{
    return std::exchange(m_staleMap, false);
}

QString Identification::GetSaveId(const QString& id) const
{
    if (inputKind == saveKind || (isIdKind(inputKind) && isIdKind(saveKind)))
        return id;
    QString from;
    QString to;
    if (inputKind == idnoCaption && isIdKind(saveKind)) {
        from = u"IDNO"_s;
        to = u"ID"_s;
    } else if (isIdKind(inputKind) && saveKind == idnoCaption) {
        from = u"ID"_s;
        to = u"IDNO"_s;
    } else {
        return {};
    }
    if (m_found.column == from && m_found.key == id)
        return to == u"ID"_s ? m_found.id : m_found.idno;
    return RosterStore(db()).otherId(rosterScope(), from, to, id);
}

QString Identification::get_FieldType(const QString& kind) const
{
    const QString trimmed = kind.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Only real columns of the roster make it into the statement.
    static const QRegularExpression name(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    const QSqlRecord columns = TableColumns(table(), db());
    QStringList parts;
    for (const QString& part : trimmed.split(u':')) {
        const QString seq = CodeStore(db()).layoutColumn(part.trimmed());
        if (seq.isEmpty() || !name.match(seq).hasMatch() || columns.indexOf(seq) < 0)
            return {};
        parts.append(u"COALESCE("_s + seq + u",'')"_s);
    }
    return parts.join(u" || ':' || "_s);
}

QString Identification::GetShowId(const QString& id) const
{
    QString text;
    if (inputKind == showKind) {
        text = id;
    } else {
        const QString column = keyColumn(inputKind);
        if (m_found.hasShown && m_found.column == column && m_found.key == id)
            text = m_found.shown;
        else if (showKind != Nothing && !column.isEmpty() && !showExpression.isEmpty())
            text = RosterStore(db()).shownOf(preBooking, column, showExpression, id);
    }
    // A national ID is never shown in full; generated "VID" numbers are.
    QString shown = text;
    if (isIdKind(showKind))
        shown = text.mid(5, 5);
    else if (showKind.startsWith(FullId))
        shown = text.mid(5);
    if (text.size() == 10 && !text.startsWith(u"VID"_s))
        shown = text.mid(5, 5);
    return shown;
}
