#include "records/SignBrowser.h"

#include "Fun/Dialogs.h"
#include "Fun/ErrorText.h"
#include "Fun/GridText.h"
#include "Fun/Settings.h"
#include "app/AppContext.h"
#include "app/TDM.h"
#include "kiosk/PhotoFiles.h"
#include "records/Roster.h"
#include "records/SignKindNames.h"
#include "stores/SignStore.h"
#include "workshop/WorkshopRules.h"

#include <QSqlError>

using namespace Qt::StringLiterals;

SignBrowser::SignBrowser(AppContext& ctx) : m_ctx(ctx) {}

void SignBrowser::setWorkshopKey(const QString& key)
{
    m_key = key;
}

QString SignBrowser::courseId() const
{
    const QString stored =
        m_ctx.dm.QueryScalar(u"select trim(CourseId) from Courses where "_s + WorkshopRules::KeySql + u" = ? "_s, {m_key})
            .toString();
    return stored.isEmpty() ? m_key.chopped(qMin<qsizetype>(2, m_key.size())).trimmed() : stored;
}

QString SignBrowser::storeKind() const
{
    const QString caption = m_ctx.dm
                                .QueryScalar(u"select CODE_DESC from SYS_code where CODE_TYPE = ? and "
                                             "upper(CODE_SEQ) = ? "_s,
                                             {u"PSPN_DBGRID1"_s, u"IDNO"_s})
                                .toString();
    return m_ctx.settings.read(Keys::IdStoreKind, caption);
}

QString SignBrowser::keyColumn() const
{
    return Roster::personColumnFor(storeKind());
}

QStringList SignBrowser::kindItems()
{
    QStringList out{QString(), u"0:簽到"_s, u"1:簽退"_s};
    for (int k = 2; k <= 5; ++k)
        out.append(QString::number(k) + u':' + SignKindNames::kioskCaption(k));
    out.append(u"9:點名"_s);
    return out;
}

QStringList SignBrowser::wayItems()
{
    return {QString(), u"SR:感應"_s, u"SC:螢幕"_s, u"KB:鍵盤"_s};
}

QStringList SignBrowser::gridColumns()
{
    return {u"DOOR"_s, u"CalID"_s, u"NameLookup"_s, u"IODATE"_s, u"IOTIME"_s,
            u"IotypeCal"_s, u"IOWAYCal"_s, u"INDEX_KEY"_s, u"NTP"_s};
}

QStringList SignBrowser::columns()
{
    return gridColumns()
           + QStringList{u"SEATS"_s, u"GHourLookup"_s, u"NET"_s, u"IODateCal"_s, u"RID"_s, u"IDNO"_s,
                         u"IOTYPE"_s, u"IOWay"_s, u"CardLookup"_s};
}

SqlCondition SignBrowser::query(const QList<SearchInput>& inputs)
{
    m_inputs = inputs;
    return statement();
}

SqlCondition SignBrowser::sortBy(const QString& field)
{
    QString column = field;
    if (field == u"IODateCal")
        column = u"IODATE"_s;
    else if (field == u"IotypeCal")
        column = u"IOTYPE"_s;
    else if (field == u"IOWAYCal")
        column = u"IOWAY"_s;
    else if (field == u"CalID")
        column = u"IDNO"_s;
    m_sort = ToggleGridSort(m_sort, column);
    return statement();
}

SqlCondition SignBrowser::statement() const
{
    const QString key = keyColumn();
    auto lookup = [&](const QString& column) {
        return SqlCondition{u"(select b."_s + column + u" from Booking b where b.INDEX_KEY = ? and b."_s + key
                                + u" = PSIO.IDNO order by b.RID limit 1)"_s,
                            {m_key}};
    };
    SqlCondition kindCase{u"CASE IOTYPE"_s, {}};
    for (const QString& k : {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"9"_s})
        kindCase += SqlCondition{u" WHEN ? THEN ?"_s, {k, SignKindNames::kindName(k)}};
    kindCase += u" ELSE '' END"_s;

    SqlCondition sql{u" select DOOR, '*****' || substr(COALESCE(IDNO, ''), 6, 5) as CalID, "_s, {}};
    sql += lookup(u"NAME"_s);
    sql += u" as NameLookup, IODATE, IOTIME, "_s;
    sql += kindCase;
    sql += SqlCondition{u" as IotypeCal, CASE upper(IOWay) WHEN ? THEN ? WHEN ? THEN ? ELSE '' END as IOWAYCal, "
                        "INDEX_KEY, NTP, SEATS, "_s,
                        {u"KB"_s, SignKindNames::wayName(u"KB"_s), u"SC"_s, SignKindNames::wayName(u"SC"_s)}};
    sql += lookup(u"GHour"_s);
    sql += u" as GHourLookup, NET, CASE WHEN length(IODATE) = 7 THEN (CAST(substr(IODATE, 1, 3) AS INTEGER) + 1911)"
           " || '-' || substr(IODATE, 4, 2) || '-' || substr(IODATE, 6, 2) ELSE '' END as IODateCal, RID, IDNO,"
           " IOTYPE, IOWay, "_s;
    sql += lookup(u"CARDID"_s);
    sql += u" as CardLookup from PSIO"_s;
    SqlCondition out = BuildFormFilter(m_inputs, sql, u"select "_s + key + u" from Booking  "_s, u" IDNO "_s);
    out += u" order by "_s + (m_sort.isEmpty() ? u"RID"_s : m_sort);
    return out;
}

int SignBrowser::count(const QList<SearchInput>& inputs, const QString& kind) const
{
    // The name condition goes through the same key column as the list, so counts match the rows.
    const SqlCondition base{u"select count(*) from PSIO  "_s, {}};
    SqlCondition sql = BuildFormFilter(inputs, base, u"select "_s + keyColumn() + u" from Booking "_s, u" IDNO "_s);
    sql += sql.sql == base.sql ? u" where "_s : u" and "_s;
    sql += SqlCondition{u"   IOtype = ? "_s, {kind}};
    return m_ctx.dm.QueryScalar(sql.sql, sql.args).toInt();
}

QStringList SignBrowser::countLabels(const QList<SearchInput>& inputs) const
{
    QStringList out;
    for (int k = 0; k <= 5; ++k) {
        const QString kind = QString::number(k);
        out.append(SignKindNames::kindName(kind) + u'(' + QString::number(count(inputs, kind)) + u')');
    }
    return out;
}

bool SignBrowser::photosOn() const
{
    return m_ctx.settings.readBool(Keys::PhotoOnSign);
}

QString SignBrowser::photoFile(const QString& idno, const QString& ioDate, const QString& ioTime,
                               const QString& ioType, const QString& ioWay)
{
    m_subFolder = PhotoSubFolder(m_ctx.settings.read(Keys::PhotoFolderRule), m_key,
                                 m_ctx.settings.readInt(Keys::CourseIdLength), ioDate, m_subFolder);
    const SignPhotoInfo sign{m_key, idno.trimmed(), ioDate.trimmed(), ioTime.trimmed(), ioType.trimmed(),
                             ioWay.trimmed()};
    return PhotoFilePath(PhotoRoot(m_ctx.settings), m_subFolder, sign);
}

bool SignBrowser::isEditableField(const QString& field)
{
    static const QStringList editable{u"DOOR"_s, u"IODATE"_s, u"IOTIME"_s, u"INDEX_KEY"_s, u"SEATS"_s, u"NET"_s};
    return editable.contains(field);
}

bool SignBrowser::updateSign(int rid, const QVariantMap& values)
{
    QList<QPair<QString, QVariant>> sets;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (isEditableField(it.key()))
            sets.append({it.key(), it.value().toString()});
    QString error;
    // Only a sign of this workshop number changes, whatever the search boxes listed.
    if (!SignStore(m_ctx).update(rid, sets, courseId(), &error)) {
        m_ctx.prompter.message(ErrorText(u"簽到資料未儲存"_s, error), Prompter::Kind::Error);
        return false;
    }
    return true;
}

bool SignBrowser::deleteSign(int rid)
{
    if (!ConfirmDelete(m_ctx.prompter))
        return false;
    QString error;
    if (!SignStore(m_ctx).remove(rid, courseId(), &error)) {
        m_ctx.prompter.message(ErrorText(u"簽到資料未刪除"_s, error), Prompter::Kind::Error);
        return false;
    }
    return true;
}
