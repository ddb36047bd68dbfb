/*
 * Builds web responses in memory for tests. Answer picks the kind of reply from the request's
 * download type and the end of its URL path, then puts JSON together from the table that Add
 * fills. A search asks Matches for its ids, while lookups by one id or several share a loop over
 * the ids; both have Resource write each playlist. Tests steer it through the public fields:
 * searchExtras and unreachable change the reply, and requests keeps what was asked, for
 * RequestsTo, Term and Limit to read back.
 */
#pragma once

#include "faketransport.h"
#include "platform/webrequest.h"

#include <QByteArrayList>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace testsupport {

// The catalogue's three requests answered from a table, as the fake transport sees them: a playlist by id,
// playlists by ids, and a search of playlist names (every word of the term, ignoring case). Artwork answers
// with a small picture. Every catalogue request is kept, decoded.
class FakeCatalogue {
public:
    struct Entry {
        QString name;
        int tracks = 3;
        bool editorial = true;
    };

    // Adding an id again replaces its entry and moves it to the end: after a, b and a again, a
    // search lists b before a.
    void Add(const QString& id, const QString& name, int tracks = 3, bool editorial = true) {
        playlists.insert(id, Entry{name, tracks, editorial});
        order.removeAll(id);
        order.append(id);
    }

    // What a search for `term` finds, in the table's order; `extra` ids are answered after them (a duplicate,
    // say).
    QStringList Matches(const QString& term) const {
        // Both sides are case-folded and a word may match anywhere in the name, so "ro hit" finds
        // "Rock Hits". A term with no words returns before the extras are added.
        const QStringList words = term.toCaseFolded().split(u' ', Qt::SkipEmptyParts);
        QStringList found;
        if (words.isEmpty()) return found;
        for (const QString& id : order) {
            const QString name = playlists.value(id).name.toCaseFolded();
            if (std::all_of(words.begin(), words.end(),
                            [&](const QString& word) { return name.contains(word); }))
                found.append(id);
        }
        // Extras are looked up by the term as it was sent, case and spaces included, unlike the
        // folded words above.
        return found + searchExtras.value(term);
    }

    platform::WebResponse Answer(const platform::WebRequest& request) {
        // Pictures are answered before the log and the unreachable check, so artwork loads even
        // while `unreachable` is set and leaves nothing in `requests`.
        if (request.download == platform::WebRequest::Download::Image) {
            platform::WebResponse response = mocks::FakeTransport::Ok();
            response.image = QImage(8, 8, QImage::Format_RGB32);
            response.image.fill(Qt::darkCyan);
            return response;
        }
        if (request.download != platform::WebRequest::Download::Text)
            return mocks::FakeTransport::Unreachable();
        // Logged before the unreachable check, so a request that fails still counts as made.
        requests.append(request.url);
        if (unreachable) return mocks::FakeTransport::Unreachable();
        const QString path = request.url.path(QUrl::FullyDecoded);
        const QUrlQuery query(request.url);
        if (path.endsWith(QStringLiteral("/search"))) {
            const QString term = query.queryItemValue(QStringLiteral("term"), QUrl::FullyDecoded);
            QByteArrayList data;
            for (const QString& id : Matches(term)) data << Resource(id, false);
            // With no hits the playlists key is left out, not sent with an empty list.
            if (data.isEmpty()) return mocks::FakeTransport::Ok(R"({"results":{}})");
            return mocks::FakeTransport::Ok(R"({"results":{"playlists":{"data":[)" + data.join(',') + "]}}}");
        }
        QStringList ids;
        if (path.endsWith(QStringLiteral("/playlists"))) {
            ids = query.queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded).split(u',');
        } else {
            // The last path segment is the id. An unknown one is a 404 here, while the lookup by
            // several ids drops unknown ones and still answers Ok.
            ids = {path.section(u'/', -1)};
            if (!playlists.contains(ids.first())) return mocks::FakeTransport::HttpError(404);
        }
        QByteArrayList data;
        for (const QString& id : ids) {
            if (playlists.contains(id)) data << Resource(id, true);
        }
        return mocks::FakeTransport::Ok("{\"data\":[" + data.join(',') + "]}");
    }

    // The decoded paths and terms of the catalogue requests whose path holds `part`.
    QList<QUrl> RequestsTo(const QString& part) const {
        QList<QUrl> found;
        for (const QUrl& url : requests) {
            if (url.path().contains(part)) found.append(url);
        }
        return found;
    }
    static QString Term(const QUrl& url) {
        return QUrlQuery(url).queryItemValue(QStringLiteral("term"), QUrl::FullyDecoded);
    }
    static QString Limit(const QUrl& url) { return QUrlQuery(url).queryItemValue(QStringLiteral("limit")); }

    QMap<QString, Entry> playlists;
    QStringList order;
    // Ids a search for exactly that term answers with as well, after its matches.
    QMap<QString, QStringList> searchExtras;
    QList<QUrl> requests;
    bool unreachable = false;

private:
    // The first literal closes the artwork and the attributes but leaves the playlist object open,
    // so that the tracks can be appended; the final brace closes it in both cases.
    QByteArray Resource(const QString& id, bool withTracks) const {
        const Entry entry = playlists.value(id);
        QByteArray resource =
            QStringLiteral(R"({"id":"%1","attributes":{"name":"%2","playlistType":"%3",)"
                           R"("description":{"short":"About %2"},)"
                           R"("artwork":{"url":"https://art/%1/{w}x{h}.jpg"}})")
                .arg(id, entry.name,
                     entry.editorial ? QStringLiteral("editorial") : QStringLiteral("user-shared"))
                .toUtf8();
        if (withTracks) {
            QByteArrayList songs;
            // Song ids count from 0 within the playlist: "p1" with 3 tracks holds p1-0, p1-1 and
            // p1-2. Names and preview addresses depend on the index alone, so playlists share
            // them.
            for (int t = 0; t < entry.tracks; ++t) {
                songs << QStringLiteral(R"({"id":"%1-%2","attributes":{"name":"Song %2","artistName":"Ana",)"
                                        R"("artwork":{"url":"https://art/t/{w}x{h}.jpg"},)"
                                        R"("previews":[{"url":"https://preview/%2.wav"}]}})")
                             .arg(id)
                             .arg(t)
                             .toUtf8();
            }
            resource += R"(,"relationships":{"tracks":{"data":[)" + songs.join(',') + "]}}";
        }
        return resource + '}';
    }
};

}  // namespace testsupport
