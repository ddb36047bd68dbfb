/*
 * Appends each usage event as one JSON line to a file in the data folder and, when there is a
 * network manager and a usable collector address, also queues it in memory for upload. RecordEvent
 * writes first, setting a full file aside beforehand, and queues the event even if the write
 * failed. Flush posts the whole queue as one array, and Finished returns a failed batch to the
 * front, where it waits for the next Flush. A marker file, looked up at construction, carries the
 * opt-out over a restart; from then on RecordEvent and Flush return at once. ReadAnalyticsEvents
 * turns such a file back into events.
 */
#include "platform/analyticsservice.h"

#include "engine/clock.h"
#include "engine/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>

namespace platform {
namespace {

using Json = nlohmann::ordered_json;

const QString EVENTS_FILE = QStringLiteral("/AnalyticsEvents.jsonl");
const QString ROTATED_FILE = QStringLiteral("/AnalyticsEvents.%1.jsonl");
// Writing and reading share this format: after a change, lines already on disk could fail to parse
// and be dropped. It holds milliseconds but no time zone.
const QString TIME_FORMAT = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
const QString OPT_OUT_FILE = QStringLiteral("/AnalyticsOptOut");
// Events kept for the collector while it cannot be reached; the oldest go first.
constexpr std::size_t MAX_PENDING = 1000;

// A null text becomes JSON null and an empty one "", so FromJson can restore the difference.
Json ToJson(const QString& text) {
    return text.isNull() ? Json(nullptr) : Json(text.toStdString());
}

// Ints and bools keep their own JSON types, so true and 1 stay distinct when read back.
Json ToJson(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, QString>) {
                return ToJson(v);
            } else {
                return Json(v);
            }
        },
        value);
}

// Gives nothing for a fraction, an array, an object or a number outside int; ParseEvent then drops
// the whole event.
std::optional<AnalyticsValue> FromJson(const Json& value) {
    if (value.is_null()) return QString();
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    // The parser stores non-negative integers as unsigned, and is_number_integer() is true for
    // those too, so this test comes first. 2147483647 passes; 2147483648 falls through to the
    // empty result; -5 takes the signed branch.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= std::uint64_t(std::numeric_limits<int>::max())) return int(number);
    } else if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
            return int(number);
        }
    }
    return std::nullopt;
}

std::optional<AnalyticsEvent> ParseEvent(const QByteArray& line) {
    // With exceptions off, bad input gives a discarded value, which is not an object. That also
    // rejects an empty line.
    const Json json = Json::parse(line.cbegin(), line.cend(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto time = json.find("time");
    const auto name = json.find("name");
    const auto parameters = json.find("parameters");
    // A null name is accepted because ToJson writes one for a null text.
    if (time == json.end() || !time->is_string() || name == json.end() ||
        !(name->is_string() || name->is_null()) || parameters == json.end() || !parameters->is_object()) {
        return std::nullopt;
    }
    AnalyticsEvent event;
    event.time = QDateTime::fromString(QString::fromStdString(time->get<std::string>()), TIME_FORMAT);
    if (!event.time.isValid()) return std::nullopt;
    if (name->is_string()) event.name = QString::fromStdString(name->get<std::string>());
    for (auto it = parameters->cbegin(); it != parameters->cend(); ++it) {
        std::optional<AnalyticsValue> value = FromJson(it.value());
        if (!value) return std::nullopt;
        event.parameters.insert(QString::fromStdString(it.key()), *value);
    }
    return event;
}

// Warns on the first failure of a run only: a full disk would otherwise log every event.
class FailureRun {
public:
    // Fail, fail, succeed, fail logs two warnings: for the first failure and the last.
    void Failed(const QString& warning) {
        if (!_failing) engine::Log::Warning(warning, lcPlatform());
        _failing = true;
    }
    void Succeeded() { _failing = false; }

private:
    bool _failing = false;
};

class DesktopAnalyticsService final : public AnalyticsService {
public:
    // The marker is looked up through the member, as the parameter has been moved from by then.
    // This relies on _dataFolder being declared before _optedOut.
    DesktopAnalyticsService(QString dataFolder, QUrl collector, QNetworkAccessManager* network,
                            AnalyticsFileOptions file)
        : _dataFolder(std::move(dataFolder)),
          _collector(std::move(collector)),
          _network(network),
          _file(std::move(file)),
          _context(std::make_unique<QObject>()),
          _optedOut(QFileInfo::exists(_dataFolder + OPT_OUT_FILE)) {}

    void RecordEvent(const QString& name, const AnalyticsParameters& parameters) override {
        if (_optedOut) return;
        Json values = Json::object();
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
            values[it.key().toStdString()] = ToJson(it.value());
        }
        Json event = Json::object();
        event["time"] = engine::Clock::Now().toString(TIME_FORMAT).toStdString();
        event["name"] = ToJson(name);
        event["parameters"] = std::move(values);
        Append(event);
        // Without uploads nothing would empty the queue, so it is not filled.
        if (Uploads()) {
            _pending.push_back(std::move(event));
            while (_pending.size() > MAX_PENDING) _pending.pop_front();
        }
    }

    void Flush() override {
        if (_optedOut || !Uploads() || _pending.empty()) return;
        Json batch = Json::array();
        for (const auto& event : _pending) batch.push_back(event);
        // The queue is emptied before the post, so a second Flush during the request does not send
        // these events again. The originals travel with the reply in case they must be put back.
        std::deque<Json> sent;
        sent.swap(_pending);

        QNetworkRequest request(_collector);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        const std::string body = batch.dump(-1, ' ', false, Json::error_handler_t::replace);
        QNetworkReply* reply = _network->post(request, QByteArray::fromStdString(body));
        // Tied to the reply itself, so it is freed even when the service is gone. The deletion is
        // deferred, so Finished can still read the reply.
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        QObject::connect(
            reply, &QNetworkReply::finished, _context.get(),
            [this, reply, sent = std::move(sent)]() mutable { Finished(reply, std::move(sent)); });
    }

    void OptOut() override {
        if (_optedOut) return;
        StoreOptOutMarker();
        // Only now: a failed attempt leaves the service collecting, so the player can be asked again.
        _optedOut = true;
        // Waiting events are discarded unsent. A batch already posted cannot be recalled, but if
        // it fails Finished does not queue it again.
        _pending.clear();
    }

    bool IsOptedOut() const override { return _optedOut; }

private:
    // The marker's presence is the opt-out; it stays empty.
    void StoreOptOutMarker() {
        if (!QDir().mkpath(_dataFolder)) {
            throw ConsentCheckError(
                "Could not store the analytics opt-out: the data folder could not be created");
        }
        QFile marker(_dataFolder + OPT_OUT_FILE);
        // Opening for writing creates the marker; no bytes follow.
        if (!marker.open(QIODevice::WriteOnly)) {
            throw ConsentCheckError("Could not store the analytics opt-out: " +
                                    marker.errorString().toStdString());
        }
        const bool flushed = marker.flush();
        marker.close();
        if (!flushed || marker.error() != QFileDevice::NoError) {
            // Copied first, because remove() resets the file's error.
            const std::string cause = marker.errorString().toStdString();
            // A marker that may not be on disk must not opt out the next run while this one collects.
            marker.remove();
            throw ConsentCheckError("Could not store the analytics opt-out: " + cause);
        }
    }

    bool Uploads() const { return _network && _collector.isValid() && !_collector.isEmpty(); }

    void Append(const Json& event) {
        // Compact output keeps an event on one line, and line breaks inside texts are escaped;
        // reading back splits at newlines and depends on this. Invalid UTF-8 is replaced, where
        // the default handler would throw.
        QByteArray line =
            QByteArray::fromStdString(event.dump(-1, ' ', false, Json::error_handler_t::replace));
        line.append('\n');
        QDir().mkpath(_dataFolder);
        const QString path = _dataFolder + EVENTS_FILE;
        const QFileInfo existing(path);
        // With a cap of 1000, a 950-byte file and a 60-byte line rotate, while a 40-byte line
        // still fits. An empty file is never set aside, so a line larger than the cap is written
        // all the same.
        if (existing.isFile() && existing.size() > 0 && existing.size() + line.size() > _file.maxBytes) {
            Rotate();
        }

        // Unbuffered: the write's result is the disk's answer, not a buffer's.
        QFile file(path);
        // Read access is needed to look at the last byte.
        if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
            _appends.Failed(QStringLiteral("Analytics events could not be written: ") + file.errorString());
            return;
        }
        const qint64 before = file.size();
        // A torn line from a crash stays on its own, so this event is not lost with it.
        char last = '\n';
        // If that byte cannot be read, `last` keeps its newline and nothing is prepended. A
        // prepended newline counts in line.size(), so the completeness check below still holds.
        if (before > 0 && file.seek(before - 1) && file.getChar(&last) && last != '\n') line.prepend('\n');
        file.seek(before);

        // If 60 of 100 bytes are taken, the other 40 are tried once more. A result of -1 there
        // leaves the count at 60, and the line is handled as failed.
        qint64 written = Write(file, line);
        if (written >= 0 && written < line.size() && file.error() == QFileDevice::NoError) {
            // A disk that takes only part of the bytes gives its reason on the next write.
            const qint64 rest = Write(file, line.sliced(written));
            if (rest > 0) written += rest;
        }
        if (written == line.size() && file.flush()) {
            _appends.Succeeded();
            return;
        }
        // Taken before resize(), which can replace the error.
        QString warning = QStringLiteral("Analytics events could not be written: ") + file.errorString();
        // Back to the last whole line, so the next event does not land on a torn one.
        if (!file.resize(before)) {
            warning += QStringLiteral("; the file could not be cut back: ") + file.errorString();
        }
        _appends.Failed(warning);
    }

    qint64 Write(QFile& file, const QByteArray& bytes) {
        return _file.write ? _file.write(file, bytes) : file.write(bytes);
    }

    // The current file becomes .1, .1 becomes .2 and so on; the oldest kept one is dropped.
    void Rotate() {
        // Zero or a negative count is treated as one.
        const int kept = std::max(1, _file.keptFiles);
        const auto rotated = [this](int n) { return _dataFolder + ROTATED_FILE.arg(n); };
        QFile oldest(rotated(kept));
        // QFile::rename does not overwrite, so the last name must be freed first.
        if (oldest.exists() && !oldest.remove()) return RotationFailed(oldest);
        // Runs from the oldest down so that each target name is already free: with three kept, .2
        // becomes .3, .1 becomes .2, then the current file becomes .1. Gaps in the numbering are
        // skipped.
        for (int n = kept; n >= 1; --n) {
            QFile newer(n == 1 ? _dataFolder + EVENTS_FILE : rotated(n - 1));
            if (newer.exists() && !newer.rename(rotated(n))) return RotationFailed(newer);
        }
        _rotations.Succeeded();
    }

    // The events go on into the current file, past its size cap, rather than be lost.
    void RotationFailed(const QFile& file) {
        _rotations.Failed(QStringLiteral("Analytics events file could not be set aside: ") +
                          file.errorString());
    }

    void Finished(QNetworkReply* reply, std::deque<Json> sent) {
        // Qt also reports HTTP 4xx and 5xx answers as errors, so those batches are kept as after a
        // lost connection.
        if (reply->error() == QNetworkReply::NoError) return;
        // The address may carry a key, so the log names the failure only, never the address.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        engine::Log::Warning(QStringLiteral("Analytics upload failed (network error %1, HTTP status %2)")
                                 .arg(static_cast<int>(reply->error()))
                                 .arg(status),
                             lcPlatform());
        if (_optedOut) return;
        while (!sent.empty() && sent.size() + _pending.size() > MAX_PENDING) sent.pop_front();
        // The returned batch is older than what was recorded meanwhile, so it goes in front and
        // gives up its oldest events first: 900 returned and 300 waiting leave 700 and 300.
        _pending.insert(_pending.begin(), std::make_move_iterator(sent.begin()),
                        std::make_move_iterator(sent.end()));
    }

    QString _dataFolder;
    QUrl _collector;
    // Not owned, and may be null; it must stay valid while Flush can be called.
    QNetworkAccessManager* _network;
    AnalyticsFileOptions _file;
    // Replies that finish after the service is gone find no receiver.
    std::unique_ptr<QObject> _context;
    // Oldest first and in memory only: events unsent when the service ends are not uploaded by a
    // later run.
    std::deque<Json> _pending;
    bool _optedOut;
    // Kept apart from _rotations, so a lasting rotation failure does not silence the first append
    // warning.
    FailureRun _appends;
    FailureRun _rotations;
};

}  // namespace

std::unique_ptr<AnalyticsService> CreateAnalyticsService(const QString& dataFolder, const QUrl& collector,
                                                         QNetworkAccessManager* network,
                                                         AnalyticsFileOptions file) {
    return std::make_unique<DesktopAnalyticsService>(dataFolder, collector, network, std::move(file));
}

std::vector<AnalyticsEvent> ReadAnalyticsEvents(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    std::vector<AnalyticsEvent> events;
    // The piece after the final newline is empty and is dropped by ParseEvent. Only the given file
    // is read, not the ones set aside.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (std::optional<AnalyticsEvent> event = ParseEvent(line)) events.push_back(std::move(*event));
    }
    return events;
}

}  // namespace platform
