/*
 * Relays loopback TCP connections to a Unix socket on a background thread that polls with a short
 * timeout. freeze() makes the loop stop reading either side while it still accepts and pairs new
 * clients. Once the freeze deadline passes, the loop closes every pair once; thaw() resumes
 * forwarding for pairs still open. The test thread and the loop share only atomics: the flags and
 * the deadline. The destructor raises the stop flag and joins before closing the listener the loop
 * polls.
 */
#include "tests/support/FreezingProxy.h"

#include <QFile>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
QString valueOf(const QString& text, const QString& key)
{
    // Matches key=value where the key starts the text or follows whitespace and the value runs to
    // the next whitespace. For "host=/sock port=5433" with key "port" this gives "5433"; a missing
    // key gives an empty string.
    const QRegularExpression re(u"(?:^|\\s)"_s + key + u"=(\\S+)"_s);
    return re.match(text).captured(1);
}

int connectUnix(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    // sun_path is zero-initialised and one byte is held back, so the copied path always ends with
    // a terminator.
    std::strncpy(address.sun_path, p.constData(), sizeof address.sun_path - 1);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Passes what is waiting on `from` to `to`; false when `from` is closed.
bool pass(int from, int to)
{
    char buffer[65536];
    // One read per call, up to 64 KiB. A read of zero (peer closed) or an error reports the pair
    // closed.
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    // Writes may be short, so the loop continues until all n bytes are passed on.
    for (ssize_t done = 0; done < n;) {
        const ssize_t w = ::write(to, buffer + done, size_t(n - done));
        if (w <= 0)
            return false;
        done += w;
    }
    return true;
}
} // namespace

QString PgSocketPath(const QString& connectionText)
{
    const QString port = valueOf(connectionText, u"port"_s);
    // E.g. "host=/sock port=5433" gives "/sock/.s.PGSQL.5433"; without a port, 5432 is used.
    return valueOf(connectionText, u"host"_s) + u"/.s.PGSQL."_s + (port.isEmpty() ? u"5432"_s : port);
}

FreezingProxy::FreezingProxy(const QString& socketPath) : m_socketPath(socketPath)
{
    // Binds port 0 (the zero-initialised sin_port), so the system picks a free port; getsockname
    // then reads it back. If any step fails, port() stays 0 and no thread starts.
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

FreezingProxy::~FreezingProxy()
{
    // The loop checks the flag at least every 50 ms poll, so the join waits at most about that
    // long.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

QString FreezingProxy::through(const QString& connectionText) const
{
    QString text = connectionText;
    static const QRegularExpression host(u"(^|\\s)host=\\S+"_s);
    static const QRegularExpression port(u"(^|\\s)port=\\S+"_s);
    text.replace(port, QString());
    text.replace(host, u"\\1host=127.0.0.1 port="_s + QString::number(m_port));
    return text;
}

void FreezingProxy::freeze(int cutAfterMs)
{
    m_cut = false;
    m_cutAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(cutAfterMs);
    // Frozen is set last, so a loop that sees it also sees the cleared cut flag and the new
    // deadline.
    m_frozen = true;
}

void FreezingProxy::run()
{
    struct Pair {
        int client;
        int server;
    };
    std::vector<Pair> pairs;
    while (!m_stop) {
        // Read once per round, so the poll set and the later skip agree even if thaw() or freeze()
        // runs meanwhile.
        const bool frozen = m_frozen;
        // The cut happens once per freeze: m_cut stays true until the next freeze() clears it.
        if (frozen && !m_cut && std::chrono::steady_clock::now() >= m_cutAt.load()) {
            for (const Pair& p : pairs) {
                ::close(p.client);
                ::close(p.server);
            }
            pairs.clear();
            m_cut = true;
        }
        // The listener is always polled, so clients are taken even while frozen; pair sockets are
        // polled only while thawed, so frozen data waits unread.
        std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
        if (!frozen)
            for (const Pair& p : pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
        // The 50 ms timeout bounds how late stop and the cut deadline are noticed; a timeout or
        // error just starts the next round.
        if (::poll(fds.data(), nfds_t(fds.size()), 50) <= 0)
            continue;
        // Counted before accept may append a pair, because the new pair has no poll entries.
        const size_t polled = (fds.size() - 1) / 2; // pairs with poll entries
        if (fds[0].revents & POLLIN) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            // A client is kept only if the upstream socket connects; otherwise it is closed at
            // once.
            const int server = client >= 0 ? connectUnix(m_socketPath) : -1;
            if (server >= 0)
                pairs.push_back({client, server});
            else if (client >= 0)
                ::close(client);
        }
        if (frozen)
            continue;
        std::vector<Pair> open;
        for (size_t i = 0; i < polled; ++i) {
            const pollfd& c = fds[1 + 2 * i];
            const pollfd& s = fds[2 + 2 * i];
            // A pair survives only if each side either had no event or passed its data. POLLHUP or
            // POLLERR leads to a read that fails and closes the pair. If the client side fails,
            // the server side is not read.
            const bool alive = (!(c.revents & (POLLIN | POLLHUP | POLLERR)) || pass(pairs[i].client, pairs[i].server))
                               && (!(s.revents & (POLLIN | POLLHUP | POLLERR)) || pass(pairs[i].server, pairs[i].client));
            if (alive) {
                open.push_back(pairs[i]);
            } else {
                ::close(pairs[i].client);
                ::close(pairs[i].server);
            }
        }
        // Connections accepted in this round have no poll entries yet.
        for (size_t i = polled; i < pairs.size(); ++i)
            open.push_back(pairs[i]);
        pairs = std::move(open);
    }
    // Pairs still open when stop is seen are closed here.
    for (const Pair& p : pairs) {
        ::close(p.client);
        ::close(p.server);
    }
}
