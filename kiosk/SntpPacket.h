#pragma once
// The SNTP packet (RFC 4330): the 48-byte client request, the server's answer, and the clock
// offset computed from the four timestamps. Kept apart from the socket so both sides of the
// exchange can be tested, and so tests can run a small server on 127.0.0.1.

#include <QByteArray>
#include <QDateTime>
#include <optional>

namespace Sntp {

inline constexpr int PacketSize = 48;
inline constexpr quint16 DefaultPort = 123;

// 64-bit NTP timestamp: seconds since 1900-01-01 UTC in the high half, the fraction in the low
// half. Times from 2036-02-07 on fall into era 1; a stamp with the top bit clear is read as
// era 1, as RFC 4330 advises, so the client keeps working after the wrap.
quint64 ToNtpTimestamp(const QDateTime& when);
QDateTime FromNtpTimestamp(quint64 stamp);

// A client request (version 4, mode 3) whose transmit timestamp is `transmit`.
QByteArray MakeRequest(const QDateTime& transmit);

// A server answer (mode 4, stratum 2) to `request`, giving `serverTime` as receive and transmit
// time. Empty when the request is not a client request.
QByteArray MakeReply(const QByteArray& request, const QDateTime& serverTime);

// The server's time at the moment the answer arrived: the arrival time corrected by the clock
// offset ((T2 - T1) + (T3 - T4)) / 2. Nothing when the answer is not a usable reply to the
// request that carried `sentStamp`: short packet, not server mode, alarm leap indicator,
// kiss-of-death or invalid stratum, another request's originate stamp, or a zero transmit stamp.
std::optional<QDateTime> ServerTimeFromReply(const QByteArray& reply, quint64 sentStamp, const QDateTime& sent,
                                             const QDateTime& received);

} // namespace Sntp
