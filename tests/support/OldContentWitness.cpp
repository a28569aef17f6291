/*
 * Keeps a hard link to a file and the bytes read through it at construction, so a later read
 * through the link shows whether the file was written in place or replaced. The destructor removes
 * the link.
 */
#include "tests/support/OldContentWitness.h"

#include <QFile>

#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

OldContentWitness::OldContentWitness(const QString& file) : m_link(file + u".witness"_s)
{
    // A leftover link is removed first, because create_hard_link fails when the target name
    // already exists.
    QFile::remove(m_link);
    std::error_code ec;
    std::filesystem::create_hard_link(std::filesystem::path(file.toStdU16String()),
                                      std::filesystem::path(m_link.toStdU16String()), ec);
    if (ec) {
        m_error = u"cannot link "_s + file + u": "_s + QString::fromLocal8Bit(ec.message());
        return;
    }
    m_before = readAll(m_link);
    if (m_before.isEmpty())
        m_error = file + u" is empty: an empty file cannot tell old from new content"_s;
}

OldContentWitness::~OldContentWitness()
{
    QFile::remove(m_link);
}

QByteArray OldContentWitness::linkedContent() const
{
    return readAll(m_link);
}
