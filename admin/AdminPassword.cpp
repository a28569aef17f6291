/*
 * Keeps the administrator password as Base64 of its UTF-8 bytes, read from Keys::SystemPass.
 * Checking compares the typed password, once encoded, with the compacted stored text.
 */
#include "admin/AdminPassword.h"

#include "Fun/Settings.h"

using namespace Qt::StringLiterals;

namespace {
// Stored texts may come from a hand-edited file; blanks and line breaks carry no data.
QString compact(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // isSpace drops spaces, tabs and line breaks, so a wrapped or padded Base64 text still
    // decodes.
    for (const QChar c : text)
        if (!c.isSpace())
            out.append(c);
    return out;
}
} // namespace

QString AdminPassword::encode(const QString& password)
{
    return QString::fromLatin1(password.toUtf8().toBase64());
}

QString AdminPassword::decode(const QString& stored)
{
    return QString::fromUtf8(QByteArray::fromBase64(compact(stored).toLatin1()));
}

QString AdminPassword::stored(const Settings& settings)
{
    return settings.read(Keys::SystemPass);
}

bool AdminPassword::isSet(const Settings& settings)
{
    return !stored(settings).isEmpty();
}

AdminPassword::Result AdminPassword::check(const QString& typed, const QString& stored)
{
    // For example, typing "abc" encodes to "YWJj", which matches a stored "YW Jj". Cancelled is
    // never returned here.
    return encode(typed) == compact(stored) ? Result::Accepted : Result::Refused;
}
