/*
 * Converts NTP timestamps and builds and checks SNTP packets. A timestamp holds 32 bits of seconds
 * since 1900 and 32 bits of fraction, big-endian in the packet. ToNtpTimestamp and
 * FromNtpTimestamp convert to and from QDateTime at millisecond precision. MakeRequest builds a
 * client packet, and MakeReply answers one as a server. ServerTimeFromReply checks a reply against
 * the request's transmit stamp and derives the server time from the four timestamps.
 */
#include "kiosk/SntpPacket.h"

#include <QtEndian>

namespace {

// Seconds between the NTP epoch (1900) and the Unix epoch (1970).
constexpr qint64 SecondsFrom1900To1970 = 2208988800LL;
constexpr qint64 EraSeconds = qint64(1) << 32;

quint64 readStamp(const QByteArray& packet, int offset)
{
    return qFromBigEndian<quint64>(packet.constData() + offset);
}

void writeStamp(QByteArray& packet, int offset, quint64 stamp)
{
    qToBigEndian<quint64>(stamp, packet.data() + offset);
}

constexpr int ReceiveOffset = 32;
constexpr int OriginateOffset = 24;
constexpr int TransmitOffset = 40;

} // namespace

namespace Sntp {

quint64 ToNtpTimestamp(const QDateTime& when)
{
    const qint64 ms = when.toMSecsSinceEpoch();
    // Floors toward negative infinity: ms −1 gives secs −1 and msPart 999.
    const qint64 secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    const qint64 msPart = ms - secs * 1000;
    // Kept to 32 bits, so the seconds wrap to the next NTP era in 2036.
    const quint64 seconds = quint64(secs + SecondsFrom1900To1970) & 0xFFFFFFFFULL;
    // Example: msPart 500 gives (500<<32)/1000 = 2^31, half a second.
    const quint64 fraction = (quint64(msPart) << 32) / 1000;
    return (seconds << 32) | fraction;
}

QDateTime FromNtpTimestamp(quint64 stamp)
{
    const qint64 seconds = qint64(stamp >> 32);
    const qint64 fraction = qint64(stamp & 0xFFFFFFFFULL);
    qint64 unixSecs = seconds - SecondsFrom1900To1970;
    // A clear top bit is read as the next era. Seconds 0 give Unix 2085978496 (early 2036), not a
    // date in 1900; stamps with the top bit set stay in 1968–2036.
    if ((seconds & 0x80000000LL) == 0)
        unixSecs += EraSeconds;
    // Truncates to the millisecond: a fraction of 2^31 gives 500.
    const qint64 ms = (fraction * 1000) >> 32;
    return QDateTime::fromMSecsSinceEpoch(unixSecs * 1000 + ms, Qt::UTC);
}

QByteArray MakeRequest(const QDateTime& transmit)
{
    QByteArray packet(PacketSize, '\0');
    // 0<<6 | 4<<3 | 3 = 35. Only the transmit stamp is set; every other byte is zero.
    packet[0] = char((0 << 6) | (4 << 3) | 3); // no leap warning, version 4, client
    writeStamp(packet, TransmitOffset, ToNtpTimestamp(transmit));
    return packet;
}

QByteArray MakeReply(const QByteArray& request, const QDateTime& serverTime)
{
    // Answers only client-mode packets of full size, and echoes the client's version.
    if (request.size() < PacketSize || (request.at(0) & 0x07) != 3)
        return {};
    const int version = (request.at(0) >> 3) & 0x07;
    QByteArray packet(PacketSize, '\0');
    packet[0] = char((0 << 6) | (version << 3) | 4); // server
    packet[1] = 2;                                     // stratum: secondary reference
    packet[2] = 6;                                     // poll interval 2^6 s
    packet[3] = char(-20);                             // precision about a microsecond
    packet.replace(12, 4, QByteArrayLiteral("LOCL"));
    const quint64 now = ToNtpTimestamp(serverTime);
    writeStamp(packet, 16, now); // reference time
    // Copies the client's transmit stamp into originate, where ServerTimeFromReply expects it.
    writeStamp(packet, OriginateOffset, readStamp(request, TransmitOffset));
    writeStamp(packet, ReceiveOffset, now);
    writeStamp(packet, TransmitOffset, now);
    return packet;
}

std::optional<QDateTime> ServerTimeFromReply(const QByteArray& reply, quint64 sentStamp, const QDateTime& sent,
                                             const QDateTime& received)
{
    if (reply.size() < PacketSize)
        return std::nullopt;
    const int leap = (quint8(reply.at(0)) >> 6) & 0x03;
    const int mode = reply.at(0) & 0x07;
    const int stratum = quint8(reply.at(1));
    // Rejects a non-server mode, leap 3 (clock unsynchronised), stratum 0 and any stratum above
    // 15.
    if (mode != 4 || leap == 3 || stratum == 0 || stratum > 15)
        return std::nullopt;
    // The originate stamp must equal the request's exactly, or the reply is not an answer to it.
    if (readStamp(reply, OriginateOffset) != sentStamp)
        return std::nullopt;
    const quint64 transmitStamp = readStamp(reply, TransmitOffset);
    if (transmitStamp == 0)
        return std::nullopt;

    const qint64 t1 = sent.toMSecsSinceEpoch();
    const qint64 t2 = FromNtpTimestamp(readStamp(reply, ReceiveOffset)).toMSecsSinceEpoch();
    const qint64 t3 = FromNtpTimestamp(transmitStamp).toMSecsSinceEpoch();
    const qint64 t4 = received.toMSecsSinceEpoch();
    // Example: t1=1000, t2=1600, t3=1610, t4=1210 give offset (600+400)/2 = 500, so the result is
    // 1710 (t3 plus half the 200 ms round trip).
    const qint64 offset = ((t2 - t1) + (t3 - t4)) / 2;
    return QDateTime::fromMSecsSinceEpoch(t4 + offset, Qt::UTC);
}

} // namespace Sntp
