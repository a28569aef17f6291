#pragma once
// Writes a zip archive (deflate) with libzip. The archive is built under a temporary name beside
// its place and renamed over it only when complete, so a crash or a failure never leaves half a
// package where a later upload would pick it up.

#include <QByteArray>
#include <QList>
#include <QString>

struct zip;

class ZipWriter final
{
    Q_DISABLE_COPY_MOVE(ZipWriter)
public:
    static constexpr int FastestLevel = 1;

    // `level`: deflate level 1..9 (0 for libzip's default).
    explicit ZipWriter(QString zipPath, int level = 0);
    ~ZipWriter(); // an archive not committed is discarded

    bool isOpen() const { return m_zip != nullptr; }
    // Entry names use "/" and are relative; an entry already in the archive is kept and false is
    // returned. Files are read when the archive is committed.
    bool addFile(const QString& entryName, const QString& sourcePath);
    bool addData(const QString& entryName, const QByteArray& data);
    // Every file below `folder` (sub-folders included), named relative to it.
    bool addFolder(const QString& folder);
    // Writes the archive and puts it in place; false (with the reason) leaves the old file alone.
    bool commit(QString* error = nullptr);
    QString errorText() const { return m_error; }

private:
    bool add(const QString& entryName, struct zip_source* source);

    QString m_path;
    QString m_temp;
    int m_level = 0;
    struct zip* m_zip = nullptr;
    QList<QByteArray> m_buffers; // data entries, read by libzip at commit
    QString m_error;
};

// Zips the contents of `folder` into `zipPath` (replaced atomically).
bool ZipFolder(const QString& folder, const QString& zipPath, QString* error = nullptr, int level = 0);
