#pragma once
// The roster (Booking rows) of one workshop: its query with the calculated sign-in columns,
// titles and visibility from the person layout codes, row editing, the manual sign-in and
// "全刪" (delete every row of the last query).

#include "Fun/Search.h"

#include <QStringList>
#include <QVariantMap>

struct AppContext;

class Roster final
{
    Q_DISABLE_COPY_MOVE(Roster)
public:
    explicit Roster(AppContext& ctx);

    void setWorkshopKey(const QString& key) { m_key = key; }
    const QString& workshopKey() const { return m_key; }

    // Title of the person layout's IDNO column (the default of the identifier settings).
    QString idnoCaption() const;
    // The roster column compared with PSIO.IDNO: "ID" when signs store the national ID,
    // "IDNO" when they store the employee number.
    QString personColumn() const;
    static QString personColumnFor(const QString& storeKind);

    // The workshop's sign-kind selection string (Courses.SignType).
    QString signType() const;
    // The field of the first grid column: "CalIoTime5" (evening arrivals) for a workshop
    // without sign-in/out but with evening kinds, "CalIoTime3" (noon arrivals) for one with
    // only noon kinds, "CalIoTime" otherwise.
    static QString firstColumnField(const QString& signType);
    static QString firstColumnTitle(const QString& field);

    // Grid columns in order, then the hidden ones the screen needs.
    static QStringList gridColumns(const QString& firstField);
    static QStringList allColumns(const QString& firstField);

    // CODE_DESC of the person layout row for `field` (empty when none).
    QString layoutTitle(const QString& field) const;
    struct FieldLayout {
        bool visible = true;
        QString caption;
    };
    // Mark -1 (any negative) hides a detail field and its label; the caption is the row's title.
    FieldLayout fieldLayout(const QString& field) const;

    // Distinct values of a Booking column within the workshop number.
    QStringList distinctValues(const QString& column) const;

    // The hidden ID search value: "%" + fragment, or the previous value for an empty fragment.
    static QString idSearchValue(const QString& fragment, const QString& previous);

    // Builds the roster statement from the search boxes and remembers its WHERE clause for
    // "全刪". `signDate` ("yyymmdd") limits the sign-in column to that day.
    SqlCondition query(const QList<SearchInput>& inputs, const QString& signDate);
    bool hasQuery() const { return m_hasQuery; }
    const SqlCondition& lastWhere() const { return m_where; }
    // Sort after a title click; the statement is rebuilt with it.
    SqlCondition sortBy(const QString& field);
    const QString& sortText() const { return m_sort; }
    SqlCondition statement() const;

    // The stored time of the person's first sign of `kind` in this workshop, or of that day
    // when `signDate` is given.
    QString signTime(const QString& person, const QString& kind, const QString& signDate = {}) const;

    struct Person {
        QString name;
        QString id;
        QString idno;
    };
    enum class SignInResult { Stored, AlreadySigned, NoIdentifier, Failed };
    // Sign-in typed in by the operator: a person without ID first gets a "VID" number (from PSPN,
    // or with `preBooking` from the kiosk workshop's roster); no second sign-in is stored. A person
    // without the stored identifier is refused with a message before anything is written; a
    // failed write is reported with its reason.
    SignInResult manualSignIn(Person person, bool preBooking, const QString& kioskWorkshopKey,
                              QString* generatedId = nullptr);

    // Whether a workshop requires registration (Courses.Bookin): the kiosk's pre-booking flag.
    bool needsRegistration(const QString& workshopKey) const;

    // "全刪": refuses without a query ("請先查尋資料"), asks "妳真的要清除嗎?" and deletes exactly
    // the rows of the last query. Returns whether rows were deleted.
    bool deleteAll();

    // Detail editing.
    static QStringList detailFields();
    // The roles a roster row can have: "學員" (trainee) first, "講師" (lecturer).
    static QStringList jobTypes();
    QVariantMap newRowValues() const;
    QVariantMap loadRow(int rid) const;
    int insertRow(const QVariantMap& values);
    bool updateRow(int rid, const QVariantMap& values);
    // Asks ConfirmDelete first.
    bool deleteRow(int rid);

    // Which PSIO rows are this workshop's signs: those stored under the workshop key (the manual
    // sign-in, the kiosk without a chosen course) and the kiosk's course sign keys, i.e. the
    // trimmed CourseId followed by a course code. Another echelon's workshop key is not one of
    // them. `column` is the INDEX_KEY column as the statement names it.
    SqlCondition signScope(const QString& column) const;

private:

    AppContext& m_ctx;
    QString m_key;
    QString m_signDate;
    QString m_firstField = QStringLiteral("CalIoTime");
    QString m_sort;
    SqlCondition m_where;
    bool m_hasQuery = false;
};
