#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>

namespace testsupport {

// The local catalogue server as a process of its own, spoken to over loopback.
class CatalogueServerProcess {
public:
    // Starts the server at `path` with `arguments`; Base() is empty when it did not come up.
    CatalogueServerProcess(const QString& path, const QStringList& arguments)
        : _process(std::make_unique<QProcess>()) {
        _process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process->start(path, arguments);
        while (!_process->canReadLine() && _process->waitForReadyRead(30000)) {
        }
        const QString line = QString::fromUtf8(_process->readLine()).trimmed();
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^listening on (http://127\\.0\\.0\\.1:(\\d+))$")).match(line);
        if (match.hasMatch()) {
            _base = match.captured(1);
            _port = match.captured(2).toUShort();
        }
    }
    ~CatalogueServerProcess() {
        _process->terminate();
        if (!_process->waitForFinished(5000)) _process->kill();
        _process->waitForFinished(5000);
    }
    CatalogueServerProcess(const CatalogueServerProcess&) = delete;
    CatalogueServerProcess& operator=(const CatalogueServerProcess&) = delete;

    // "http://127.0.0.1:PORT"
    const QString& Base() const { return _base; }
    quint16 Port() const { return _port; }

private:
    std::unique_ptr<QProcess> _process;
    QString _base;
    quint16 _port = 0;
};

}  // namespace testsupport
