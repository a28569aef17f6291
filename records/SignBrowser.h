#pragma once
// The recorded signs (PSIO) of one workshop number: the search statement with the calculated
// and roster lookup columns, counts per kind, the sort after a title click, the photo file of a
// sign, in-place changes and delete.

#include "Fun/Search.h"

#include <QStringList>
#include <QVariantMap>

struct AppContext;

class SignBrowser final
{
    Q_DISABLE_COPY_MOVE(SignBrowser)
public:
    explicit SignBrowser(AppContext& ctx);

    void setWorkshopKey(const QString& key);
    const QString& workshopKey() const { return m_key; }
    // Trimmed CourseId of the workshop (the preset of the INDEX_KEY search box).
    QString courseId() const;

    // Setting "簽到退識別儲存種類" (default the IDNO column's title); also the second column's title.
    QString storeKind() const;
    // Roster column matched with PSIO.IDNO: "ID" for the national ID, "IDNO" otherwise.
    QString keyColumn() const;

    static QStringList kindItems();
    static QStringList wayItems();

    // Columns of the statement: the grid's nine in order, then the hidden ones.
    static QStringList columns();
    static QStringList gridColumns();

    // The sign statement for the search boxes, in RID order (or the chosen sort).
    SqlCondition query(const QList<SearchInput>& inputs);
    // Sort after a click on the title of `field`; calculated fields sort by their stored column,
    // lookup fields do not sort.
    SqlCondition sortBy(const QString& field);
    const QString& sortText() const { return m_sort; }
    SqlCondition statement() const;

    // Number of signs of `kind` matching the search boxes.
    int count(const QList<SearchInput>& inputs, const QString& kind) const;
    // "簽到(n)", "簽退(n)", "午到(n)", "午退(n)", "晚到(n)", "晚退(n)".
    QStringList countLabels(const QList<SearchInput>& inputs) const;

    bool photosOn() const;
    // Photo file of a sign under the current sub-folder rule.
    QString photoFile(const QString& idno, const QString& ioDate, const QString& ioTime, const QString& ioType,
                      const QString& ioWay);

    // Stores changed cells of one sign; only columns of the sign itself.
    bool updateSign(int rid, const QVariantMap& values);
    // Asks ConfirmDelete first.
    bool deleteSign(int rid);

    static bool isEditableField(const QString& field);

private:
    AppContext& m_ctx;
    QString m_key;
    QString m_sort;
    QString m_subFolder;
    QList<SearchInput> m_inputs;
};
