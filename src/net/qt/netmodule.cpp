// The network module: Qt Network behind the program's connection interfaces.
#include "net/qt/qtnetwork.h"

#include <QObject>

namespace orvo::net {

// The plugin's root object, declared under the NetworkBackend interface id. Each call forwards to
// the one static backend that qtNetworkBackend() returns, so every caller shares it.
class NetworkModule : public QObject, public NetworkBackend {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OrvoNetworkBackend_iid)
    Q_INTERFACES(orvo::net::NetworkBackend)

public:
    bool supportsTls() override { return qtNetworkBackend().supportsTls(); }
    std::unique_ptr<StreamSocket> createSocket() override { return qtNetworkBackend().createSocket(); }
    std::unique_ptr<HttpRequest> get(const QUrl &url, const HttpOptions &options, HttpDone done) override
    {
        return qtNetworkBackend().get(url, options, std::move(done));
    }
};

} // namespace orvo::net

#include "netmodule.moc"
