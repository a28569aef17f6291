/*
 * Builds a zip archive under the final path plus ".part" and moves it onto the final path only in
 * commit, so a failed or abandoned archive never takes the final name. The constructor opens the
 * temporary archive, and each add call queues an entry whose data libzip reads only when commit
 * closes the archive; that is why byte arrays passed to addData are held in m_buffers until then.
 * Failures store their text in m_error, and a writer whose archive could not be opened refuses
 * every add. The destructor discards an uncommitted archive and always removes the temporary file.
 */
#include "Fun/ZipWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>
#include <zip.h>

using namespace Qt::StringLiterals;

ZipWriter::ZipWriter(QString zipPath, int level)
    : m_path(QDir::fromNativeSeparators(zipPath)), m_temp(m_path + u".part"_s), m_level(level)
{
    // A leftover temporary file from an earlier attempt is removed before libzip creates a new
    // one.
    QFile::remove(m_temp);
    int err = 0;
    m_zip = zip_open(QFile::encodeName(m_temp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!m_zip) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        m_error = QString::fromLocal8Bit(zip_error_strerror(&ze)) + u": "_s + m_temp;
        zip_error_fini(&ze);
    }
}

ZipWriter::~ZipWriter()
{
    if (m_zip)
        zip_discard(m_zip);
    QFile::remove(m_temp);
}

// A source that zip_file_add accepts belongs to the archive from then on, while a rejected one is
// still the caller's and is freed here; a null source means creating it failed, and libzip's last
// error explains why.
bool ZipWriter::add(const QString& entryName, zip_source_t* source)
{
    if (!source) {
        m_error = QString::fromLocal8Bit(zip_strerror(m_zip));
        return false;
    }
    const zip_int64_t index = zip_file_add(m_zip, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        m_error = QString::fromLocal8Bit(zip_strerror(m_zip)) + u": "_s + entryName;
        zip_source_free(source);
        return false;
    }
    // Every entry uses deflate at the level given to the constructor.
    zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(m_level));
    return true;
}

bool ZipWriter::addFile(const QString& entryName, const QString& sourcePath)
{
    if (!m_zip)
        return false;
    return add(entryName, zip_source_file(m_zip, QFile::encodeName(sourcePath).constData(), 0, -1));
}

bool ZipWriter::addData(const QString& entryName, const QByteArray& data)
{
    if (!m_zip)
        return false;
    // zip_source_buffer neither copies nor frees the bytes, and libzip reads them only at
    // zip_close, so a copy of the data is held in m_buffers until commit.
    m_buffers.append(data);
    const QByteArray& kept = m_buffers.last();
    return add(entryName, zip_source_buffer(m_zip, kept.constData(), zip_uint64_t(kept.size()), 0));
}

bool ZipWriter::addFolder(const QString& folder)
{
    if (!m_zip)
        return false;
    const QDir base(QDir::fromNativeSeparators(folder));
    if (!base.exists()) {
        m_error = u"no folder "_s + folder;
        return false;
    }
    // Hidden files are included, and folders contribute only their files, so an empty folder
    // leaves no entry in the archive.
    QDirIterator it(base.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!addFile(base.relativeFilePath(file), file))
            return false;
    }
    return true;
}

bool ZipWriter::commit(QString* error)
{
    const auto failed = [&](const QString& text) {
        m_error = text;
        if (error)
            *error = text;
        return false;
    };
    if (!m_zip)
        return failed(m_error);
    // A failed close leaves the archive open, so it is discarded here to stop the destructor from
    // handling it again.
    if (zip_close(m_zip) != 0) {
        const QString text = QString::fromLocal8Bit(zip_strerror(m_zip));
        zip_discard(m_zip);
        m_zip = nullptr;
        return failed(text);
    }
    m_zip = nullptr;
    m_buffers.clear();
    // libzip writes no file for an archive without entries.
    if (!QFileInfo::exists(m_temp))
        return failed(u"nothing to pack: "_s + m_path);
    std::error_code ec;
    // std::filesystem::rename replaces an existing file at the final path, and the error is
    // reported through ec instead of an exception.
    std::filesystem::rename(QFile::encodeName(m_temp).toStdString(), QFile::encodeName(m_path).toStdString(), ec);
    if (ec)
        return failed(QString::fromLocal8Bit(ec.message().c_str()) + u": "_s + m_path);
    return true;
}

bool ZipFolder(const QString& folder, const QString& zipPath, QString* error, int level)
{
    // The writer's destructor removes the temporary file whether adding or committing fails.
    ZipWriter zip(zipPath, level);
    if (!zip.addFolder(folder)) {
        if (error)
            *error = zip.errorText();
        return false;
    }
    return zip.commit(error);
}
