/*
 * Decodes bytes from Windows programs: valid UTF-8 as UTF-8, anything else as code page 950, or
 * the system code page when Qt lacks that codec.
 */
#include "Fun/LegacyText.h"

QStringDecoder LegacyDecoder()
{
    QStringDecoder d("windows-950");
    return d.isValid() ? std::move(d) : QStringDecoder(QStringConverter::System);
}

QStringEncoder LegacyEncoder()
{
    QStringEncoder e("windows-950");
    return e.isValid() ? std::move(e) : QStringEncoder(QStringConverter::System);
}

QString DecodeUtf8OrLegacy(const QByteArray& data, bool* legacy)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(data);
    // Plain ASCII is valid UTF-8, so it is never reported as legacy.
    const bool isLegacy = utf8.hasError();
    if (isLegacy) {
        QStringDecoder decoder = LegacyDecoder();
        text = decoder.decode(data);
    }
    if (legacy)
        *legacy = isLegacy;
    return text;
}
