#pragma once
// The help texts of the screens (table SYS_Help) on one database: the working one (the site's
// own texts, and a copy of the system texts) or the template (the system texts that ship with
// the program). A text is keyed by help id and screen name.

#include "stores/StoreResult.h"

#include <QSqlDatabase>
#include <QString>

class HelpStore final
{
public:
    explicit HelpStore(const QSqlDatabase& db);

    // Whether the database has SYS_Help.
    bool available() const;

    // The system text (HelpText) and the site's text (HelpText2); empty when none or unreadable.
    QString systemText(const QString& helpId, const QString& screenName) const;
    QString customText(const QString& helpId, const QString& screenName) const;

    // Updates the key's rows or, when there are none, inserts one. A failure's message is the
    // statement followed by "執行失敗", as the operator has always been shown it.
    StoreResult<void> saveSystemText(const QString& helpId, const QString& screenName, const QString& text) const;
    StoreResult<void> saveCustomText(const QString& helpId, const QString& screenName, const QString& text) const;

private:
    QString text(const QString& column, const QString& helpId, const QString& screenName) const;
    StoreResult<void> save(const QString& column, const QString& helpId, const QString& screenName,
                           const QString& text) const;

    QSqlDatabase m_db;
};
