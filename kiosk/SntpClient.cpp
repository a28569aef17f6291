/*
 * Asks a time server once over SNTP. query resolves the host: a literal address is used as it is,
 * anything else goes through a lookup bounded by the time left. It sends one request and reads
 * replies until one passes Sntp::ServerTimeFromReply or the deadline passes. A single timeoutMs
 * covers the lookup and the wait; each failure returns nullopt with lastError set.
 */
#include "kiosk/SntpClient.h"

#include "kiosk/SntpPacket.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

using namespace Qt::StringLiterals;

namespace {

// Name lookup bounded by `timeoutMs`. User input is held back meanwhile: the check blocks the
// kiosk like any other network request, it only must not block longer than the deadline.
QHostAddress lookup(const QString& host, int timeoutMs)
{
    QHostAddress found;
    bool done = false;
    QEventLoop loop;
    // The callback and the timer are tied to context. If the lookup answers after this function
    // has returned, the callback is not run on locals that are gone.
    QObject context;
    const int id = QHostInfo::lookupHost(host, &context, [&](const QHostInfo& info) {
        const QList<QHostAddress> addresses = info.addresses();
        // Prefers an IPv4 address, else takes the first one; with no addresses, found stays null.
        for (const QHostAddress& a : addresses)
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                found = a;
                break;
            }
        if (found.isNull() && !addresses.isEmpty())
            found = addresses.first();
        done = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &context, [&loop] { loop.quit(); });
    // Checked in case the answer was delivered before the loop started.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // On timeout the lookup is aborted, and found stays null.
    if (!done)
        QHostInfo::abortHostLookup(id);
    return found;
}

} // namespace

std::optional<QDateTime> SntpClient::query(const QString& host, quint16 port, int timeoutMs)
{
    m_lastError.clear();
    QElapsedTimer elapsed;
    elapsed.start();
    // Example: with timeoutMs 3000 and a lookup that took 1200 ms, 1800 ms are left for the reply.
    // The value never goes below 0.
    const auto remaining = [&] { return int(qMax<qint64>(0, timeoutMs - elapsed.elapsed())); };

    QHostAddress address;
    if (!address.setAddress(host.trimmed())) {
        address = lookup(host.trimmed(), remaining());
        if (address.isNull()) {
            m_lastError = u"time server %1 not found"_s.arg(host);
            return std::nullopt;
        }
    }

    QUdpSocket socket;
    const QDateTime sent = QDateTime::currentDateTimeUtc();
    const QByteArray request = Sntp::MakeRequest(sent);
    // The reply's originate stamp must echo this value, so stray or stale datagrams are ignored.
    const quint64 sentStamp = Sntp::ToNtpTimestamp(sent);
    if (socket.writeDatagram(request, address, port) != request.size()) {
        m_lastError = socket.errorString();
        return std::nullopt;
    }
    while (remaining() > 0) {
        // waitForReadyRead returns false when the time runs out, which ends the wait.
        if (!socket.waitForReadyRead(remaining()))
            break;
        // Datagrams that fail validation are skipped, and the wait goes on for a valid one.
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            const QDateTime received = QDateTime::currentDateTimeUtc();
            if (const auto time = Sntp::ServerTimeFromReply(datagram.data(), sentStamp, sent, received))
                return time;
        }
    }
    m_lastError = u"no answer from time server %1"_s.arg(host);
    return std::nullopt;
}
