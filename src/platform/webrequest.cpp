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

QString WebResponse::Header(const QString& name) const {
    const QByteArray wanted = name.toLatin1();
    for (const auto& [key, value] : headers) {
        if (key.compare(wanted, Qt::CaseInsensitive) == 0) return QString::fromLatin1(value);
    }
    return QStringLiteral("");
}

}  // namespace platform
