#pragma once
// The rules of the course screen: loading and storing class periods, the checks before a period
// is stored, the lecturer joining the roster, the delete question, and the period-day string
// (DateBet) of the workshop rebuilt from the days that have courses.

#include "stores/CourseRow.h"
#include "stores/StoreResult.h"

#include <QDate>
#include <QList>
#include <QStringList>

struct AppContext;

struct SubjectCode {
    QString code;        // CODE_SEQ, stored in CNo4
    QString description; // CODE_DESC
};

class CourseRules final
{
    Q_DISABLE_COPY_MOVE(CourseRules)
public:
    explicit CourseRules(AppContext& ctx) : m_ctx(ctx) {}

    // Rows of the workshop; `sortField` is a column of the list (optionally + " DESC"), empty
    // for date and start order.
    QList<CourseRow> load(const QString& screenKey, const QString& sortField = QString()) const;
    CourseRow loadOne(int rid) const;

    // The refusal message of the checks before posting, in their order, or "" when the row may be
    // stored. `remembered` holds the row's values when it was scrolled to.
    QString checkBeforePost(const CourseRow& row, const QString& screenKey,
                            const RememberedCourse& remembered) const;

    // The checks; a refusal is shown through the prompter and false returned (the row stays in
    // editing). On success INDEX_KEY becomes the screen key.
    bool ADO_CourseBeforePost(CourseRow& row, const QString& screenKey,
                              const RememberedCourse& remembered) const;

    // Inserts (rid 0, then set) or updates the row. False with `error` when the database refused.
    bool store(CourseRow& row, QString* error = nullptr) const;

    // After a post: a lecturer with a ten-character ID and a name joins the workshop's roster as
    // "講師" once.
    void ADO_CourseAfterPost(const CourseRow& row, const QString& workshopKey) const;

    // Asks "刪除這筆 課程名稱: <subject> 的資料? ??" with "刪除" / "取消"; true to delete.
    bool confirmDelete(const CourseRow& row) const;
    bool remove(int rid) const;

    // National ID of the workshop's roster entry with this name; "" when none.
    QString lecturerIdFor(const QString& workshopKey, const QString& name) const;

    // Distinct values of Subject, TimeStart, TimeEnd or teacher over all workshops.
    QStringList distinctValues(const QString& column) const;

    // The subject codes of the commissioned-training number's type, by CODE_SEQ.
    QList<SubjectCode> subjectCodes() const;

    // A break or roll-call time as left by the operator: blank, or exactly five characters.
    static bool isTimeFieldTextValid(const QString& text);

    // The period-day string for a workshop from its first day with courses on the given days
    // (any order, repeats allowed); days outside the workshop are ignored.
    static QString BuildDateBet(const QDate& first, const QDate& last, const QList<QDate>& courseDays);

    // Rewrites DateBet of the workshop from the days of its courses; returns the stored text, or a
    // null text when the workshop or its dates are not found.
    QString rewriteDateBet(const QString& workshopKey) const;

private:
    // Shows a store's failure; whether it succeeded.
    bool showFailure(const StoreResult<void>& result) const;

    AppContext& m_ctx;
};
