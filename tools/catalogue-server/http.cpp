/*
 * Builds replies in the shapes the different services use and takes requests apart. The three
 * error builders each pass their own JSON form to JsonReply, and ErrorReply chooses among them by
 * family with ReasonPhrase as the text. On the request side QueryItems yields decoded pairs for
 * QueryValue to search, and BearerToken rests on HeaderValue. Nothing is kept between calls.
 */
#include "http.h"

#include <QHttpServerRequest>
#include <QRandomGenerator>

namespace catalogueserver {

// dump throws on strings that are not valid UTF-8, so text has to be converted before it gets
// here.
Reply JsonReply(int status, const Json& body) {
    return {status,
            QByteArrayLiteral("application/json;charset=utf-8"),
            QByteArray::fromStdString(body.dump()),
            {}};
}

Reply TextReply(int status, const QByteArray& text) {
    return {status, QByteArrayLiteral("text/plain;charset=utf-8"), text, {}};
}

Reply CatalogueError(int status, const std::string& title, const std::string& detail, const std::string& code,
                     const std::string& parameter) {
    // Json keeps insertion order, so the optional source lands between detail and status. The
    // status goes out as text here, while SecondApiError sends it as a number.
    Json error = {{"id", ErrorId()}, {"title", title}, {"detail", detail}};
    if (!parameter.empty()) error["source"] = {{"parameter", parameter}};
    error["status"] = std::to_string(status);
    error["code"] = code;
    return JsonReply(status, {{"errors", Json::array({error})}});
}

Reply SecondApiError(int status, const std::string& message) {
    return JsonReply(status, {{"error", {{"status", status}, {"message", message}}}});
}

Reply AccountsError(int status, const std::string& error, const std::string& description) {
    return JsonReply(status, {{"error", error}, {"error_description", description}});
}

// The catalogue code is the status times 100, so 404 gives "40400". Families without a JSON form
// get one line of text, such as "404 Not Found".
Reply ErrorReply(Family family, int status) {
    const std::string reason = ReasonPhrase(status).toStdString();
    switch (family) {
        case Family::Catalogue:
            return CatalogueError(status, reason, "The server answered " + std::to_string(status) + ".",
                                  std::to_string(status * 100));
        case Family::SecondApi:
            return SecondApiError(status, reason);
        case Family::SecondAccounts:
            return AccountsError(status, "server_error", reason);
        case Family::Document:
        case Family::Media:
        case Family::Control:
            break;
    }
    return TextReply(status, QByteArray::number(status) + ' ' + ReasonPhrase(status) + '\n');
}

QByteArray ReasonPhrase(int status) {
    switch (status) {
        case 200:
            return QByteArrayLiteral("OK");
        case 201:
            return QByteArrayLiteral("Created");
        case 204:
            return QByteArrayLiteral("No Content");
        case 400:
            return QByteArrayLiteral("Bad Request");
        case 401:
            return QByteArrayLiteral("Unauthorized");
        case 403:
            return QByteArrayLiteral("Forbidden");
        case 404:
            return QByteArrayLiteral("Not Found");
        case 405:
            return QByteArrayLiteral("Method Not Allowed");
        case 408:
            return QByteArrayLiteral("Request Timeout");
        case 429:
            return QByteArrayLiteral("Too Many Requests");
        case 500:
            return QByteArrayLiteral("Internal Server Error");
        case 502:
            return QByteArrayLiteral("Bad Gateway");
        case 503:
            return QByteArrayLiteral("Service Unavailable");
        case 504:
            return QByteArrayLiteral("Gateway Timeout");
        default:
            break;
    }
    // A status without a phrase still gets a text: 418 gives "Status 418".
    return QByteArrayLiteral("Status ") + QByteArray::number(status);
}

// The query is split while still encoded, so an escaped '&' or '=' stays inside its value. Blanks
// replace '+' before percent-decoding, which lets "%2B" come out as a real plus: "q=a%26b+c%2Bd"
// gives "a&b c+d".
Query QueryItems(const QUrl& url) {
    Query items;
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    for (QByteArray pair : query.split('&')) {
        if (pair.isEmpty()) continue;
        pair.replace('+', ' ');
        // Only the first '=' separates, so "a=b=c" has the value "b=c". A key without '=' gets an
        // empty value.
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        items.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return items;
}

// The first of several equal keys wins, and case counts. A key that is present but empty returns
// an empty string, which callers can tell from an absent one.
std::optional<QString> QueryValue(const Query& query, const QString& key) {
    for (const auto& [name, value] : query) {
        if (name == key) return value;
    }
    return std::nullopt;
}

QByteArray HeaderValue(const QHttpServerRequest& request, const QByteArray& name) {
    for (const auto& [key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value.trimmed();
    }
    return {};
}

QByteArray BearerToken(const QHttpServerRequest& request) {
    const QByteArray authorization = HeaderValue(request, QByteArrayLiteral("Authorization"));
    const QByteArray scheme = QByteArrayLiteral("bearer ");
    // The scheme matches in any case but needs the blank after it, so "BEARER abc" gives "abc" and
    // a bare "Bearer" gives nothing.
    if (!authorization.left(scheme.size()).toLower().startsWith(scheme)) return {};
    return authorization.mid(scheme.size()).trimmed();
}

std::string ErrorId() {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    std::string id;
    // The bound must equal the alphabet's length, 26 letters and 6 digits. The ids are random, so
    // two equal requests get different ones.
    for (int i = 0; i < 26; ++i) id += kAlphabet[QRandomGenerator::global()->bounded(32)];
    return id;
}

std::string ToStd(const QString& text) {
    return text.toStdString();
}

}  // namespace catalogueserver
