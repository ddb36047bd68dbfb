#pragma once

#include "http.h"

#include <QString>

#include <optional>
#include <vector>

namespace catalogueserver {

// What a request asks to go wrong with its answer (README.md lists the parameters).
struct Fault {
    enum class Kind { None, Stall, Hang, Truncate, Malformed, Empty };

    int status = 0;  // 0: the status the route gives; 400 and above: the family's error answer
    QByteArray retryAfter;
    // Not empty: the answer is a redirect there (with `status`, 302 when not given) instead of the route's.
    QByteArray location;
    int delayMs = 0;
    Kind kind = Kind::None;

    bool Any() const {
        return status || !retryAfter.isEmpty() || !location.isEmpty() || delayMs || kind != Kind::None;
    }
    Json ToJson() const;
};

constexpr int kMaxDelayMs = 120000;

// Reads the "_status", "_retry_after", "_redirect", "_delay" and "_fault" parameters; an error text when one
// is unusable.
struct ParsedFault {
    Fault fault;
    QString error;
};
ParsedFault ParseFault(const Query& query);

// The status, Retry-After, redirect, empty and malformed parts; delays and the transport faults are the
// server's.
void ApplyToReply(const Fault& fault, Family family, Reply& reply);

// Faults set through the control endpoint for every request under a path.
class FaultRules {
public:
    // times <= 0: until cleared.
    void Add(const QString& pathPrefix, const Fault& fault, int times);
    void Clear() { rules_.clear(); }
    // The first rule whose prefix starts the path, counting one use of it.
    std::optional<Fault> Take(const QString& path);
    Json ToJson() const;

private:
    struct Rule {
        QString prefix;
        Fault fault;
        int remaining;
    };
    std::vector<Rule> rules_;
};

}  // namespace catalogueserver
