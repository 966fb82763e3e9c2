#include "platform/services/KRXStoreMediaTokenService.h"

#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXStoreMediaToken.h"
#include "platform/store/QVErrors.h"
#include "platform/store/QVPropertyListRequest.h"

namespace {

// A kept token is handed out only while it has this long to live.
constexpr double kMinimumRemainingLifetime = 60;

}  // namespace

KRXStoreMediaTokenService::KRXStoreMediaTokenService(std::string clientIdentifier, std::string clientVersion)
    : _clientIdentifier(std::move(clientIdentifier)), _clientVersion(std::move(clientVersion)) {}

KRXStoreMediaTokenService::~KRXStoreMediaTokenService() = default;

void KRXStoreMediaTokenService::invalidateMediaToken() {
    std::lock_guard lock(_mutex);
    _token = nullptr;
}

pf::Ref<KRXStoreMediaToken> KRXStoreMediaTokenService::cachedMediaToken() {
    std::lock_guard lock(_mutex);
    return _token;
}

void KRXStoreMediaTokenService::requestMediaTokenWithCompletion(Completion completion) {
    pf::Ref<KRXStoreMediaToken> kept;
    {
        std::lock_guard lock(_mutex);
        kept = _token;
    }
    if (kept && !kept->willExpireWithin(kMinimumRemainingLifetime)) {
        KRXPerformBlockOnMainThread([completion, kept] { completion(kept, nullptr); });
        return;
    }
    pf::Ref<KRXStoreMediaTokenService> protectedThis(this);
    QVPostPropertyListToStore("mediaToken", pf::Value::dictionary({{"clientIdentifier", _clientIdentifier}, {"clientVersion", _clientVersion}}),
                  [protectedThis, completion](pf::Value answer, pf::Ref<pf::Error> error) {
                      std::string text = answer["token"].stringValue();
                      if (!error && text.empty())
                          error = pf::Error::withDescription(QVErrorDomain, QVErrorCodeInvalidResponse, "No media token.");
                      if (error) return completion(nullptr, error);
                      double lifetime = answer["lifetime"].doubleValue(3600);
                      auto token = pf::make<KRXStoreMediaToken>(text, pf::Date::now().dateByAddingTimeInterval(lifetime), lifetime);
                      {
                          std::lock_guard lock(protectedThis->_mutex);
                          protectedThis->_token = token;
                      }
                      completion(token, nullptr);
                  });
}
