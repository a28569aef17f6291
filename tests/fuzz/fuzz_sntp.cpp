// A time server's answer to the kiosk's request.
#include "kiosk/SntpPacket.h"
#include "tests/fuzz/FuzzInput.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QDateTime sent = QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC);
    // The request's own timestamp, which ServerTimeFromReply takes together with the send and
    // arrival times to judge the fuzzed reply.
    const quint64 stamp = Sntp::ToNtpTimestamp(sent);
    const QByteArray reply = Fuzz::bytes(data, size);
    const auto server = Sntp::ServerTimeFromReply(reply, stamp, sent, sent.addMSecs(40));
    if (server && !server->isValid())
        Fuzz::broken("an invalid time was taken from a reply");
    // The first eight bytes, read big-endian, are also converted by FromNtpTimestamp directly, so
    // any 64-bit value is tried, not only one a reply carries.
    if (size >= 8) {
        quint64 any = 0;
        for (int i = 0; i < 8; ++i)
            any = (any << 8) | data[i];
        (void)Sntp::FromNtpTimestamp(any);
    }
    return 0;
}
