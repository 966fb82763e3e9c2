#pragma once

#include "platform/services/KRXDataCollection.h"

#include <string>

namespace pf {
class SystemAccount;
}
class KRXHalvernSharedZFAccessObject;

// The newest photos of every shared album, as one collection.
class KRXHalvernRecentUpdatesStream final : public KRXDataCollection {
public:
    // "Recents_" and the personal stream's id.
    static std::string idForZeltoAccount(const pf::SystemAccount* account);
    // With the counts of all albums and whether a viewable one has news stored; on the access
    // object's queue.
    static pf::Ref<KRXHalvernRecentUpdatesStream> collectionWithDataClientAccessObject(
        const pf::Ref<KRXDataClient>& dataClient, KRXHalvernSharedZFAccessObject* accessObject);

    KRXHalvernRecentUpdatesStream(const pf::Ref<KRXDataClient>& dataClient, pf::Ref<pf::SystemAccount> zeltoAccount);

    const pf::Ref<pf::SystemAccount>& zeltoAccount() const { return _zeltoAccount; }

protected:
    ~KRXHalvernRecentUpdatesStream() override;
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "KRXHalvernRecentUpdatesStream"; }

private:
    const pf::Ref<pf::SystemAccount> _zeltoAccount;
};
