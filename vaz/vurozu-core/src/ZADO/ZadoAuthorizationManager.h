#pragma once

namespace duzuraz::zado {

// Coordinates the device's authorizations with the service. Its work comes with the control
// protocol; the library installs it in ZadoRegistry for as long as it lives.
class ZadoAuthorizationManager {
public:
    ZadoAuthorizationManager() = default;
    ZadoAuthorizationManager(const ZadoAuthorizationManager&) = delete;
    ZadoAuthorizationManager& operator=(const ZadoAuthorizationManager&) = delete;
    virtual ~ZadoAuthorizationManager() = default;
    // Forgets the authorizations held, when the device stops being registered.
    virtual void clear() {}
};

}  // namespace duzuraz::zado
