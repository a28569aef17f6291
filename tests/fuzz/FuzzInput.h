#pragma once
// What the fuzz targets share: the input as Qt bytes, a choice taken from its first byte, and a
// loud stop when a property that must hold does not.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Fuzz {

// A copy, so the bytes end in a terminating zero as every reply and file read does.
inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Takes the first byte to pick one of `choices`; the rest stays in `input`.
inline QString pick(QByteArray& input, const QStringList& choices)
{
    if (input.isEmpty())
        return choices.first();
    const int n = static_cast<unsigned char>(input.front());
    input.remove(0, 1);
    return choices.at(n % choices.size());
}

[[noreturn]] inline void broken(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "property broken: %s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

} // namespace Fuzz
