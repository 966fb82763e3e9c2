#pragma once

#include "platform/foundation/URLProtocol.h"

#include <string>

namespace duzuraz::mediacontrol {

// The local "dzhls" scheme the box's player reads a title's playlists from: the facade's
// playback manager builds them in memory and this class answers the player's requests with them,
// in one piece, never cached. Anything that is not a playlist the manager knows fails as an
// unavailable resource. Registration is idempotent; the facade switches it.
class DzhlsProtocol final : public pf::URLProtocolClass {
public:
    static const char* protocolScheme() { return "dzhls"; }
    static void registerProtocol();
    static void unregisterProtocol();
    static bool isRegistered();
    // The facade's debug switch; it changes nothing.
    static void setDebug(bool) {}

    // Tests: how many times the scheme was registered and unregistered in this process.
    static int registrationsForTesting();
    static int unregistrationsForTesting();

    // The one instance the URL loading holds while registered.
    static const DzhlsProtocol& instance();

    bool canInitWithRequest(const pf::URLRequest& request) const override;
    pf::URLRequest canonicalRequestForRequest(const pf::URLRequest& request) const override;
    pf::Ref<pf::URLProtocol> protocolForRequest(pf::URLRequest request,
                                                std::shared_ptr<pf::URLProtocolClient> client) const override;

private:
    DzhlsProtocol() = default;
};

}  // namespace duzuraz::mediacontrol
