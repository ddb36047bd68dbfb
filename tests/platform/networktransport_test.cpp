#include "platform/networktransport.h"
#include "logcapture.h"

#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/runtime.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace platform;
using Download = WebRequest::Download;
using Headers = QList<QPair<QByteArray, QByteArray>>;

namespace platform {
void PrintTo(RequestResult result, std::ostream* os) {
    *os << RequestResultName(result).toStdString();
}
}  // namespace platform

namespace {

// An HTTP/1.1 server on a loopback port, one request per connection. Besides the answers given to Serve
// (anything else is a 404) it knows:
//   /stall        reads the request and never answers
//   /stall-body   sends the head of a 1000-byte answer, then nothing
//   /truncated    announces 100 bytes, sends 10 and closes
//   /endless      sends bytes until the client goes
//   /huge         announces 1 GiB
//   /delay        answers "late" after 100 ms
//   /redirect     redirects to /text
class LoopbackServer {
public:
    struct Received {
        QByteArray method;
        QByteArray path;
        Headers headers;
        QByteArray body;
        QByteArray Header(const QByteArray& name) const {
            for (const auto& [key, value] : headers) {
                if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
            }
            return {};
        }
    };

    LoopbackServer() {
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    if (_unanswered.remove(socket)) ++dropped;
                    socket->deleteLater();
                });
            }
        });
    }

    QUrl Url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(_server.serverPort()).arg(path));
    }

    void Serve(const QByteArray& path, int status, QByteArray body, Headers headers = {}) {
        _routes.insert(path, {status, std::move(body), std::move(headers)});
    }

    std::vector<Received> received;
    // Connections the client closed before they were answered in full.
    int dropped = 0;

private:
    struct Route {
        int status = 404;
        QByteArray body = "no such thing";
        Headers headers;
    };

    void Read(QTcpSocket* socket) {
        QByteArray& buffer = _buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) return;
        Received request;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            const QByteArray name = lines[i].left(colon).trimmed();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
        }
        if (buffer.size() < headEnd + 4 + length) return;
        request.body = buffer.mid(headEnd + 4, length);
        _buffers.remove(socket);
        received.push_back(request);
        Answer(socket, request);
    }

    void Answer(QTcpSocket* socket, const Received& request) {
        const QByteArray path = request.path.split('?').constFirst();
        _unanswered.insert(socket);
        if (path == "/stall") return;
        if (path == "/stall-body") {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nabc");
        } else if (path == "/truncated") {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n0123456789");
            _unanswered.remove(socket);
            socket->disconnectFromHost();
        } else if (path == "/huge") {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n");
            socket->write(QByteArray(1024, 'x'));
        } else if (path == "/endless") {
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
                if (socket->bytesToWrite() < 64 * 1024) socket->write(QByteArray(16 * 1024, 'x'));
            });
            socket->write(QByteArray(16 * 1024, 'x'));
        } else if (path == "/delay") {
            QTimer::singleShot(100, socket, [this, socket] { Send(socket, {200, "late", {}}); });
        } else if (path == "/redirect") {
            Send(socket, {302, {}, {{"Location", "/text"}}});
        } else {
            Send(socket, _routes.value(path));
        }
    }

    void Send(QTcpSocket* socket, const Route& route) {
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + Reason(route.status) + "\r\n";
        for (const auto& [name, value] : route.headers) head += name + ": " + value + "\r\n";
        head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\nConnection: close\r\n\r\n";
        socket->write(head + route.body);
        _unanswered.remove(socket);
        socket->disconnectFromHost();
    }

    static QByteArray Reason(int status) {
        switch (status) {
            case 200:
                return "OK";
            case 301:
                return "Moved Permanently";
            case 302:
                return "Found";
            case 307:
                return "Temporary Redirect";
            case 404:
                return "Not Found";
            case 503:
                return "Service Unavailable";
            default:
                return "Whatever";
        }
    }

    QHash<QByteArray, Route> _routes;
    QHash<QTcpSocket*, QByteArray> _buffers;
    QSet<QTcpSocket*> _unanswered;
    // Last, so that it goes first: its sockets report their end into the members above.
    QTcpServer _server;
};

QByteArray Png() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// 8 samples of 8-bit mono silence.
QByteArray Wav() {
    auto le = [](quint32 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
        return out;
    };
    const QByteArray samples(8, '\x80');
    return "RIFF" + le(36 + samples.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) +
           le(8000, 4) + le(1, 2) + le(8, 2) + "data" + le(samples.size(), 4) + samples;
}

QUrl RefusingUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/text").arg(port));
}

// What a transport called back with, kept apart from the test's stack in case it calls late.
struct Calls {
    std::optional<WebResponse> response;
    int count = 0;
    bool offMainThread = false;
};

}  // namespace

class NetworkTransportTest : public ::testing::Test {
protected:
    NetworkTransportTest() {
        server.Serve("/text", 200, "hello", {{"Content-Type", "text/plain"}, {"X-Tunefox", "yes"}});
        server.Serve("/busy", 503, "later", {{"Retry-After", "120"}});
        server.Serve("/cover.png", 200, Png(), {{"Content-Type", "image/png"}});
        server.Serve("/tone.wav", 200, Wav(), {{"Content-Type", "audio/wav"}});
        server.Serve("/page.html", 200, "<html><body>a page</body></html>", {{"Content-Type", "text/html"}});
    }

    WebRequest Request(const QString& path, Download download = Download::Text) const {
        return WebRequest{.url = server.Url(path), .download = download};
    }

    // Sends and waits for the answer.
    static WebResponse Run(WebTransport& through, const WebRequest& request) {
        auto calls = Send(through, request).first;
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls->count > 0; }, 10000)) << "no answer";
        QCoreApplication::processEvents();
        EXPECT_EQ(calls->count, 1);
        EXPECT_FALSE(calls->offMainThread);
        return calls->response.value_or(WebResponse{});
    }
    WebResponse Get(const QString& path, Download download = Download::Text) {
        return Run(transport, Request(path, download));
    }

    static std::pair<std::shared_ptr<Calls>, std::function<void()>> Send(WebTransport& through,
                                                                         const WebRequest& request) {
        auto calls = std::make_shared<Calls>();
        auto abort = through.Send(request, [calls](WebResponse response) {
            ++calls->count;
            calls->offMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
            calls->response = std::move(response);
        });
        return {calls, abort};
    }

    QTemporaryDir folder;
    LoopbackServer server;
    const NetworkTransportOptions options{.timeoutMs = 300,
                                          .maxBodyBytes = 64 * 1024,
                                          .audioFolder = folder.path() + QStringLiteral("/previews"),
                                          .maxRedirects = 3};
    NetworkTransport transport{options};
};

TEST(LoggableAddress, KeepsHostAndPathOnly_InAnAddressAndInATextThatQuotesIt) {
    struct Case {
        const char* url;
        const char* logged;
    };
    const Case cases[] = {
        {"https://me:pw@cdn.test:8443/art/a.jpg?sig=x&key=y#frag", "cdn.test/art/a.jpg"},
        {"http://127.0.0.1:1234/v1/catalog/us/playlists/pl.a", "127.0.0.1/v1/catalog/us/playlists/pl.a"},
        {"https://cdn.test/a%20b/c%0Ad.wav", "cdn.test/a b/c%0Ad.wav"},
        {"file:///tmp/previews/x.wav?v=2", "/tmp/previews/x.wav"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(LoggableAddress(url), QString::fromLatin1(c.logged));
        if (url.isEmpty()) continue;
        for (const QString& spelling :
             {url.toString(), url.toDisplayString(), QString::fromUtf8(url.toEncoded())}) {
            EXPECT_EQ(
                WithoutAddressSecrets(QStringLiteral("Error transferring %1 - server replied").arg(spelling),
                                      url),
                QStringLiteral("Error transferring %1 - server replied").arg(QString::fromLatin1(c.logged)));
        }
    }
}

TEST_F(NetworkTransportTest, EachKindOfAnswer_EndsWithItsResult_StatusAndError) {
    struct Case {
        QUrl url;
        Download download;
        RequestResult result;
        int status;
        QString error;  // a part of it; null: no error
    };
    server.Serve("/to-file", 302, {}, {{"Location", "file:///etc/hosts"}});
    const Case cases[] = {
        {server.Url("/text"), Download::Text, RequestResult::Success, 200, {}},
        {server.Url("/redirect"), Download::Text, RequestResult::Success, 200, {}},
        {server.Url("/to-file"), Download::Text, RequestResult::ProtocolError, 302,
         "/etc/hosts was not followed"},
        {server.Url("/delay"), Download::Text, RequestResult::Success, 200, {}},
        {server.Url("/missing"), Download::Text, RequestResult::ProtocolError, 404, "HTTP 404 Not Found"},
        {server.Url("/busy"), Download::Text, RequestResult::ProtocolError, 503,
         "HTTP 503 Service Unavailable"},
        {server.Url("/missing"), Download::Image, RequestResult::ProtocolError, 404, "HTTP 404 Not Found"},
        {RefusingUrl(), Download::Text, RequestResult::ConnectionError, 0, "refused"},
        {QUrl("nope://127.0.0.1/text"), Download::Text, RequestResult::ConnectionError, 0, "unknown"},
        {server.Url("/stall"), Download::Text, RequestResult::ConnectionError, 0, "timed out after 300 ms"},
        {server.Url("/stall-body"), Download::Text, RequestResult::ConnectionError, 200, "timed out"},
        {server.Url("/truncated"), Download::Text, RequestResult::ConnectionError, 200, "closed"},
        {server.Url("/endless"), Download::Text, RequestResult::DataProcessingError, 200,
         "larger than 65536 bytes"},
        {server.Url("/huge"), Download::Text, RequestResult::DataProcessingError, 200,
         "larger than 65536 bytes"},
        {server.Url("/cover.png"), Download::Image, RequestResult::Success, 200, {}},
        {server.Url("/page.html"), Download::Image, RequestResult::DataProcessingError, 200, "not an image"},
        {server.Url("/tone.wav"), Download::Audio, RequestResult::Success, 200, {}},
        {server.Url("/page.html"), Download::Audio, RequestResult::DataProcessingError, 200,
         "not a recognised audio"},
        {server.Url("/cover.png"), Download::Audio, RequestResult::DataProcessingError, 200,
         "not a recognised audio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        const WebResponse response = Run(transport, WebRequest{.url = c.url, .download = c.download});
        EXPECT_EQ(response.result, c.result);
        EXPECT_EQ(response.statusCode, c.status);
        if (c.error.isNull()) {
            EXPECT_TRUE(response.error.isNull()) << response.error.toStdString();
        } else {
            EXPECT_TRUE(response.error.contains(c.error, Qt::CaseInsensitive))
                << response.error.toStdString();
        }
    }
}

TEST_F(NetworkTransportTest, Answer_CarriesBodyAndHeaders_AlsoOfAnErrorStatus) {
    const WebResponse text = Get(QStringLiteral("/text"));
    EXPECT_EQ(text.Text(), "hello");
    EXPECT_EQ(text.Header(QStringLiteral("content-type")), "text/plain");
    EXPECT_EQ(text.Header(QStringLiteral("X-TUNEFOX")), "yes");
    EXPECT_EQ(text.Header(QStringLiteral("X-Absent")), "");

    const WebResponse busy = Get(QStringLiteral("/busy"));
    EXPECT_EQ(busy.statusCode, 503);
    EXPECT_EQ(busy.Header(QStringLiteral("Retry-After")), "120");
    EXPECT_EQ(busy.body, "later");

    const WebResponse image = Get(QStringLiteral("/cover.png"), Download::Image);
    EXPECT_EQ(image.image.size(), QSize(4, 3));
    EXPECT_EQ(image.image.pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(NetworkTransportTest, APicture_IsDecodedWithinTheSizeAskedFor_WithoutItsFullBitmap) {
    // 6000 x 5000 of one colour in a one-bit palette: a file of a few kilobytes, a bitmap of 114 MiB.
    QImage picture(6000, 5000, QImage::Format_Mono);
    picture.setColorTable({qRgb(255, 0, 0), qRgb(255, 0, 0)});
    picture.fill(0);
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    picture.save(&file, "PNG");
    ASSERT_LT(file.data().size(), 16 * 1024);
    server.Serve("/huge.png", 200, file.data(), {{"Content-Type", "image/png"}});
    const int previousLimit = QImageReader::allocationLimit();
    // The decoder refuses a bitmap over 8 MB: the full picture cannot be made on the way.
    QImageReader::setAllocationLimit(8);
    WebRequest request = Request(QStringLiteral("/huge.png"), Download::Image);
    request.imageSize = QSize(512, 512);
    const WebResponse huge = Run(transport, request);
    request.url = server.Url(QStringLiteral("/cover.png"));
    const WebResponse small = Run(transport, request);
    QImageReader::setAllocationLimit(previousLimit);
    ASSERT_EQ(huge.result, RequestResult::Success) << huge.error.toStdString();
    EXPECT_EQ(huge.image.size(), QSize(512, 426));
    EXPECT_EQ(huge.image.pixelColor(256, 200), QColor(Qt::red));
    // Never enlarged.
    EXPECT_EQ(small.image.size(), QSize(4, 3));
}

TEST_F(NetworkTransportTest, Post_SendsMethodHeadersAndBody) {
    WebRequest request = Request(QStringLiteral("/text"));
    request.method = WebRequest::Method::Post;
    request.headers = {{"Content-Type", "application/json"}, {"X-Player", "p1"}};
    request.body = R"({"guess":3})";
    EXPECT_TRUE(Run(transport, request).Succeeded());

    ASSERT_EQ(server.received.size(), 1u);
    const auto& received = server.received.front();
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.path, "/text");
    EXPECT_EQ(received.Header("content-type"), "application/json");
    EXPECT_EQ(received.Header("x-player"), "p1");
    EXPECT_EQ(received.body, R"({"guess":3})");
}

TEST_F(NetworkTransportTest, AudioDownload_RecognisesTheContainers) {
    struct Case {
        QByteArray path;
        QByteArray body;
        QString extension;  // null: not audio
    };
    const Case cases[] = {
        {"/a.wav", Wav(), ".wav"},
        {"/id3.mp3", QByteArrayLiteral("ID3\x04\x00\x00\x00\x00\x00\x00rest"), ".mp3"},
        {"/frame.mp3", QByteArray::fromHex("fffb9064000000"), ".mp3"},
        {"/a.aac", QByteArray::fromHex("fff15080002ffc"), ".aac"},
        {"/a.m4a", QByteArray::fromHex("00000020") + "ftypM4A ", ".m4a"},
        {"/a.ogg", QByteArrayLiteral("OggS\x00\x02rest"), ".ogg"},
        {"/a.flac", QByteArrayLiteral("fLaC\x00\x00\x00\x22"), ".flac"},
        {"/a.avi", "RIFF" + QByteArray::fromHex("10000000") + "AVI LIST", {}},
        {"/empty", "", {}},
        {"/words", "just some words", {}},
        {"/png", Png(), {}},
        {"/sync-only", QByteArray::fromHex("ffff"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        server.Serve(c.path, 200, c.body);
        const WebResponse response = Get(QString::fromLatin1(c.path), Download::Audio);
        if (c.extension.isNull()) {
            EXPECT_EQ(response.result, RequestResult::DataProcessingError);
            EXPECT_TRUE(response.filePath.isEmpty());
        } else {
            EXPECT_EQ(response.result, RequestResult::Success) << response.error.toStdString();
            EXPECT_TRUE(response.filePath.endsWith(c.extension)) << response.filePath.toStdString();
        }
    }
}

TEST_F(NetworkTransportTest, AudioDownload_GoesIntoThePreviewFolder_NamedAfterTheUrl) {
    const WebResponse first = Get(QStringLiteral("/tone.wav"), Download::Audio);
    ASSERT_TRUE(first.Succeeded()) << first.error.toStdString();
    EXPECT_EQ(QFileInfo(first.filePath).absolutePath(), folder.path() + QStringLiteral("/previews"));
    QFile file(first.filePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), Wav());

    EXPECT_EQ(Get(QStringLiteral("/tone.wav"), Download::Audio).filePath, first.filePath);
    EXPECT_NE(Get(QStringLiteral("/tone.wav?v=2"), Download::Audio).filePath, first.filePath);

    EXPECT_EQ(NetworkTransport().AudioFolder(),
              QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/previews/"));
}

TEST_F(NetworkTransportTest, FileDownload_WritesTheGivenPath_OrFailsToProcess) {
    // A regular file where a folder should be: nothing can be made under it, even as root.
    const QString obstacle = folder.path() + QStringLiteral("/obstacle");
    QFile blocker(obstacle);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        QString path;
        QString target;
        RequestResult result;
        QString error;
    };
    const Case cases[] = {
        {"/cover.png", folder.path() + "/covers/new/a.png", RequestResult::Success, {}},
        {"/cover.png", obstacle + "/a.png", RequestResult::DataProcessingError, "could not write"},
        {"/cover.png", QString(), RequestResult::DataProcessingError, "no file path"},
        {"/missing", folder.path() + "/missing.png", RequestResult::ProtocolError, "HTTP 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        WebRequest request = Request(c.path, Download::File);
        request.filePath = c.target;
        const WebResponse response = Run(transport, request);
        EXPECT_EQ(response.result, c.result);
        if (c.result == RequestResult::Success) {
            EXPECT_EQ(response.filePath, c.target);
            QFile written(c.target);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            EXPECT_EQ(written.readAll(), Png());
        } else {
            EXPECT_TRUE(response.error.contains(c.error)) << response.error.toStdString();
            if (!c.target.isEmpty()) {
                EXPECT_FALSE(QFileInfo::exists(c.target));
            }
        }
    }
}

// The game's preview: a page or an empty answer in its place fails, and leaves no file to be played.
TEST_F(NetworkTransportTest, AudioFileDownload_WritesOnlyAudio) {
    server.Serve("/empty.wav", 200, {});
    const struct {
        const char* path;
        RequestResult result;
    } cases[] = {
        {"/tone.wav", RequestResult::Success},
        {"/page.html", RequestResult::DataProcessingError},
        {"/empty.wav", RequestResult::DataProcessingError},
        {"/cover.png", RequestResult::DataProcessingError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        WebRequest request = Request(QString::fromLatin1(c.path), Download::AudioFile);
        request.filePath = folder.path() + QStringLiteral("/preview") + QString::fromLatin1(c.path);
        const WebResponse response = Run(transport, request);
        EXPECT_EQ(response.result, c.result);
        EXPECT_EQ(QFileInfo::exists(request.filePath), c.result == RequestResult::Success);
        if (c.result != RequestResult::Success) {
            EXPECT_TRUE(response.error.contains(QStringLiteral("not a recognised audio")))
                << response.error.toStdString();
        }
    }
}

TEST_F(NetworkTransportTest, FailureLogLine_NamesHostAndPath_NeverTheQueryOrCredentials) {
    testsupport::LogCapture log;
    WebRequest request = Request(QStringLiteral("/missing?token=secret1"));
    request.headers = {{"Authorization", "Bearer secret2"}};
    const WebResponse response = Run(transport, request);
    EXPECT_EQ(response.statusCode, 404);
    EXPECT_EQ(server.received.front().Header("authorization"), "Bearer secret2");

    bool named = false;
    for (const auto& line : log.Lines()) {
        EXPECT_FALSE(line.text.contains(QStringLiteral("secret"))) << line.text.toStdString();
        named |= line.text.contains(QStringLiteral("127.0.0.1/missing"));
    }
    EXPECT_TRUE(named);
    EXPECT_FALSE(response.error.contains(QStringLiteral("secret")));
}

TEST_F(NetworkTransportTest, RequestsWithCredentials_FollowRedirectsOnlyWithinTheirOrigin) {
    // Another port is another origin.
    LoopbackServer other;
    other.Serve("/text", 200, "elsewhere");
    const QByteArray away = other.Url(QStringLiteral("/text?sig=hidden")).toEncoded();
    server.Serve("/away-301", 301, {}, {{"Location", away}});
    server.Serve("/away-302", 302, {}, {{"Location", away}});
    server.Serve("/away-307", 307, {}, {{"Location", away}});
    server.Serve("/here-302", 302, {}, {{"Location", "/text"}});
    server.Serve("/here-303", 303, {}, {{"Location", "/text"}});
    server.Serve("/here-307", 307, {}, {{"Location", "/text"}});
    server.Serve("/here-308", 308, {}, {{"Location", "/text"}});
    const Headers bearer{{"Authorization", "Bearer secret-token"}};
    const Headers basic{{"Authorization", "Basic c2VjcmV0LWlkOnNlY3JldA=="}};
    const QUrl withUserInfo(
        server.Url(QStringLiteral("/away-302"))
            .toString()
            .replace(QStringLiteral("http://"), QStringLiteral("http://me:secret-password@")));
    using Method = WebRequest::Method;
    struct Case {
        const char* name;
        QUrl url;
        Method method;
        Headers headers;
        bool followed;
        QByteArray answer;     // when followed
        QByteArray arrivesAs;  // the method the last hop arrives with
        LoopbackServer* target;
    };
    const Case cases[] = {
        {"bearer GET, 301 away", server.Url("/away-301"), Method::Get, bearer, false, {}, {}, &other},
        {"bearer GET, 302 away", server.Url("/away-302"), Method::Get, bearer, false, {}, {}, &other},
        {"basic POST, 307 away", server.Url("/away-307"), Method::Post, basic, false, {}, {}, &other},
        {"cookie GET, 302 away",
         server.Url("/away-302"),
         Method::Get,
         {{"Cookie", "session=secret"}},
         false,
         {},
         {},
         &other},
        {"user info, 302 away", withUserInfo, Method::Get, {}, false, {}, {}, &other},
        {"basic POST, 307 within the origin", server.Url("/here-307"), Method::Post, basic, true, "hello",
         "POST", &server},
        {"basic POST, 308 within the origin", server.Url("/here-308"), Method::Post, basic, true, "hello",
         "POST", &server},
        {"basic POST, 302 within the origin", server.Url("/here-302"), Method::Post, basic, true, "hello",
         "GET", &server},
        {"basic POST, 303 within the origin", server.Url("/here-303"), Method::Post, basic, true, "hello",
         "GET", &server},
        {"no credentials, 302 away",
         server.Url("/away-302"),
         Method::Get,
         {},
         true,
         "elsewhere",
         "GET",
         &other},
        {"no credentials POST, 307 away",
         server.Url("/away-307"),
         Method::Post,
         {},
         true,
         "elsewhere",
         "POST",
         &other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.received.clear();
        other.received.clear();
        testsupport::LogCapture log;
        WebRequest request{.url = c.url, .method = c.method, .headers = c.headers};
        if (c.method == Method::Post) {
            request.headers.append(
                {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded")});
            request.body = "grant_type=client_credentials";
        }
        const WebResponse response = Run(transport, request);
        if (c.followed) {
            EXPECT_EQ(response.result, RequestResult::Success) << response.error.toStdString();
            EXPECT_EQ(response.body, c.answer);
            ASSERT_FALSE(c.target->received.empty());
            const auto& arrived = c.target->received.back();
            EXPECT_EQ(arrived.path.split('?').constFirst(), "/text");
            EXPECT_EQ(arrived.method, c.arrivesAs);
            // Within the origin the credential goes along; 307 and 308 keep the method and the body, the
            // others go on as a GET without it.
            for (const auto& [name, value] : c.headers) {
                EXPECT_EQ(arrived.Header(name), value);
            }
            EXPECT_EQ(arrived.body, c.arrivesAs == "POST" ? request.body : QByteArray());
            continue;
        }
        EXPECT_EQ(response.result, RequestResult::ProtocolError);
        EXPECT_EQ(response.statusCode / 100, 3);
        EXPECT_TRUE(response.error.contains(QStringLiteral("redirect"))) << response.error.toStdString();
        EXPECT_TRUE(response.error.contains(QStringLiteral("127.0.0.1/text")))
            << response.error.toStdString();
        // The other origin never heard of the request: no header, no body.
        EXPECT_TRUE(other.received.empty());
        bool named = false;
        for (const auto& line : log.Lines()) {
            EXPECT_FALSE(line.text.contains(QStringLiteral("secret")) ||
                         line.text.contains(QStringLiteral("hidden")))
                << line.text.toStdString();
            named |= line.text.contains(QStringLiteral("127.0.0.1/away-"));
        }
        EXPECT_TRUE(named);
        EXPECT_FALSE(response.error.contains(QStringLiteral("secret")) ||
                     response.error.contains(QStringLiteral("hidden")));
    }
}

TEST_F(NetworkTransportTest, RedirectLoop_EndsAfterTheLastAllowedHop_WithOrWithoutCredentials) {
    server.Serve("/loop", 302, {}, {{"Location", "/loop"}});
    for (const Headers& headers : {Headers{}, Headers{{"Authorization", "Bearer secret"}}}) {
        SCOPED_TRACE(headers.size());
        server.received.clear();
        const WebResponse response =
            Run(transport, WebRequest{.url = server.Url(QStringLiteral("/loop")), .headers = headers});
        EXPECT_EQ(response.result, RequestResult::ProtocolError);
        EXPECT_EQ(response.statusCode, 302);
        EXPECT_TRUE(response.error.contains(QStringLiteral("more than 3 redirects")))
            << response.error.toStdString();
        EXPECT_EQ(server.received.size(), 4u);
    }
}

TEST_F(NetworkTransportTest, AbortedOrAbandonedRequest_IsNeverAnswered_AndItsConnectionCloses) {
    enum class End { AbortAtOnce, AbortWhenTheServerHasIt, DestroyTheTransport };
    for (End end : {End::AbortAtOnce, End::AbortWhenTheServerHasIt, End::DestroyTheTransport}) {
        SCOPED_TRACE(static_cast<int>(end));
        // The default time limit: only the abort may close the stalled connection here.
        auto local = std::make_unique<NetworkTransport>();
        const auto before = server.received.size();
        const int dropped = server.dropped;
        auto [calls, abort] = Send(*local, Request(QStringLiteral("/stall")));
        if (end == End::AbortAtOnce) {
            abort();
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return server.received.size() > before; }, 10000));
            if (end == End::AbortWhenTheServerHasIt) {
                abort();
            } else {
                local.reset();
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return server.dropped > dropped; }, 10000))
                << "the connection stays open";
        }
        abort();  // a second time does nothing
        // By the time a later request is answered, a stray callback would have come.
        EXPECT_TRUE(Get(QStringLiteral("/text")).Succeeded());
        EXPECT_EQ(calls->count, 0);
    }
}

TEST_F(NetworkTransportTest, AbortAfterTheAnswer_DoesNothing) {
    auto [calls, abort] = Send(transport, Request(QStringLiteral("/text")));
    // The binding by name: clang 14 (clang-tidy) cannot capture a structured binding.
    ASSERT_TRUE(QTest::qWaitFor([&calls = calls] { return calls->count > 0; }, 10000));
    abort();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls->count, 1);
    EXPECT_EQ(calls->response->Text(), "hello");
}

namespace {
class Host : public engine::Behaviour {};
}  // namespace

class NetworkTransportRoutineTest : public NetworkTransportTest {
protected:
    engine::Runtime runtime;
    engine::Scene screen{runtime, QStringLiteral("Test")};
    Host* host = engine::Element::CreateRoot(QStringLiteral("root"), &screen)->AddComponent<Host>();

    // Runs frames while the event loop delivers, until `done` holds.
    bool FramesUntil(const std::function<bool()>& done) {
        return QTest::qWaitFor(
            [&] {
                runtime.Loop().Step(1.0 / 60.0);
                return done();
            },
            10000);
    }
};

TEST_F(NetworkTransportRoutineTest, RoutineAwaitingFetch_GoesOnWithTheAnswer) {
    QStringList log;
    auto fetch = [](WebTransport& through, WebRequest request, QStringList* out) -> engine::Routine<> {
        const WebResponse response = co_await Fetch(through, std::move(request));
        out->append(response.Text());
    };
    host->StartRoutine(fetch(transport, Request(QStringLiteral("/text")), &log));
    EXPECT_TRUE(FramesUntil([&] { return !log.isEmpty(); }));
    EXPECT_EQ(log, QStringList{"hello"});
}

TEST_F(NetworkTransportRoutineTest, StoppingARoutineMidRequest_AbortsIt_AndTheRestNeverRuns) {
    NetworkTransport patient;
    QStringList log;
    auto fetch = [](WebTransport& through, WebRequest request, QStringList* out) -> engine::Routine<> {
        out->append(QStringLiteral("sent"));
        co_await Fetch(through, std::move(request));
        out->append(QStringLiteral("answered"));
    };
    auto handle = host->StartRoutine(fetch(patient, Request(QStringLiteral("/stall")), &log));
    ASSERT_TRUE(FramesUntil([&] { return !server.received.empty(); }));
    host->StopRoutine(handle);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(FramesUntil([&] { return server.dropped == 1; })) << "the request was not aborted";
    EXPECT_TRUE(Get(QStringLiteral("/text")).Succeeded());
    runtime.Loop().Step(1.0 / 60.0);
    EXPECT_EQ(log, QStringList{"sent"});
}
