#pragma once
// The data module: owns the working connection `Con1` (SignIO.mdb) and the template connection
// `ConSample` (SampleSignIO.mdb), and runs statements on the working one.

#include "Fun/Statements.h"

#include <QSqlDatabase>
#include <QString>

class TDM final
{
    Q_DISABLE_COPY_MOVE(TDM)
public:
    // Creation: Con1 stays closed; ConSample opens on the template when it is there.
    explicit TDM(const QString& templatePath);
    ~TDM();

    QSqlDatabase Con1() const;
    QSqlDatabase ConSample() const;

    bool openWorking(const QString& path, QString* error = nullptr);
    // Whether Con1 is open on the SQLite file `path` and that is still the file it opened (not
    // replaced since, e.g. by a restore): then it need not be opened again.
    bool workingOpenOn(const QString& path) const;
    // The networked working database, from a libpq connection text.
    bool openWorkingNet(const QString& connection, QString* error = nullptr);
    void closeWorking();
    bool openSample(const QString& path, QString* error = nullptr);
    bool isSampleOpen() const;
    QString workingPath() const { return m_workingPath; }

    // Runners on the working connection.
    QVariant QueryScalar(const QString& sql, const SqlArgs& args = {}, QString* error = nullptr) const;
    QStringList QueryColumnList(const QString& column, const QString& sql, const SqlArgs& args = {}) const;
    // Errors are swallowed; the result only tells the caller.
    [[nodiscard]] bool ExecSql(const QString& sql, const SqlArgs& args = {}) const;
    bool TableExists(const QString& table) const;

    // Help context: the screen or page whose help texts the help screen shows.
    QString vString;

private:
    QString m_con1Name;
    QString m_sampleName;
    QString m_workingPath;
    QString m_workingIdentity; // the file Con1 opened: device and inode
};
