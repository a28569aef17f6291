/*
 * Base64 over Latin-1 bytes, with this program's own padding. The encoder pads the bytes with NULs
 * to a non-zero multiple of three, maps each 3-byte group to four alphabet characters, then
 * overwrites as many final characters with '=' as NULs were added. The decoder reverses this: it
 * counts the trailing '=', decodes every group with '=' read as 0, and chops that many bytes.
 */
#include "Fun/Base64Text.h"

using namespace Qt::StringLiterals;

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Linear search over the 64 letters. A character outside the alphabet reads as 0, so decoding
// never fails on content, only on length.
int indexOf(QChar c)
{
    for (int i = 0; i < 64; ++i)
        if (c == QLatin1Char(kAlphabet[i]))
            return i;
    return 0;
}
} // namespace

QString Base64EncodeText(const QString& text)
{
    QByteArray bytes = text.toLatin1();
    int pad = 0;
    // The `size() < 3` test makes an empty text become three NULs (pad 3, so "===="). "AB" gets
    // one NUL (pad 1), and only its last output character becomes '='.
    while (bytes.size() < 3 || bytes.size() % 3 != 0) {
        bytes.append('\0');
        ++pad;
    }
    QString out;
    out.reserve(bytes.size() / 3 * 4);
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        // Packs the three bytes big-endian into 24 bits; the loop then takes them 6 bits at a time
        // from the top.
        const quint32 n = (quint8(bytes[i]) << 16) | (quint8(bytes[i + 1]) << 8) | quint8(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            out.append(QLatin1Char(kAlphabet[(n >> shift) & 0x3f]));
    }
    for (int i = 0; i < pad; ++i)
        out[out.size() - 1 - i] = u'=';
    return out;
}

bool Base64DecodeText(const QString& text, QString* out, QString* error)
{
    if (text.size() < 4 || text.size() % 4 != 0) {
        if (error)
            *error = u"Base64ToStr: illegal input length!"_s;
        return false;
    }
    int pad = 0;
    // Counts trailing '=' only; an '=' in the middle still reads as 0 but is not counted.
    for (qsizetype i = text.size() - 1; i >= 0 && text.at(i) == u'='; --i)
        ++pad;
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); i += 4) {
        quint32 n = 0;
        for (int k = 0; k < 4; ++k)
            n = (n << 6) | quint32(text.at(i + k) == u'=' ? 0 : indexOf(text.at(i + k)));
        bytes.append(char((n >> 16) & 0xff));
        bytes.append(char((n >> 8) & 0xff));
        bytes.append(char(n & 0xff));
    }
    // qMin keeps the chop within the decoded length.
    bytes.chop(qMin<qsizetype>(pad, bytes.size()));
    if (out)
        *out = QString::fromLatin1(bytes);
    return true;
}
