#pragma once

#include "net/network.h"

namespace orvo::net {

// The back end on Qt Network: QSslSocket and QNetworkAccessManager.
class QtNetworkBackend : public NetworkBackend {
public:
    bool supportsTls() override;
    std::unique_ptr<StreamSocket> createSocket() override;
    std::unique_ptr<HttpRequest> get(const QUrl &url, const HttpOptions &options, HttpDone done) override;
};

QtNetworkBackend &qtNetworkBackend();

} // namespace orvo::net
