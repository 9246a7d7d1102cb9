/*
 * Holds the back end in one module slot, "orvo_net", created on first use; installNetworkBackend()
 * fills it and networkBackend() reads it.
 */
#include "net/network.h"

#include "core/modules.h"

namespace orvo::net {

namespace {

InstallableModule<NetworkBackend> &backendModule()
{
    static InstallableModule<NetworkBackend> module("orvo_net");
    return module;
}

} // namespace

void installNetworkBackend(NetworkBackend *backend)
{
    backendModule().install(backend);
}

Result<NetworkBackend *> networkBackend()
{
    return backendModule().get();
}

} // namespace orvo::net
