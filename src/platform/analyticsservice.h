#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

class QFile;
class QNetworkAccessManager;

namespace platform {

// A value of an analytics event: int, bool or string.
using AnalyticsValue = std::variant<int, bool, QString>;
using AnalyticsParameters = QMap<QString, AnalyticsValue>;

// Thrown by OptOut() when the opt-out could not be made to last; the caller may offer it again.
class ConsentCheckError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The analytics service: collects usage events and sends them on. After an opt-out it collects nothing.
class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;

    virtual void RecordEvent(const QString& name, const AnalyticsParameters& parameters) = 0;
    // Sends what has been collected at once.
    virtual void Flush() = 0;
    // Stops collecting and sending, for good: also after a restart.
    virtual void OptOut() = 0;
    virtual bool IsOptedOut() const = 0;
};

// How the events file in the data folder is kept.
struct AnalyticsFileOptions {
    // The file is set aside before an append would take it past this size.
    qint64 maxBytes = 1024 * 1024;
    // Files set aside and kept, at least one: AnalyticsEvents.1.jsonl is the newest, the oldest is dropped.
    int keptFiles = 3;
    // Writes the bytes at the end of the open file and returns how many were written, -1 on an error.
    // Empty means QFile::write; tests put a disk that fills up here.
    std::function<qint64(QFile& file, const QByteArray& bytes)> write;
};

// Events are appended as JSON lines to AnalyticsEvents.jsonl in the data folder and, when a collector
// address is given, posted there as a JSON array on Flush().
std::unique_ptr<AnalyticsService> CreateAnalyticsService(const QString& dataFolder,
                                                         const QUrl& collector = {},
                                                         QNetworkAccessManager* network = nullptr,
                                                         AnalyticsFileOptions file = {});

// An event as read back from an events file.
struct AnalyticsEvent {
    QDateTime time;
    QString name;
    AnalyticsParameters parameters;

    bool operator==(const AnalyticsEvent&) const = default;
};

// The events of an events file, oldest first; torn or unreadable lines are left out. Empty when the
// file cannot be read.
std::vector<AnalyticsEvent> ReadAnalyticsEvents(const QString& path);

}  // namespace platform
