/*
 * Reads a request's fault parameters into a Fault and bends a finished Reply to match it.
 * ParseFault builds the value, ApplyToReply changes status, headers and body, and FaultRules keeps
 * faults by path prefix, from which Take uses them up. The table of kind names serves both parsing
 * and ToJson, so the two agree on spelling. Delays and the stall, hang and truncate kinds pass
 * through ApplyToReply without effect.
 */
#include "faults.h"

namespace catalogueserver {

namespace {

// Kind::None has no row, so "_fault=none" is refused as unknown. A new kind needs a row here, and
// its name in ParseFault's error text, which is written out by hand.
const std::pair<const char*, Fault::Kind> kKinds[] = {
    {"stall", Fault::Kind::Stall},         {"hang", Fault::Kind::Hang},   {"truncate", Fault::Kind::Truncate},
    {"malformed", Fault::Kind::Malformed}, {"empty", Fault::Kind::Empty},
};

const char* KindName(Fault::Kind kind) {
    for (const auto& [name, value] : kKinds) {
        if (value == kind) return name;
    }
    return "none";
}

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Header values may not break lines.
bool IsHeaderValue(const QByteArray& value) {
    return !value.isEmpty() && !value.contains('\r') && !value.contains('\n');
}

// A prefix test, because JsonReply puts a charset after the media type.
bool IsJson(const Reply& reply) {
    return reply.contentType.startsWith("application/json");
}

}  // namespace

// Writes just the parts that are set, so a default Fault gives {}.
Json Fault::ToJson() const {
    Json json = Json::object();
    if (status) json["status"] = status;
    if (!retryAfter.isEmpty()) json["retryAfter"] = retryAfter.toStdString();
    if (!location.isEmpty()) json["redirect"] = location.toStdString();
    if (delayMs) json["delayMs"] = delayMs;
    if (kind != Kind::None) json["fault"] = KindName(kind);
    return json;
}

// The checks don't stop at the first error: a later one overwrites the text of an earlier one. The
// fault may hold the refused value, so look at the error before using it.
ParsedFault ParseFault(const Query& query) {
    ParsedFault parsed;
    Fault& fault = parsed.fault;
    if (const auto status = QueryValue(query, QStringLiteral("_status"))) {
        bool ok = false;
        fault.status = status->toInt(&ok);
        if (!ok || fault.status < 100 || fault.status > 599)
            parsed.error = QStringLiteral("_status: 100 to 599");
    }
    if (const auto retryAfter = QueryValue(query, QStringLiteral("_retry_after"))) {
        fault.retryAfter = retryAfter->toLatin1();
        if (!IsHeaderValue(fault.retryAfter)) parsed.error = QStringLiteral("_retry_after: one line of text");
    }
    if (const auto location = QueryValue(query, QStringLiteral("_redirect"))) {
        fault.location = location->toUtf8();
        if (!IsHeaderValue(fault.location)) {
            // This relies on _status having been read first, as 0 here means it was not given.
            // "_redirect=/x" alone becomes a 302, while adding "_status=404" is an error.
            parsed.error = QStringLiteral("_redirect: an address on one line");
        } else if (fault.status == 0) {
            fault.status = 302;
        } else if (!IsRedirect(fault.status)) {
            parsed.error = QStringLiteral("_redirect: with _status 301, 302, 303, 307 or 308");
        }
    }
    if (const auto delay = QueryValue(query, QStringLiteral("_delay"))) {
        bool ok = false;
        fault.delayMs = delay->toInt(&ok);
        if (!ok || fault.delayMs < 0 || fault.delayMs > kMaxDelayMs) {
            parsed.error = QStringLiteral("_delay: milliseconds, 0 to %1").arg(kMaxDelayMs);
        }
    }
    if (const auto kind = QueryValue(query, QStringLiteral("_fault"))) {
        const QByteArray wanted = kind->toLatin1();
        bool known = false;
        for (const auto& [name, value] : kKinds) {
            if (wanted == name) {
                fault.kind = value;
                known = true;
            }
        }
        if (!known) parsed.error = QStringLiteral("_fault: stall, hang, truncate, malformed or empty");
    }
    return parsed;
}

// The order matters. A redirect or error replaces the whole reply, headers included, so
// Retry-After is added after it, and the body faults come last to work on whichever body results.
// Status 503 with the malformed kind thus cuts the error's JSON, not the route's.
void ApplyToReply(const Fault& fault, Family family, Reply& reply) {
    if (!fault.location.isEmpty()) {
        reply = TextReply(fault.status, "See " + fault.location + '\n');
        reply.headers.append({QByteArrayLiteral("Location"), fault.location});
    } else if (fault.status >= 400) {
        // From 400 up the route's body is lost; below that just the number changes and the body
        // stays.
        reply = ErrorReply(family, fault.status);
    } else if (fault.status) {
        reply.status = fault.status;
        // These statuses never carry a body.
        if (reply.status == 204 || reply.status == 304) reply.body.clear();
    }
    if (!fault.retryAfter.isEmpty())
        reply.headers.append({QByteArrayLiteral("Retry-After"), fault.retryAfter});

    if (fault.kind == Fault::Kind::Empty && IsJson(reply)) {
        Json body = Json::parse(reply.body.toStdString(), nullptr, false);
        // Every list the clients read as "the answer".
        for (const char* pointer : {"/data", "/results/playlists/data", "/playlists/items", "/items",
                                    "/tracks/items", "/PlaylistIds"}) {
            // The contains test must come first, because operator[] on a non-const value would
            // create a missing path. Totals next to an emptied list keep their old numbers.
            const Json::json_pointer at(pointer);
            if (body.contains(at) && body[at].is_array()) body[at] = Json::array();
        }
        reply.body = QByteArray::fromStdString(body.dump());
    } else if (fault.kind == Fault::Kind::Malformed) {
        if (IsJson(reply)) {
            // Cut in the middle: never valid JSON, whatever the answer was.
            reply.body = reply.body.left(std::max<qsizetype>(1, reply.body.size() / 2));
        } else {
            // The content type stays as it was, so header and body disagree.
            reply.body = QByteArrayLiteral("this is not what the content type says it is\n");
        }
    }
}

void FaultRules::Add(const QString& pathPrefix, const Fault& fault, int times) {
    // Zero and negative counts are both stored as -1, so "remaining > 0" is enough to recognise a
    // counted rule.
    rules_.push_back({pathPrefix, fault, times > 0 ? times : -1});
}

// Rules are tried in the order they were added, so "/v1" added before "/v1/search" answers for
// both. The prefix is plain text and need not end at a slash.
std::optional<Fault> FaultRules::Take(const QString& path) {
    for (auto it = rules_.begin(); it != rules_.end(); ++it) {
        if (!path.startsWith(it->prefix)) continue;
        // A copy, since erasing the rule below destroys the original. Returning straight after the
        // erase also keeps the invalid iterator out of use.
        const Fault fault = it->fault;
        if (it->remaining > 0 && --it->remaining == 0) rules_.erase(it);
        return fault;
    }
    return std::nullopt;
}

Json FaultRules::ToJson() const {
    Json rules = Json::array();
    for (const Rule& rule : rules_) {
        Json json = {{"path", rule.prefix.toStdString()}};
        json.update(rule.fault.ToJson());
        // The uses left, not the number first asked for; without this key the rule lasts until it
        // is cleared.
        if (rule.remaining > 0) json["times"] = rule.remaining;
        rules.push_back(json);
    }
    return {{"faults", rules}};
}

}  // namespace catalogueserver
