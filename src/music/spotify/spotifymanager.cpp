/*
 * Asks the service for tracks and playlist searches under one access token that concurrent
 * requests share. A request first awaits WaitForToken, which starts RunTokenStep or joins the one
 * already running, and ApiRequest then puts the token into the header. Answers go through
 * LogResult before the callback, and the dialog's action leads to Retry, which may drop the
 * current credential pair and the token so that the next request obtains a new one. Media
 * downloads need no token and skip these steps.
 */
#include "music/spotify/spotifymanager.h"

#include "common/utilities.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "music/downloads.h"
#include "music/jsonfields.h"

#include <QPointer>
#include <QRandomGenerator>

namespace Spotify {
namespace {

using music::json::ReadAnswer;

// Escapes reserved characters as well, so "a&b c" becomes "a%26b%20c". The result is plain ASCII,
// which makes the Latin-1 conversion lossless.
QString Encoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Reads a successful answer as a track, key by key.
struct TrackAnswer {
    MusicData::Track track;
};
// The wrapper gives ReadAnswer a type from this namespace, so that its unqualified from_json call
// finds this overload.
void from_json(const nlohmann::json& json, TrackAnswer& answer) {
    answer.track = ReadAsMusicTrack(json);
}

}  // namespace

SpotifyManager::SpotifyManager(Services services, Config config)
    : _services(std::move(services)), _config(std::move(config)) {
    Q_ASSERT(_services.transport);
    if (!_services.randomIndex) {
        _services.randomIndex = [](int count) {
            return static_cast<int>(QRandomGenerator::global()->bounded(count));
        };
    }
    // Keeps the first pair of each id: A, B, A becomes A, B. Retry relies on this, since it
    // removes by id and takes the list's size as the number of different clients.
    for (const platform::ClientCredential& client : _config.clients) {
        const bool known = std::any_of(_clientData.cbegin(), _clientData.cend(),
                                       [&](const auto& pair) { return pair.id == client.id; });
        if (!known) _clientData.append(client);
    }
}

// The flag is lowered before the routines stop, so a token step destroyed here only marks itself
// finished and neither touches the manager nor resumes its waiters.
SpotifyManager::~SpotifyManager() {
    *_alive = false;
    // While the members are still here: a token step ending now finds what it clears.
    StopAllRoutines();
}

bool SpotifyManager::HasValidToken() const {
    return _authToken && !_authToken->access_token.isEmpty() && engine::Clock::Now() < _expiryTime;
}

// The result tells whether a token is held, not whether it is still within its time: after a
// failed renewal an earlier token still gives true.
engine::Routine<bool> SpotifyManager::WaitForToken() {
    std::shared_ptr<TokenStep> step = _authRequestInProgress;
    if (!step) {
        step = std::make_shared<TokenStep>();
        // Registered before the start because Finish clears this field only if it finds its own
        // step there. Set afterwards, a step that ended during the start would stay registered,
        // and later calls would join it and request no new token.
        _authRequestInProgress = step;
        const engine::RoutineHandle running = StartRoutine(RunTokenStep(step));
        // Not started (the manager is inactive): the step ends without a token.
        if (!running && !step->finished) {
            step->finished = true;
            if (_authRequestInProgress == step) _authRequestInProgress.reset();
        }
    }
    if (!step->finished) {
        auto finished = engine::WaitFor<void>([step](engine::Completer<void> done) {
            // Tested again because the step may have ended since the check above; a completer
            // added after Finish emptied the list would not be called.
            if (step->finished) {
                done();
            } else {
                step->waiting.push_back(std::move(done));
            }
        });
        co_await std::move(finished);
    }
    co_return _authToken.has_value();
}

engine::Routine<> SpotifyManager::RunTokenStep(std::shared_ptr<TokenStep> step) {
    // However the step ends (finished or stopped), it is over for every request that waits for it.
    struct Finish {
        SpotifyManager* manager;
        std::shared_ptr<TokenStep> step;
        // Shares ownership of the flag, so it can be read even when the manager is gone; the raw
        // `manager` pointer is used only while it is true.
        std::shared_ptr<bool> alive;
        ~Finish() {
            step->finished = true;
            if (!*alive) return;
            if (manager->_authRequestInProgress == step) manager->_authRequestInProgress.reset();
            // The list is taken out before the calls, as a resumed request may act at once. The
            // step is already unregistered by then, so such a request can start a new one.
            for (const auto& done : std::exchange(step->waiting, {})) done();
        }
    } finish{this, step, _alive};

    if (HasValidToken()) co_return;
    if (_clientData.isEmpty()) {
        engine::Log::Error(QStringLiteral("No Spotify client credentials are configured"), lcMusic());
        co_return;
    }
    const int index = _services.randomIndex(static_cast<int>(_clientData.size()));
    // Clamping keeps an injected randomIndex within the list: with three pairs, 7 becomes 2 and -1
    // becomes 0. The empty list was ruled out above.
    _currentCredentials = _clientData[std::clamp<qsizetype>(index, 0, _clientData.size() - 1)];
    // The id only: the secret is never logged.
    engine::Log::Info(QStringLiteral("Requesting AuthToken with ") + _currentCredentials.id, lcMusic());

    platform::WebRequest request;
    request.url = _config.tokenUrl;
    request.method = platform::WebRequest::Method::Post;
    const QByteArray basic = (_currentCredentials.id + u':' + _currentCredentials.secret).toUtf8().toBase64();
    request.headers.append({QByteArrayLiteral("Authorization"), "Basic " + basic});
    request.headers.append(
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded")});
    request.body = QByteArrayLiteral("grant_type=client_credentials");
    auto fetch = platform::Fetch(*_services.transport, request);
    platform::WebResponse response = co_await std::move(fetch);
    AuthToken token;
    // An answer that is not JSON turns `response` into a failure here, so the report and the
    // success test below both see it.
    const bool read = ReadAnswer(response, token);
    // Without a token the answer is no token: a failure like any other, the token held before is kept.
    if (read && token.access_token.isEmpty()) {
        response.result = platform::RequestResult::DataProcessingError;
        response.error = QStringLiteral("The token answer holds no access_token");
    }
    LogResult(response);
    if (response.Succeeded()) {
        _authToken = token;
        // The time runs from the answer's arrival: with expires_in at 3600, a token received at
        // 12:00 stops being valid at 13:00.
        _expiryTime = engine::Clock::Now().addSecs(token.expires_in);
        engine::Log::Info(QStringLiteral("AuthToken received"), lcMusic());
    }
}

// Must be called after WaitForToken, since the header takes the token held at this moment.
// Trailing slashes of the base are cut because `pathAndQuery` brings its own, and that text must
// already be percent-encoded.
platform::WebRequest SpotifyManager::ApiRequest(const QString& pathAndQuery) const {
    QByteArray base = _config.apiBase.toEncoded();
    while (base.endsWith('/')) base.chop(1);
    platform::WebRequest request;
    request.url = QUrl::fromEncoded(base + pathAndQuery.toUtf8(), QUrl::StrictMode);
    request.headers.append({QByteArrayLiteral("Authorization"),
                            "Bearer " + (_authToken ? _authToken->access_token : QString()).toUtf8()});
    return request;
}

engine::Routine<> SpotifyManager::GetTrack(QString trackId, TrackCallback callback) {
    auto token = WaitForToken();
    if (!co_await std::move(token)) {
        if (callback) callback(MusicData::Track{});
        co_return;
    }
    auto fetch =
        platform::Fetch(*_services.transport, ApiRequest(QStringLiteral("/v1/tracks/") + Encoded(trackId)));
    platform::WebResponse response = co_await std::move(fetch);
    TrackAnswer answer;
    // Read before LogResult, so that an answer that is not JSON is reported as an error instead of
    // passing as a success.
    const bool read = ReadAnswer(response, answer);
    LogResult(response);
    if (callback) callback(read ? std::move(answer.track) : MusicData::Track{});
}

// Both values go into one arg() call, which fills the places in a single pass. A comma in `input`
// is encoded as "%2C", and a second chained arg() would take its "%2" for the place of the limit.
engine::Routine<> SpotifyManager::GetSearchResults(QString input, int limit, SearchCallback callback) {
    auto token = WaitForToken();
    if (!co_await std::move(token)) {
        if (callback) callback(SearchResponse{});
        co_return;
    }
    // Escaped, so that blanks or "&" stay inside the one query value.
    auto fetch = platform::Fetch(*_services.transport,
                                 ApiRequest(QStringLiteral("/v1/search?q=%1&type=playlist&limit=%2")
                                                .arg(Encoded(input), QString::number(limit))));
    platform::WebResponse response = co_await std::move(fetch);
    SearchResponse answer;
    const bool read = ReadAnswer(response, answer);
    LogResult(response);
    if (callback) callback(read ? std::move(answer) : SearchResponse{});
}

engine::Routine<> SpotifyManager::LoadTrack(QString url, MusicManager::TrackCallback callback) {
    return music::DownloadTrack(
        *_services.transport, QUrl(url),
        [this](const platform::WebResponse& response) { LogResult(response); }, std::move(callback));
}

// The report captures `this`, so the manager must outlive the routine, whichever host runs it.
engine::Routine<> SpotifyManager::LoadImage(QString url, MusicManager::ImageCallback callback) {
    return music::DownloadImage(
        *_services.transport, QUrl(url),
        [this](const platform::WebResponse& response) { LogResult(response); }, std::move(callback));
}

engine::Routine<> SpotifyManager::GetPlaylist(QString, PlaylistCallback, QString, bool) {
    auto token = WaitForToken();
    co_await std::move(token);
}

engine::Routine<> SpotifyManager::GetTrackList(QString, TrackListCallback) {
    auto token = WaitForToken();
    co_await std::move(token);
}

// The action runs when the user confirms the dialog, perhaps long after this call. It therefore
// holds a guarded pointer and a copy of the status, not the request.
void SpotifyManager::LogResult(const platform::WebResponse& request) {
    MusicManager::LogResult(request, _services.showModalWindow,
                            [manager = QPointer<SpotifyManager>(this), status = request.statusCode] {
                                if (manager) manager->Retry(status);
                            });
}

// Sends nothing itself but prepares the next request. With pairs A and B and a 429 under B, B is
// removed and the next token is requested with A; a further 429 then changes nothing.
void SpotifyManager::Retry(int statusCode) {
    // The last pair is never retired: without one nothing could be asked at all.
    if (statusCode != 429 || _clientData.size() < 2) return;
    const QString retired = _currentCredentials.id;
    _clientData.removeIf([&](const platform::ClientCredential& pair) { return pair.id == retired; });
    // The token belongs to the retired pair and may still be in its time, so HasValidToken would
    // go on accepting it if it were kept.
    _authToken.reset();
    engine::Log::Info(QStringLiteral("Retired throttled client ") + retired, lcMusic());
}

}  // namespace Spotify
