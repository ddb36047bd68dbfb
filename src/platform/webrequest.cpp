/*
 * Turns request results into names, strips private parts from addresses before they reach logs,
 * and looks through header lists. Two functions share one short form of an address:
 * LoggableAddress builds it, and WithoutAddressSecrets puts it in place of the full address inside
 * a longer text. Header names match in any letter case, both for credentials and for response
 * lookups.
 */
#include "platform/webrequest.h"

namespace platform {

QString RequestResultName(RequestResult result) {
    switch (result) {
        case RequestResult::InProgress:
            return QStringLiteral("InProgress");
        case RequestResult::Success:
            return QStringLiteral("Success");
        case RequestResult::ConnectionError:
            return QStringLiteral("ConnectionError");
        case RequestResult::ProtocolError:
            return QStringLiteral("ProtocolError");
        case RequestResult::DataProcessingError:
            return QStringLiteral("DataProcessingError");
    }
    return QString();
}

QString LoggableAddress(const QUrl& url) {
    // Pretty, not fully, decoded: an escaped line break must not break the log line.
    return url.host() + url.path(QUrl::PrettyDecoded);
}

QString WithoutAddressSecrets(QString text, const QUrl& url) {
    if (!url.isValid()) return text;
    const QString kept = LoggableAddress(url);
    // A message may quote the address with its password, without it, or percent-encoded, so each
    // form is searched for.
    const auto spellings = {url.toString(), url.toDisplayString(), QString::fromUtf8(url.toEncoded())};
    for (const QString& spelling : spellings) {
        if (!spelling.isEmpty()) text.replace(spelling, kept);
    }
    return text;
}

bool WebRequest::CarriesCredentials() const {
    static const QByteArray names[] = {QByteArrayLiteral("Authorization"),
                                       QByteArrayLiteral("Proxy-Authorization"), QByteArrayLiteral("Cookie")};
    for (const auto& [name, value] : headers) {
        for (const QByteArray& credential : names) {
            if (name.compare(credential, Qt::CaseInsensitive) == 0) return true;
        }
    }
    return !url.userInfo().isEmpty();
}

QString WebResponse::Header(const QString& name) const {
    const QByteArray wanted = name.toLatin1();
    // When a header is repeated, the first one received wins.
    for (const auto& [key, value] : headers) {
        if (key.compare(wanted, Qt::CaseInsensitive) == 0) return QString::fromLatin1(value);
    }
    return QStringLiteral("");
}

}  // namespace platform
