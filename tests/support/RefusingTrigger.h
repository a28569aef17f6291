#pragma once
// A trigger that makes the database refuse a write with a given message, on either engine: the
// way tests show what a failed statement does to the program.
//
//     QVERIFY(RefusingTrigger(u"refuse"_s, u"PSIO"_s).install(db, u"disk is full"_s));

#include <QSqlDatabase>
#include <QString>

class RefusingTrigger final
{
public:
    // `event` is "insert" or "update"; `when` a condition on NEW (e.g. "NEW.ID = 'BOOM'"), empty
    // for every row.
    RefusingTrigger(QString name, QString table, QString event = QStringLiteral("insert"), QString when = {})
        : m_name(std::move(name)), m_table(std::move(table)), m_event(std::move(event)), m_when(std::move(when))
    {
    }

    bool install(const QSqlDatabase& db, const QString& message) const;
    bool remove(const QSqlDatabase& db) const;

private:
    QString m_name;
    QString m_table;
    QString m_event;
    QString m_when;
};
