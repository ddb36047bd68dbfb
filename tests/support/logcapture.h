#pragma once

#include <QString>

#include <vector>

namespace testsupport {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
    LogLevel level;
    QString category;
    QString text;
};

// Records the lines the app's categories ("tunefox.*") log while it lives, info lines included; debug lines
// only where the logging rules turn them on.
// Captures nest; each passes what it sees on to the one before.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return _lines; }
    bool Contains(LogLevel level, const QString& text) const;
    int Count(LogLevel level) const;
    void Clear() { _lines.clear(); }

private:
    std::vector<LogLine> _lines;
};

}  // namespace testsupport
