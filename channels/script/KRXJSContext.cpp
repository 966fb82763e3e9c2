#include "channels/script/KRXJSContext.h"

#include <mutex>

namespace {

std::mutex& makerLock() {
    static std::mutex lock;
    return lock;
}

KRXJSContext::Maker& installedMaker() {
    static KRXJSContext::Maker maker;
    return maker;
}

}  // namespace

void KRXJSContext::setContextMaker(Maker maker) {
    std::lock_guard guard(makerLock());
    installedMaker() = std::move(maker);
}

pf::Ref<KRXJSContext> KRXJSContext::contextWithConfigurationMerchantFeedDocument(
    int configuration, const pf::Ref<KRXFeedMerchant>& merchant,
    const pf::Ref<KRXFeedDocument>& feedDocument) {
    Maker maker;
    {
        std::lock_guard guard(makerLock());
        maker = installedMaker();
    }
    return maker ? maker(configuration, merchant, feedDocument) : nullptr;
}
