#pragma once

#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"

#include <string>

namespace pf {
class SystemAccount;
}
class KRXHalvernMyZFAccessObject;
class KRXHalvernMyZFAsset;

// The personal stream of the signed-in cloud account, as one photo collection.
class KRXHalvernMyFotorill final : public KRXDataCollection {
public:
    static constexpr const char* kInvalidID = "invalid_id";

    // The account's person identifier, or "invalid_id" without one.
    static std::string idForZeltoAccount(const pf::SystemAccount* account);
    // With the two counts stored; on the access object's queue.
    static pf::Ref<KRXHalvernMyFotorill> collectionWithDataClientAccessObject(const pf::Ref<KRXDataClient>& dataClient,
                                                                             KRXHalvernMyZFAccessObject* accessObject);
    // The e-mail address and full name of the account, which the stream and the recent updates
    // answer alike; null for any other property.
    static pf::Value accountValueForProperty(const pf::SystemAccount* account, const std::string& property);

    KRXHalvernMyFotorill(const pf::Ref<KRXDataClient>& dataClient, pf::Ref<pf::SystemAccount> zeltoAccount);

    const pf::Ref<pf::SystemAccount>& zeltoAccount() const { return _zeltoAccount; }

protected:
    ~KRXHalvernMyFotorill() override;
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "KRXHalvernMyFotorill"; }

private:
    const pf::Ref<pf::SystemAccount> _zeltoAccount;
};

// One photo of the personal stream. Its batch follows its age, read at each request.
class KRXHalvernMyFotorillItem final : public KRXDataItem {
public:
    static constexpr const char* kThisWeekBatchID = "KRXDataPropertyLegacyFotorillThisWeekBatchID";
    static constexpr const char* kLastWeekBatchID = "KRXDataPropertyLegacyFotorillLastWeekBatchID";
    static constexpr const char* kEarlierBatchID = "KRXDataPropertyLegacyFotorillEarlierBatchID";

    // The batch of a photo `age` seconds old.
    static const char* batchIDForAge(double age);

    KRXHalvernMyFotorillItem(const pf::Ref<KRXDataClient>& dataClient, pf::Ref<KRXHalvernMyZFAsset> asset);

    const pf::Ref<KRXHalvernMyZFAsset>& asset() const { return _asset; }

protected:
    ~KRXHalvernMyFotorillItem() override;
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "KRXHalvernMyFotorillItem"; }

private:
    const char* batchID() const;

    const pf::Ref<KRXHalvernMyZFAsset> _asset;
};
