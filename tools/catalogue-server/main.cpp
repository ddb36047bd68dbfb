/*
 * Turns the command line into Options, starts the server and announces its address before entering
 * the event loop. The option values are checked before the Server is built, so a bad one ends the
 * program without opening a port. Fail prints each problem on stderr and hands back the exit
 * status for main to return.
 */
#include "server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// No credential is built in: without one given, the server makes a random one that nobody knows (the demo
// script passes its own to the server and the app).
QByteArray RandomHex(int bytes) {
    // The bytes start uninitialised and the loop fills every one; bounded excludes its limit, so
    // the values run from 0 to 255. system() draws from the operating system's source. Hex doubles
    // the length: 32 bytes become 64 digits.
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& byte : raw) byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return raw.toHex();
}

// Exit statuses: 2 for an unusable option, 3 when the port is taken (so that a script can tell the two
// apart and name the port), 1 when listening failed otherwise.
constexpr int BAD_OPTION = 2;
constexpr int ADDRESS_IN_USE = 3;
constexpr int CANNOT_LISTEN = 1;

// Returns the status so that a caller can print and leave main in one statement.
int Fail(const QString& message, int status = BAD_OPTION) {
    std::fprintf(stderr, "tunefox-catalogue-server: %s\n", message.toLocal8Bit().constData());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tunefox-catalogue-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A loopback stand-in for the music catalogue, the second service, the curated list, "
                       "artwork and previews. Prints \"listening on http://127.0.0.1:PORT\" once ready."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on (default: one the OS picks)."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption developerToken(
        QStringLiteral("developer-token"),
        QStringLiteral("Bearer token the catalogue accepts (default: a demo value)."),
        QStringLiteral("token"));
    const QCommandLineOption client(
        QStringLiteral("client"),
        QStringLiteral("A client id and secret the token endpoint accepts; repeatable "
                       "(default: one demo pair)."),
        QStringLiteral("id:secret"));
    const QCommandLineOption lifetime(
        QStringLiteral("token-lifetime"),
        QStringLiteral("Seconds an issued access token is valid (default: 3600)."), QStringLiteral("seconds"),
        QStringLiteral("3600"));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Log each request's method, path and status on stderr."));
    parser.addOptions({port, developerToken, client, lifetime, verbose});
    // Ends the program itself for --help and for options it doesn't know, so the code below deals
    // with known options alone.
    parser.process(app);

    catalogueserver::Options options;
    bool ok = false;
    // Read into a wider type and checked before narrowing: 65536 would otherwise wrap to 0, which
    // asks the OS to pick a port. A negative number already fails toUInt.
    const uint portValue = parser.value(port).toUInt(&ok);
    if (!ok || portValue > 65535) return Fail(QStringLiteral("--port takes a number from 0 to 65535"));
    options.port = static_cast<quint16>(portValue);
    options.tokenLifetimeSeconds = parser.value(lifetime).toInt(&ok);
    if (!ok || options.tokenLifetimeSeconds < 1)
        return Fail(QStringLiteral("--token-lifetime takes whole seconds"));
    // isSet separates an option left out from one given empty. The first gets a random token, the
    // second reaches the check below and is refused.
    options.developerToken =
        parser.isSet(developerToken) ? parser.value(developerToken).toUtf8() : RandomHex(32);
    if (options.developerToken.isEmpty()) return Fail(QStringLiteral("--developer-token may not be empty"));
    QStringList pairs = parser.values(client);
    // Hex digits hold no colon, so the generated pair passes the same split as a given one.
    if (pairs.isEmpty()) pairs.append(QString::fromLatin1(RandomHex(16) + ':' + RandomHex(16)));
    for (const QString& pair : pairs) {
        // The first colon separates, so a secret may contain colons: "a:b:c" is id "a" with secret
        // "b:c". The test below refuses a missing colon (-1), an empty id (0) and an empty secret
        // (colon last).
        const qsizetype colon = pair.indexOf(QLatin1Char(':'));
        // The value is never echoed: it holds a secret.
        if (colon <= 0 || colon == pair.size() - 1) return Fail(QStringLiteral("--client takes id:secret"));
        options.clients.append({pair.left(colon).toUtf8(), pair.mid(colon + 1).toUtf8()});
    }
    options.verbose = parser.isSet(verbose);

    // Lives on main's stack, so it stays alive for as long as exec runs below.
    catalogueserver::Server server(options);
    const catalogueserver::Server::Listening listening = server.Listen();
    // Tested ahead of the general failure so that a taken port gets its own exit status.
    if (listening.addressInUse) {
        return Fail(QStringLiteral("cannot listen on 127.0.0.1:%1: address in use (another program, or "
                                   "another catalogue server, holds that port)")
                        .arg(options.port),
                    ADDRESS_IN_USE);
    }
    if (!listening.port) {
        return Fail(
            QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(options.port).arg(listening.error),
            CANNOT_LISTEN);
    }
    // Prints the port actually bound, as options.port may be 0. The flush is needed because output
    // to a pipe is held back, and a script waiting for this line would not see it while the event
    // loop runs.
    std::printf("listening on http://127.0.0.1:%u\n", static_cast<unsigned>(listening.port));
    std::fflush(stdout);
    return app.exec();
}
