#pragma once
// The workshop screen's logic over its records (CourseStore keeps them): search, numbering of new
// records, the checks and steps around a save, deletion, the number lock, the start of the
// kiosk and the look-up lists. Messages go through the context's prompter.

#include "Fun/Search.h"
#include "stores/StoreResult.h"
#include "stores/WorkshopRecord.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <optional>

struct AppContext;

class WorkshopDesk final
{
    Q_DISABLE_COPY_MOVE(WorkshopDesk)
public:
    explicit WorkshopDesk(AppContext& ctx);

    // The workshops matching the search boxes; ordered by DateStart and Echelon, newest first,
    // unless a grid sort text (a column, optionally " DESC") is given.
    QList<WorkshopRecord> search(const QList<SearchInput>& inputs, const QString& sortText = {}) const;
    std::optional<WorkshopRecord> load(qint64 rid) const;

    // Course number length ("課程編號長度") and prefix ("課程編號格式") of new numbers.
    int courseIdLength() const;
    QString courseIdPrefix() const;
    // The next free workshop number.
    QString nextCourseId() const;
    // A new record: the next number, echelon "00" and the remembered defaults.
    WorkshopRecord newRecord() const;

    // The checks before writing ("課程編號重覆" refuses), the write, and the steps after it
    // (current workshop key, remembered defaults, lecturer on the roster). On success `rec`
    // holds what was stored, with its RID.
    bool save(WorkshopRecord& rec);
    // Asks "刪除這筆 科目名稱：<Course> ??"; only the workshop row goes, its courses, roster and
    // signs stay. False when refused or failed.
    bool remove(const WorkshopRecord& rec);

    // Whether CourseId and Echelon are blank (then "尚未選定課程" applies).
    static bool isChosen(const WorkshopRecord& rec);
    // Shows "尚未選定課程" when the record is not chosen.
    bool requireChosen(const WorkshopRecord& rec);

    // The number may not change once the workshop has courses or signs (signs are stored under
    // keys that begin with the workshop number; renaming would orphan them).
    bool numberLocked(const WorkshopRecord& rec) const;

    // The start rules of "開始簽到退"; on success sets the current workshop key and the kiosk
    // start flag.
    bool startKiosk(const WorkshopRecord& rec);

    // Marks every person with a sign under the workshop number (STATUS 'A').
    bool markPersonsFromSigns(const WorkshopRecord& rec);

    // Subject codes (CODE_SEQ, CODE_DESC) of "課程科目" + the commission letter.
    QList<QPair<QString, QString>> subjectCodes() const;
    // Distinct times of this year's and later workshops ("TimeStart" or "TimeEnd").
    QStringList distinctTimes(const QString& column) const;
    QStringList distinctPlaces() const;
    QStringList distinctCharges() const;

private:
    // Shows a store's failure; whether it succeeded.
    bool showFailure(const StoreResult<void>& result);

    AppContext& m_ctx;
};
