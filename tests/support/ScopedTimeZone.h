#pragma once

#include <QByteArray>
#include <QTimeZone>

#include <ctime>

namespace qrx::test {

// Sets the process's time zone (TZ) for one scope and puts the old one back.
// Available() is false when the system has no data for the zone, so a test can
// skip instead of comparing against UTC.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone)
        : m_zone(zone)
        , m_saved(qgetenv("TZ"))
        , m_hadTz(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", m_zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_hadTz)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

    bool Available() const { return m_zone == "UTC" || QTimeZone::systemTimeZoneId() == m_zone; }

private:
    QByteArray m_zone;
    QByteArray m_saved;
    bool m_hadTz;
};

} // namespace qrx::test
