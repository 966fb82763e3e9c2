#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <vector>

// The property-list dictionary that describes one merchant, normalized from the forms it
// arrives in (the store's wrapped form, a plain bag), narrowed to the variant meant for the
// running version. Immutable once made; any thread.
class KRXVendorBag final : public pf::Object {
public:
    // The bags the dictionaries give, leaving out those that give none.
    static std::vector<pf::Ref<KRXVendorBag>> vendorBagsWithDictionaries(const pf::Value& dictionaries);
    // Null when the normalized bag names no "merchant" (logged).
    static pf::Ref<KRXVendorBag> vendorBagWithDictionary(const pf::Value& dictionary);
    static pf::Ref<KRXVendorBag> initWithDictionary(const pf::Value& dictionary);

    // Whether every capability the bag claims is signed for its merchant (and, for a bag from a
    // user-added site, authorized for this box). A failure is logged with its reason.
    bool isTrusted() const;

    bool isEnabled() const;
    std::string minimumRequiredVersion() const;
    std::string maximumVersion() const;
    std::string merchantID() const;
    pf::Value metadata() const;
    pf::Value feedResources() const;
    pf::Value appConfiguration() const;
    std::optional<std::string> requiresProfileId() const;
    pf::Value feedResourceForKey(const std::string& key) const;
    pf::Value metadatumForKey(const std::string& key) const;
    pf::Value appConfigurationForKey(const std::string& key) const;
    // Any other key of the bag: its top-level value.
    pf::Value valueForKey(const std::string& key) const { return _bag[key]; }

    const pf::Value& bag() const { return _bag; }
    void setBag(pf::Value bag) { _bag = std::move(bag); }
    bool originatesFromStore() const { return _originatesFromStore; }
    void setOriginatesFromStore(bool fromStore) { _originatesFromStore = fromStore; }

    std::string description() const override;

    // The flat form of a raw dictionary for the running version; an empty dictionary when it
    // has none.
    static pf::Value _normalizeBag(const pf::Value& raw);
    static bool _bagValidForCurrentVersion(const pf::Value& bag);
    static pf::Value _rehydrateDictionaryFromBag(const std::string& key, const pf::Value& raw);

    KRXVendorBag(pf::Value bag, bool originatesFromStore);

private:
    ~KRXVendorBag() override = default;

    pf::Value dictionaryForKey(const char* key) const;

    pf::Value _bag;
    bool _originatesFromStore;
};
