#pragma once
// Statement runners. Every value reaches SQL as a bound parameter ("?" placeholders, bound in
// order from `args`); table and column names come from code only.
//
// Errors: the scalar and list queries return an empty result and fill `error` (when given);
// ExecSqlOn reports "<statement>執行失敗" through the prompter. The variants without "On" run on
// the working connection and are members of TDM.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

class Prompter;

using SqlArgs = QVariantList;

// Why a change by RID did nothing: the row is gone or outside the current workshop.
extern const QString NoRowText;

// The one prepare-bind-run door: prepares `sql` on the query's connection, binds `args` in order
// and runs it. On failure `error` gets the engine's text.
[[nodiscard]] bool PrepareAndRun(QSqlQuery& q, const QString& sql, const SqlArgs& args = {},
                                 QString* error = nullptr);

// Runs a statement prepared once (`q.prepare`) again with `args` bound in order: for a statement
// that runs once per row of a large batch. On failure `error` gets the engine's text.
[[nodiscard]] bool RunPrepared(QSqlQuery& q, const SqlArgs& args, QString* error = nullptr);

// A statement kept prepared on its connection for the connection's life: a statement that runs
// at every sign is parsed and planned once instead of every time, and on the server is not
// prepared and dropped again around every run. Kept per thread and per connection opened by
// OpenSqliteConnection or OpenPostgresConnection (on the server, statements with values only);
// reopening or closing the connection (Fun/Database.h) forgets them, and a run that fails
// forgets its statement. On any other connection, or when `sql` cannot be prepared, a fresh query
// is prepared each time. A kept query is reset before it is handed out, so it holds no read
// snapshot.
class KeptStatement final
{
    Q_DISABLE_COPY_MOVE(KeptStatement)
public:
    KeptStatement(const QSqlDatabase& db, const QString& sql);
    ~KeptStatement();
    // Binds `args` in order and runs it; on failure `error` gets the engine's text.
    [[nodiscard]] bool run(const SqlArgs& args, QString* error = nullptr);
    QSqlQuery& query() { return m_kept->query; }

    struct Kept {
        QSqlQuery query;
        bool prepared = false;
        bool inUse = false;
    };

private:
    std::shared_ptr<Kept> m_kept;
    QString m_sql;
};

// Forgets the statements kept on the named connection (this thread's).
void ForgetKeptStatements(const QString& connectionName);

// First column of the first row; text values come back trimmed. No row or NULL gives an
// invalid QVariant (toString() "" and toInt() 0).
QVariant QueryScalarOn(const QString& sql, const QSqlDatabase& db, const SqlArgs& args = {},
                       QString* error = nullptr);

// One entry per row: the named column, or the first when `column` is empty.
QStringList QueryColumnListOn(const QString& column, const QString& sql, const QSqlDatabase& db,
                              const SqlArgs& args = {}, QString* error = nullptr);

// Runs a statement; on failure shows the SQL followed by "執行失敗" and returns false.
[[nodiscard]] bool ExecSqlOn(const QString& sql, const QSqlDatabase& db, Prompter* prompter, const SqlArgs& args = {});

// Runs a statement and reports failure only to the caller (the silent runner).
[[nodiscard]] bool ExecSqlQuiet(const QString& sql, const QSqlDatabase& db, const SqlArgs& args = {},
                  QString* error = nullptr);

// Splits the trimmed script at ";" and runs each non-empty piece with ExecSqlOn; a failing
// piece is reported and the next still runs. Returns whether all succeeded.
[[nodiscard]] bool ExecSqlScript(const QString& script, const QSqlDatabase& db, Prompter* prompter);

// "update <table> set <c1> = ?, ... where RID = ?" with the values bound; column names come from
// code; `andSql` (with `andArgs`) narrows the row further, e.g. " and INDEX_KEY = ?". Nothing to set
// is a success; no row matched is a failure.
[[nodiscard]] bool UpdateColumnsByRid(const QString& table, qint64 rid, const QList<QPair<QString, QVariant>>& values,
                                      const QSqlDatabase& db, QString* error = nullptr, const QString& andSql = {},
                                      const SqlArgs& andArgs = {});

bool TableExistsOn(const QString& table, const QSqlDatabase& db);

// Whether `probe` occurs in ":" + column + "!" of every column of the table; pass ":" + name + "!"
// for an exact match.
bool FieldExistsOn(const QString& probe, const QString& table, const QSqlDatabase& db);

// Declared width of a text column (the number in "text(20)" / "varchar(20)"), 0 when none.
int ColumnSizeOn(const QString& table, const QString& column, const QSqlDatabase& db);
