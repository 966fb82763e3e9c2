#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"

#include <functional>
#include <mutex>
#include <string>

class KRXStoreMediaToken;

// Fetches media tokens for one client from the bag's "mediaToken" URL and keeps the last one
// until it is about to expire or is invalidated.
class KRXStoreMediaTokenService final : public pf::Object {
public:
    KRXStoreMediaTokenService(std::string clientIdentifier, std::string clientVersion);

    using Completion = std::function<void(pf::Ref<KRXStoreMediaToken> token, pf::Ref<pf::Error> error)>;
    // Runs once on the main queue: the kept token when it lives another minute, else a new one.
    void requestMediaTokenWithCompletion(Completion completion);
    void invalidateMediaToken();
    const std::string& clientIdentifier() const { return _clientIdentifier; }
    const std::string& clientVersion() const { return _clientVersion; }
    // The token kept from the last fetch; null before one or after invalidateMediaToken.
    pf::Ref<KRXStoreMediaToken> cachedMediaToken();

private:
    ~KRXStoreMediaTokenService() override;
    const std::string _clientIdentifier;
    const std::string _clientVersion;
    std::mutex _mutex;
    pf::Ref<KRXStoreMediaToken> _token;
};
