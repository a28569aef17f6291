/*
 * Backs the sign browser of one workshop. query() stores the search inputs, and statement()
 * rebuilds the PSIO statement from them, the kind and way names, the roster key column and the
 * current sort, so a title click re-sorts the same search. Counts run one query per kind. Changes
 * and deletes are limited to the workshop's CourseId, and photoFile() carries its sub-folder from
 * one call to the next.
 */
#include "records/SignBrowser.h"

#include "Fun/Dialogs.h"
#include "Fun/ErrorText.h"
#include "Fun/GridText.h"
#include "Fun/Settings.h"
#include "base/AppContext.h"
#include "base/TDM.h"
#include "kiosk/PhotoFiles.h"
#include "records/Roster.h"
#include "base/SignKindNames.h"
#include "stores/CodeStore.h"
#include "stores/CourseStore.h"
#include "stores/SignStore.h"

#include <QSqlError>

using namespace Qt::StringLiterals;

SignBrowser::SignBrowser(AppContext& ctx) : m_ctx(ctx) {}

void SignBrowser::setWorkshopKey(const QString& key)
{
    m_key = key;
}

QString SignBrowser::courseId() const
{
    const QString stored = CourseStore(m_ctx.dm.Con1()).courseIdOf(m_key);
    // Without a stored CourseId, the key loses its last two characters and is trimmed: "A1234 07"
    // gives "A1234". qMin keeps chopped() within a key shorter than two characters, which gives
    // empty text.
    return stored.isEmpty() ? m_key.chopped(qMin<qsizetype>(2, m_key.size())).trimmed() : stored;
}

QString SignBrowser::storeKind() const
{
    const QString caption = CodeStore(m_ctx.dm.Con1()).layoutCaption(u"IDNO"_s);
    return m_ctx.settings.read(Keys::IdStoreKind, caption);
}

QString SignBrowser::keyColumn() const
{
    return Roster::personColumnFor(storeKind());
}

QStringList SignBrowser::kindItems()
{
    // An empty first item, then code:name pairs such as "2:午到"; eight items in all.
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
    // Calculated columns sort by the stored columns they show, and CalID sorts by IDNO. Any other
    // field goes to ToggleGridSort unchanged.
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
    SignStore::BrowseNames names;
    // Names are given for kinds 0 to 5 and 9, and for the ways KB and SC only.
    for (const QString& k : {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"9"_s})
        names.kinds.append({k, SignKindNames::kindName(k)});
    for (const QString& w : {u"KB"_s, u"SC"_s})
        names.ways.append({w, SignKindNames::wayName(w)});
    return SignStore::browseStatement(m_inputs, keyColumn(), m_key, names, m_sort);
}

int SignBrowser::count(const QList<SearchInput>& inputs, const QString& kind) const
{
    return SignStore(m_ctx).countBrowsed(inputs, keyColumn(), kind);
}

QStringList SignBrowser::countLabels(const QList<SearchInput>& inputs) const
{
    QStringList out;
    // Kinds 0 to 5 only, so this makes six count queries and six labels such as "簽退(3)"; kind 9 is
    // not counted.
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
    // m_subFolder is passed back in, so each call's result feeds the next one.
    m_subFolder = PhotoSubFolder(m_ctx.settings.read(Keys::PhotoFolderRule), m_key,
                                 m_ctx.settings.readInt(Keys::CourseIdLength), ioDate, m_subFolder);
    const SignPhotoInfo sign{m_key, idno.trimmed(), ioDate.trimmed(), ioTime.trimmed(), ioType.trimmed(),
                             ioWay.trimmed()};
    return PhotoFilePath(PhotoRoot(m_ctx.settings), m_subFolder, sign);
}

bool SignBrowser::isEditableField(const QString& field)
{
    // The model uses the same list to decide which cells are editable.
    static const QStringList editable{u"DOOR"_s, u"IODATE"_s, u"IOTIME"_s, u"INDEX_KEY"_s, u"SEATS"_s, u"NET"_s};
    return editable.contains(field);
}

bool SignBrowser::updateSign(int rid, const QVariantMap& values)
{
    QList<QPair<QString, QVariant>> sets;
    // Values go as text, and any column outside the editable list is dropped.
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
    // As in updateSign(), only a sign under courseId() can be removed.
    if (!SignStore(m_ctx).remove(rid, courseId(), &error)) {
        m_ctx.prompter.message(ErrorText(u"簽到資料未刪除"_s, error), Prompter::Kind::Error);
        return false;
    }
    return true;
}
