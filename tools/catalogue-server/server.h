#pragma once

#include "catalogue.h"
#include "democontent.h"
#include "faults.h"
#include "http.h"
#include "secondservice.h"

#include <QHttpServer>

#include <functional>

namespace catalogueserver {

struct Options {
    quint16 port = 0;
    QByteArray developerToken;
    HeaderList clients;  // (id, secret)
    int tokenLifetimeSeconds = 3600;
    bool verbose = false;
};

// Both services, the curated lists, artwork and previews on one loopback port.
class Server {
public:
    explicit Server(Options options);

    struct Listening {
        quint16 port = 0;  // 0 when listening failed
        bool addressInUse = false;
        QString error;
    };
    // Starts listening at 127.0.0.1 on the options' port.
    Listening Listen();

private:
    using Build = std::function<Reply()>;

    void Routes();
    // Builds the answer, applies the request's fault (or a control rule's) and sends it.
    void Answer(const QHttpServerRequest& request, QHttpServerResponder&& responder, Family family,
                const Build& build);
    Reply Control(const QHttpServerRequest& request);
    // What reached the server: method, path, whether an Authorization header came and the body's size.
    void Record(const QHttpServerRequest& request);
    Reply Requests(const QHttpServerRequest& request);
    std::string Origin(const QHttpServerRequest& request) const;

    Options options_;
    DemoCatalogue demo_;
    CatalogueApi catalogue_;
    SecondApi second_;
    Accounts accounts_;
    FaultRules rules_;
    Json received_ = Json::array();
    QHttpServer http_;
    quint16 port_ = 0;
};

}  // namespace catalogueserver
