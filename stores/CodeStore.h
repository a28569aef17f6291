#pragma once
// The home of the code lists (table SYS_code): the subject codes of the course screen and the
// roster's layout (type PSPN_DBGRID1: a column name in CODE_SEQ, its caption in CODE_DESC, whether
// it is shown in Mark).

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

class CodeStore final
{
public:
    explicit CodeStore(const QSqlDatabase& db) : m_db(db) {}

    // (CODE_SEQ, CODE_DESC) of `type`, trimmed, by CODE_SEQ; empty when unreadable.
    QList<QPair<QString, QString>> codes(const QString& type) const;

    // The caption of the roster column `column` (compared without case); empty when none.
    QString layoutCaption(const QString& column) const;
    // Its Mark text (a number; negative hides the column).
    QString layoutMark(const QString& column) const;
    // Whether some roster column has the caption `caption`.
    bool layoutHasCaption(const QString& caption) const;
    // The roster column with the caption `caption`; empty when none.
    QString layoutColumn(const QString& caption) const;

private:
    QString layoutValue(const QString& value, const QString& column) const;

    QSqlDatabase m_db;
};
