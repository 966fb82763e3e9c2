#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/store/QVURLBagVerifier.h"

#include <mutex>

// Checks signed store URL bags: the chain must end at one of the store's issuing authorities
// the program carries (never the system's), and the bag must be signed by its first certificate.
// Installed as the store's bag verifier. Any thread.
class GXSentinel final : public pf::Object, public QVURLBagVerifier {
public:
    static pf::Ref<GXSentinel> sharedInstance();
    // Tests replace the shared sentinel (null: the next use makes one).
    static void setSingleton(pf::Ref<GXSentinel> sentinel);

    GXSentinel() = default;

    // {"bag": data, "certs": [DER data, signing certificate first], "signature": data} -> the
    // bag's property list, or null when it cannot be verified (logged).
    pf::Value urlBagFromStoreBag(const pf::Value& signedBag) override;

    // Held weakly: null once the enabler is gone.
    pf::Ref<pf::Object> daapListenerEnabler() const;
    void setDAAPListenerEnabler(pf::Object* enabler);

private:
    ~GXSentinel() override = default;

    pf::Value verifiedBag(const pf::Value& signedBag, bool* certificateFailed);

    mutable std::mutex _lock;
    pf::Weak<pf::Object> _daapListenerEnabler;
};
