/*
 * Answers HTTP requests by matching a path to a handler, building a reply, optionally spoiling it
 * with a fault and writing it to the socket. The constructor registers the handlers, and Listen
 * then opens the port. A matched handler wraps its work in a callback and gives it to Answer,
 * which picks the fault, runs the callback and passes the result to Send, at once or after a
 * delay. Control requests edit the rules that Answer consults for later requests, and read or
 * empty the record it keeps. Callbacks run before Answer returns, so they may refer to the
 * request, while a delayed send owns what it needs.
 */
#include "server.h"

#include "media.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace catalogueserver {

namespace {

using Method = QHttpServerRequest::Method;

// Writes the status line and headers as raw bytes, because the faults in Send need a
// Content-Length that disagrees with the body. The length is therefore a parameter and not taken
// from the reply.
QByteArray Head(const Reply& reply, qsizetype contentLength) {
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + ReasonPhrase(reply.status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    // The extra line break makes the empty line that ends the headers; body bytes follow directly.
    return head + "\r\n";
}

// Hang, Stall and Truncate work on the raw socket or not at all; other kinds go through the
// responder as a well-formed answer. The kind acts here because it concerns the connection,
// whereas changes to the reply itself were made earlier by ApplyToReply.
void Send(QHttpServerResponder& responder, const Reply& reply, Fault::Kind kind) {
    QTcpSocket* socket = responder.socket();
    switch (kind) {
        case Fault::Kind::Hang:
            // The connection stays open and nothing is ever said on it.
            return;
        // A 5-byte body is announced as 5 and 2 bytes are sent. An empty body is announced as 1
        // and nothing is sent, so the client is left waiting even then.
        case Fault::Kind::Stall:
        case Fault::Kind::Truncate:
            // Promise the whole body (at least one byte), send half of it.
            socket->write(Head(reply, std::max<qsizetype>(1, reply.body.size())));
            socket->write(reply.body.left(reply.body.size() / 2));
            // Truncate closes once the pending bytes are written, so the client sees an early end.
            // Stall leaves the connection open, so the client has to run into its own timeout.
            if (kind == Fault::Kind::Truncate) socket->disconnectFromHost();
            return;
        default:
            break;
    }
    // The responder's calls must keep this order: status line, headers, body. The cast lets a
    // plain number through, including one the enum has no name for.
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    // 204 and 304 answers carry no content, so they get no type or length header.
    if (reply.status != 204 && reply.status != 304) {
        responder.writeHeader(QByteArrayLiteral("Content-Type"), reply.contentType);
        responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(reply.body.size()));
    }
    for (const auto& [name, value] : reply.headers) responder.writeHeader(name, value);
    responder.writeBody(reply.body);
}

// Gives the name used in the log and in the request record. Methods without a case, such as HEAD
// or PUT, come out as "OTHER".
const char* MethodName(Method method) {
    switch (method) {
        case Method::Get:
            return "GET";
        case Method::Post:
            return "POST";
        case Method::Delete:
            return "DELETE";
        default:
            return "OTHER";
    }
}

// Wraps the ids, in their given order, in an object with a single key; an empty list gives an
// empty array.
Json IdDocument(const std::vector<std::string>& ids) {
    return {{"PlaylistIds", ids}};
}

}  // namespace

// Members are built in the order the class declares them: options_ must precede accounts_, which
// reads it, and demo_ must precede second_, which keeps a reference to it. The parameter has been
// moved from by then, so accounts_ is given options_ and not options.
Server::Server(Options options)
    : options_(std::move(options)),
      catalogue_(demo_),
      second_(demo_),
      accounts_(options_.clients, options_.tokenLifetimeSeconds) {
    // Comes last because the handlers capture this and use the members built above.
    Routes();
}

Server::Listening Server::Listen() {
    // A socket of our own rather than QHttpServer::listen(), which keeps the reason of a failure to itself.
    auto* socket = new QTcpServer(&http_);
    // Port 0 lets the system choose a free port. LocalHost keeps the server reachable from this
    // machine only.
    if (!socket->listen(QHostAddress::LocalHost, options_.port)) {
        // The error code and text are copied out before the socket that holds them is deleted.
        Listening failed{0, socket->serverError() == QAbstractSocket::AddressInUseError,
                         socket->errorString()};
        delete socket;
        return failed;
    }
    // The socket is already listening when it is bound; from here on http_ handles its
    // connections.
    http_.bind(socket);
    // Asks the socket and not the options, since with port 0 the real number is known only now.
    // Origin needs it for its fallback.
    port_ = socket->serverPort();
    return {port_, false, QString()};
}

std::string Server::Origin(const QHttpServerRequest& request) const {
    // Links point back where the request came in, so a client behind a port forward keeps working.
    static const QRegularExpression host(
        QStringLiteral("^[A-Za-z0-9.\\-]+(:\\d{1,5})?$|^\\[[0-9A-Fa-f:.]+\\](:\\d{1,5})?$"));
    const QString given = QString::fromLatin1(HeaderValue(request, QByteArrayLiteral("Host")));
    if (host.match(given).hasMatch()) return "http://" + ToStd(given);
    return "http://127.0.0.1:" + std::to_string(port_);
}

// Common path for the registered routes. A family other than Control is recorded first, so
// requests that end in an error or a hang are in the record too. Malformed fault parameters give a
// 400 without running build or consulting the rules.
void Server::Answer(const QHttpServerRequest& request, QHttpServerResponder&& responder, Family family,
                    const Build& build) {
    Fault fault;
    Reply reply;
    if (family != Family::Control) Record(request);
    if (family == Family::Control) {
        // The fault keeps its default here, so a rule whose prefix covers the control addresses
        // cannot block the request that would clear it.
        reply = build();
    } else if (const ParsedFault parsed = ParseFault(QueryItems(request.url())); !parsed.error.isEmpty()) {
        reply = TextReply(400, "fault parameters: " + parsed.error.toUtf8() + '\n');
    } else {
        // Faults in the request's own query win, and Take is then not called, so the stored rules
        // are left alone.
        fault = parsed.fault.Any() ? parsed.fault : rules_.Take(request.url().path()).value_or(Fault());
        // The build runs even if the fault then replaces its reply, so whatever it changes on the
        // server still happens.
        reply = build();
        ApplyToReply(fault, family, reply);
    }
    // Logs the status after the fault was applied, and before any delay; a request that will hang
    // is logged as well.
    if (options_.verbose) {
        // The path only: queries and headers may hold what should not reach a log.
        std::fprintf(stderr, "%s %s -> %d%s\n", MethodName(request.method()),
                     request.url().path().toUtf8().constData(), reply.status,
                     fault.Any() ? (" " + fault.ToJson().dump()).c_str() : "");
    }

    // The responder can be moved but not copied. Shared ownership lets the timer's callback keep
    // it alive after this method has returned.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    if (fault.delayMs > 0) {
        // Tied to the socket: a client that gives up cancels the answer.
        QTimer::singleShot(fault.delayMs, held->socket(),
                           [held, reply, kind = fault.kind] { Send(*held, reply, kind); });
    } else {
        Send(*held, reply, fault.kind);
    }
}

// GET lists the rules and DELETE clears them; POST, the remaining method its route admits, adds
// one. Each success answers with the rules as they then stand.
Reply Server::Control(const QHttpServerRequest& request) {
    switch (request.method()) {
        case Method::Get:
            return JsonReply(200, rules_.ToJson());
        case Method::Delete:
            rules_.Clear();
            return JsonReply(200, rules_.ToJson());
        default:
            break;
    }
    const Query query = QueryItems(request.url());
    const ParsedFault parsed = ParseFault(query);
    const QString path = QueryValue(query, QStringLiteral("path")).value_or(QString());
    bool timesOk = true;
    // A missing value counts as 0. Text that is no number also converts to 0, so timesOk is needed
    // to tell the two apart.
    const int times =
        QueryValue(query, QStringLiteral("times")).value_or(QStringLiteral("0")).toInt(&timesOk);
    std::string error;
    // Later checks overwrite earlier messages, so one error is reported: with path=abc and
    // times=-1 it is the one about times, unless the fault parameters are malformed too. A missing
    // path is empty and fails this first check.
    if (!path.startsWith(QLatin1Char('/'))) error = "path: a path prefix starting with '/'";
    if (!timesOk || times < 0) error = "times: a whole number, 0 for until cleared";
    if (!parsed.error.isEmpty()) error = ToStd(parsed.error);
    // Asked only when nothing else is wrong, so that a more precise message is not replaced. A
    // rule without a fault would have no effect.
    if (error.empty() && !parsed.fault.Any())
        error = "no fault: give _status, _retry_after, _delay or _fault";
    if (!error.empty()) return JsonReply(400, {{"error", error}});
    rules_.Add(path, parsed.fault, times);
    return JsonReply(200, rules_.ToJson());
}

// Entries are added in order of arrival and pile up until a DELETE on the requests address. For
// the Authorization header only its presence is kept, for the body only its size.
void Server::Record(const QHttpServerRequest& request) {
    // Never a header's value or a query: they hold credentials.
    received_.push_back(
        {{"method", MethodName(request.method())},
         {"path", ToStd(request.url().path())},
         {"authorization", !HeaderValue(request, QByteArrayLiteral("Authorization")).isEmpty()},
         {"bodyBytes", request.body().size()}});
}

Reply Server::Requests(const QHttpServerRequest& request) {
    // DELETE hands over what it clears.
    Reply reply = JsonReply(200, {{"requests", received_}});
    // The reply already holds its own copy of the list, so emptying it here does not change what
    // is sent. GET leaves the record as it was.
    if (request.method() == Method::Delete) received_ = Json::array();
    return reply;
}

// Registers the handlers once, at construction. An <arg> stands for one path segment and arrives
// as a QString, ahead of the request and responder. The handlers hold this, so they depend on the
// Server staying where it is.
void Server::Routes() {
    // The catalogue: the developer token is checked before anything else, as the service does.
    auto catalogue = [this](const QHttpServerRequest& request, QHttpServerResponder&& responder,
                            const std::function<Reply(const std::string&)>& build) {
        // The token check sits inside the build, so a refusal is recorded and can be given a fault
        // like other replies. Malformed fault parameters are still reported ahead of a wrong
        // token.
        Answer(request, std::move(responder), Family::Catalogue, [&] {
            if (BearerToken(request) != options_.developerToken) return CatalogueApi::Unauthorized();
            return build(Origin(request));
        });
    };
    // The helper is captured by copy because it is a local of Routes, while the handler runs long
    // after Routes has returned.
    http_.route(QStringLiteral("/v1/catalog/<arg>/playlists/<arg>"), Method::Get,
                [this, catalogue](const QString& storefront, const QString& id,
                                  const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                    catalogue(request, std::move(responder), [&](const std::string& origin) {
                        return catalogue_.Playlist(origin, ToStd(storefront), ToStd(id));
                    });
                });
    http_.route(QStringLiteral("/v1/catalog/<arg>/playlists"), Method::Get,
                [this, catalogue](const QString& storefront, const QHttpServerRequest& request,
                                  QHttpServerResponder&& responder) {
                    catalogue(request, std::move(responder), [&](const std::string& origin) {
                        return catalogue_.Playlists(origin, ToStd(storefront), QueryItems(request.url()));
                    });
                });
    http_.route(QStringLiteral("/v1/catalog/<arg>/search"), Method::Get,
                [this, catalogue](const QString& storefront, const QHttpServerRequest& request,
                                  QHttpServerResponder&& responder) {
                    catalogue(request, std::move(responder), [&](const std::string& origin) {
                        return catalogue_.Search(origin, ToStd(storefront), QueryItems(request.url()));
                    });
                });

    // The second service.
    http_.route(QStringLiteral("/api/token"), Method::Post,
                [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                    // No bearer token is asked for here, since this is where a client obtains one.
                    // The client's id and secret come in the Authorization header, the grant in
                    // the body.
                    Answer(request, std::move(responder), Family::SecondAccounts, [&] {
                        return accounts_.Token(HeaderValue(request, QByteArrayLiteral("Authorization")),
                                               request.body());
                    });
                });
    auto second = [this](const QHttpServerRequest& request, QHttpServerResponder&& responder,
                         const std::function<Reply(const std::string&)>& build) {
        Answer(request, std::move(responder), Family::SecondApi, [&] {
            // Verify looks at the same accounts_ that the token route uses, so a client must call
            // that route first. Refused receives the result itself and can tell a missing, an
            // unknown and an expired token apart.
            const Accounts::Check check = accounts_.Verify(BearerToken(request));
            if (check != Accounts::Check::Valid) return SecondApi::Refused(check);
            return build(Origin(request));
        });
    };
    http_.route(QStringLiteral("/v1/tracks/<arg>"), Method::Get,
                [this, second](const QString& id, const QHttpServerRequest& request,
                               QHttpServerResponder&& responder) {
                    second(request, std::move(responder),
                           [&](const std::string& origin) { return second_.Track(origin, ToStd(id)); });
                });
    http_.route(QStringLiteral("/v1/search"), Method::Get,
                [this, second](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                    second(request, std::move(responder), [&](const std::string& origin) {
                        return second_.Search(origin, QueryItems(request.url()));
                    });
                });
    http_.route(QStringLiteral("/v1/playlists/<arg>"), Method::Get,
                [this, second](const QString& id, const QHttpServerRequest& request,
                               QHttpServerResponder&& responder) {
                    second(request, std::move(responder),
                           [&](const std::string& origin) { return second_.Playlist(origin, ToStd(id)); });
                });
    // Does not collide with the route above: an <arg> cannot span a slash, so
    // "/v1/playlists/x/tracks" fits only here. The query is passed on for the paging.
    http_.route(QStringLiteral("/v1/playlists/<arg>/tracks"), Method::Get,
                [this, second](const QString& id, const QHttpServerRequest& request,
                               QHttpServerResponder&& responder) {
                    second(request, std::move(responder), [&](const std::string& origin) {
                        return second_.PlaylistTracks(origin, ToStd(id), QueryItems(request.url()));
                    });
                });

    // The remote curated list and, for scripts, the lists the app keeps in its configuration.
    const std::pair<QString, const std::vector<std::string>*> documents[] = {
        {QStringLiteral("/curated.json"), &demo_.Curated()},
        {QStringLiteral("/leaving-soon.json"), &demo_.LeavingSoon()},
        {QStringLiteral("/featured.json"), &demo_.Featured()},
    };
    // The handlers keep pointers to lists owned by demo_, which is declared before http_ and so
    // outlives it. The capture is written ids = ids because C++17 does not let a lambda capture a
    // structured binding by its plain name.
    for (const auto& [path, ids] : documents) {
        http_.route(path, Method::Get,
                    [this, ids = ids](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                        Answer(request, std::move(responder), Family::Document,
                               [&] { return JsonReply(200, IdDocument(*ids)); });
                    });
    }

    // Media: no credentials, as with the real content servers.
    http_.route(QStringLiteral("/artwork/<arg>/<arg>"), Method::Get,
                [this](const QString& seed, const QString& name, const QHttpServerRequest& request,
                       QHttpServerResponder&& responder) {
                    Answer(request, std::move(responder), Family::Media, [&] {
                        // The file name alone decides size and format; one that cannot be parsed
                        // is a 404. The seed is passed on unchecked against the demo data.
                        const std::optional<ArtworkRequest> wanted = ParseArtworkName(name);
                        if (!wanted) return ErrorReply(Family::Media, 404);
                        return Reply{
                            200,
                            wanted->png ? QByteArrayLiteral("image/png") : QByteArrayLiteral("image/jpeg"),
                            Artwork(ToStd(seed), *wanted),
                            {}};
                    });
                });
    http_.route(
        QStringLiteral("/previews/<arg>"), Method::Get,
        [this](const QString& name, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            Answer(request, std::move(responder), Family::Media, [&] {
                // Takes the name without its extension as the seed: "song-1.wav" gives "song-1"
                // and "a.b.wav" gives "a.b". A bare ".wav" has nothing before the extension and is
                // a 404.
                static const QRegularExpression pattern(QStringLiteral("^([A-Za-z0-9_.\\-]+)\\.wav$"));
                const QRegularExpressionMatch match = pattern.match(name);
                if (!match.hasMatch()) return ErrorReply(Family::Media, 404);
                return Reply{200, QByteArrayLiteral("audio/wav"), PreviewWav(ToStd(match.captured(1))), {}};
            });
        });

    // Uses the Control family, so reading the record does not add an entry to it.
    http_.route(QStringLiteral("/_control/requests"), Method::Get | Method::Delete,
                [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                    Answer(request, std::move(responder), Family::Control, [&] { return Requests(request); });
                });
    // Unknown addresses are recorded too: a redirected request may land anywhere.
    http_.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        // Bypasses Answer, so fault parameters, rules and the verbose log do not apply here. A
        // known path with an unregistered method, such as POST on /v1/search, ends up here as
        // well, as does a mistyped control address.
        Record(request);
        Send(responder, ErrorReply(Family::Document, 404), Fault::Kind::None);
    });
    // Adding a rule has its fault parameters in the query, like an ordinary request. The Control
    // family makes Answer leave them alone, so Control can store them instead of suffering them.
    http_.route(QStringLiteral("/_control/faults"), Method::Get | Method::Post | Method::Delete,
                [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                    Answer(request, std::move(responder), Family::Control, [&] { return Control(request); });
                });
}

}  // namespace catalogueserver
