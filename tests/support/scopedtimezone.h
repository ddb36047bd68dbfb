#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace testsupport {

// Sets the process's local time zone (a POSIX TZ value, so no zone database is needed) for a scope.
class ScopedLocalTimeZone {
public:
    explicit ScopedLocalTimeZone(const char* tz)
        : _wasSet(qEnvironmentVariableIsSet("TZ")), _previous(qgetenv("TZ")) {
        qputenv("TZ", tz);
        tzset();
    }
    ~ScopedLocalTimeZone() {
        if (_wasSet)
            qputenv("TZ", _previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedLocalTimeZone(const ScopedLocalTimeZone&) = delete;
    ScopedLocalTimeZone& operator=(const ScopedLocalTimeZone&) = delete;

private:
    bool _wasSet;
    QByteArray _previous;
};

}  // namespace testsupport
