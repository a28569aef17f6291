/*
 * Converts a UTC time into a system clock change through the platform's own call, and keeps the
 * reason for a refusal in m_lastError for lastError(). The error is cleared at every call, so it
 * always describes the latest attempt.
 */
#include "kiosk/ui/PlatformClockSetter.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <ctime>
#endif

using namespace Qt::StringLiterals;

bool PlatformClockSetter::setSystemTime(const QDateTime& utc)
{
    m_lastError.clear();
    if (!utc.isValid()) {
        m_lastError = u"invalid time"_s;
        return false;
    }
#ifdef Q_OS_WIN
    // SetLocalTime takes local wall time, so the UTC value is converted first.
    const QDateTime local = utc.toLocalTime();
    SYSTEMTIME st{};
    st.wYear = WORD(local.date().year());
    st.wMonth = WORD(local.date().month());
    // Qt numbers Monday 1 to Sunday 7, while SYSTEMTIME counts from Sunday as 0: the modulo maps
    // Sunday 7 to 0 and leaves the other days unchanged.
    st.wDayOfWeek = WORD(local.date().dayOfWeek() % 7);
    st.wDay = WORD(local.date().day());
    st.wHour = WORD(local.time().hour());
    st.wMinute = WORD(local.time().minute());
    st.wSecond = WORD(local.time().second());
    st.wMilliseconds = WORD(local.time().msec());
    if (!SetLocalTime(&st)) {
        m_lastError = u"SetLocalTime failed (%1)"_s.arg(GetLastError());
        return false;
    }
    return true;
#else
    const qint64 ms = utc.toMSecsSinceEpoch();
    timespec ts{};
    // Milliseconds split into seconds and nanoseconds, e.g. 1700000000123 ms gives 1700000000 s
    // and 123000000 ns.
    ts.tv_sec = time_t(ms / 1000);
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    if (clock_settime(CLOCK_REALTIME, &ts) != 0) {
        m_lastError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
#endif
}
