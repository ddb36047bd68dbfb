#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>

class QHttpServerRequest;

namespace catalogueserver {

using Json = nlohmann::ordered_json;
using Query = QList<QPair<QString, QString>>;
using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One answer before faults and the transport are applied.
struct Reply {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    HeaderList headers;
};

// Which error shapes an answer speaks.
enum class Family { Catalogue, SecondApi, SecondAccounts, Document, Media, Control };

Reply JsonReply(int status, const Json& body);
Reply TextReply(int status, const QByteArray& text);
// The error answer a family gives for a status, when nothing more particular applies.
Reply ErrorReply(Family family, int status);

// {"errors":[{id,title,detail,status,code[,source]}]}; `parameter` names the offending query key.
Reply CatalogueError(int status, const std::string& title, const std::string& detail, const std::string& code,
                     const std::string& parameter = {});
// {"error":{"status","message"}}
Reply SecondApiError(int status, const std::string& message);
// {"error","error_description"}, the token endpoint's own form.
Reply AccountsError(int status, const std::string& error, const std::string& description);

QByteArray ReasonPhrase(int status);

// The query as a form would send it: '+' is a blank, both halves percent-decoded.
Query QueryItems(const QUrl& url);
std::optional<QString> QueryValue(const Query& query, const QString& key);

// Header lookup by case-insensitive name; empty when absent.
QByteArray HeaderValue(const QHttpServerRequest& request, const QByteArray& name);
// The token of "Bearer <token>", empty when the header has another form.
QByteArray BearerToken(const QHttpServerRequest& request);

// 26 upper-case letters and digits, like the catalogue's error ids.
std::string ErrorId();

std::string ToStd(const QString& text);

}  // namespace catalogueserver
