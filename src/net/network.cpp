#include "net/network.h"

#include "core/modules.h"

namespace orvo::net {

namespace {

std::atomic<NetworkBackend *> &installedBackend()
{
    static std::atomic<NetworkBackend *> backend{nullptr};
    return backend;
}

} // namespace

void installNetworkBackend(NetworkBackend *backend)
{
    installedBackend().store(backend);
}

Result<NetworkBackend *> networkBackend()
{
    if (NetworkBackend *backend = installedBackend().load())
        return backend;
    Result<NetworkBackend *> loaded = loadModule<NetworkBackend>(QStringLiteral("orvo_net"));
    if (loaded)
        installedBackend().store(*loaded);
    return loaded;
}

} // namespace orvo::net
