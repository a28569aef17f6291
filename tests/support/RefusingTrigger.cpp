/*
 * Creates and drops a BEFORE trigger that aborts each matching write with the given message. On
 * PostgreSQL this is a plpgsql function raising an exception plus a trigger that calls it; on the
 * other engine, a trigger selecting raise(abort, message).
 */
#include "tests/support/RefusingTrigger.h"

#include "Fun/SqlDialect.h"
#include "Fun/Statements.h"

using namespace Qt::StringLiterals;

bool RefusingTrigger::install(const QSqlDatabase& db, const QString& message) const
{
    // The message is the test's own text without quotes.
    if (EngineOf(db) == SqlEngine::Postgres) {
        const QString raise = u"raise exception '"_s + message + u"';"_s;
        // The condition wraps the raise in a plpgsql if; with no condition every row is refused.
        const QString body = m_when.isEmpty() ? raise : u"if "_s + m_when + u" then "_s + raise + u" end if;"_s;
        // The function is made first because the trigger names it; && stops at the first failure.
        return ExecSqlQuiet(u"create function "_s + m_name + u"_fn() returns trigger language plpgsql as $$ begin "_s
                                + body + u" return NEW; end $$"_s,
                            db)
               && ExecSqlQuiet(u"create trigger "_s + m_name + u" before "_s + m_event + u" on "_s + m_table
                                   + u" for each row execute function "_s + m_name + u"_fn()"_s,
                               db);
    }
    return ExecSqlQuiet(u"create trigger "_s + m_name + u" before "_s + m_event + u" on "_s + m_table
                            + (m_when.isEmpty() ? QString() : u" when "_s + m_when) + u" begin select raise(abort, '"_s
                            + message + u"'); end"_s,
                        db);
}

bool RefusingTrigger::remove(const QSqlDatabase& db) const
{
    // PostgreSQL's drop trigger needs the table, and the function is dropped afterwards, once no
    // trigger uses it.
    if (EngineOf(db) == SqlEngine::Postgres)
        return ExecSqlQuiet(u"drop trigger "_s + m_name + u" on "_s + m_table, db)
               && ExecSqlQuiet(u"drop function "_s + m_name + u"_fn()"_s, db);
    return ExecSqlQuiet(u"drop trigger "_s + m_name, db);
}
