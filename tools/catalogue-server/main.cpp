#include "server.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

// A made-up value in the real one's shape, so the demo runs without any configuration.
constexpr char kDemoDeveloperToken[] =
    "eyJhbGciOiJFUzI1NiIsImtpZCI6IkRFTU8wS0VZMDEiLCJ0eXAiOiJKV1QifQ."
    "eyJpc3MiOiJUVU5FRk9YREVNTyIsImlhdCI6MTc2NzIyNTYwMCwiZXhwIjoxNzgyODY0MDAwfQ."
    "amTGHvT86PBHIKkhCuIMLuR5Agvy_722SQ6yNibWD2oNS0joPUDGmmBOSWPSE2G4Cd8IGfAzuRtD3EmsiwySAQ";

int Fail(const QString& message) {
    std::fprintf(stderr, "tunefox-catalogue-server: %s\n", message.toLocal8Bit().constData());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tunefox-catalogue-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A loopback stand-in for the music catalogue, the curated list, "
                       "artwork and previews. Prints \"listening on http://127.0.0.1:PORT\" once ready."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on (default: one the OS picks)."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption developerToken(
        QStringLiteral("developer-token"),
        QStringLiteral("Bearer token the catalogue accepts (default: a demo value)."),
        QStringLiteral("token"));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Log each request's method, path and status on stderr."));
    parser.addOptions({port, developerToken, verbose});
    parser.process(app);

    catalogueserver::Options options;
    bool ok = false;
    const uint portValue = parser.value(port).toUInt(&ok);
    if (!ok || portValue > 65535) return Fail(QStringLiteral("--port takes a number from 0 to 65535"));
    options.port = static_cast<quint16>(portValue);
    options.developerToken = parser.isSet(developerToken) ? parser.value(developerToken).toUtf8()
                                                          : QByteArray(kDemoDeveloperToken);
    if (options.developerToken.isEmpty()) return Fail(QStringLiteral("--developer-token may not be empty"));
    options.verbose = parser.isSet(verbose);

    catalogueserver::Server server(options);
    const quint16 listening = server.Listen();
    if (!listening) return Fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(options.port));
    std::printf("listening on http://127.0.0.1:%u\n", static_cast<unsigned>(listening));
    std::fflush(stdout);
    return app.exec();
}
