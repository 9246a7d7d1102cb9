#pragma once

#include "core/result.h"

#include <QString>
#include <QtPlugin>

#include <optional>

namespace orvo::netdisk {

// The desktop's key ring (Secret Service, KWallet), provided by the key ring
// module so that its library loads only when a log-in window first opens.
// Calls block until the key ring has answered.
class KeyringBackend {
public:
    virtual ~KeyringBackend() = default;
    // The secret stored under the key; nullopt when there is none.
    virtual Result<std::optional<QString>> read(const QString &key) = 0;
    virtual Status write(const QString &key, const QString &secret) = 0;
    virtual Status remove(const QString &key) = 0;
};

} // namespace orvo::netdisk

#define OrvoKeyringBackend_iid "org.orvo.KeyringBackend/1"
Q_DECLARE_INTERFACE(orvo::netdisk::KeyringBackend, OrvoKeyringBackend_iid)
