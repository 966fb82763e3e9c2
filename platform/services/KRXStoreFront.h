#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyValueObserving.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Posted (object: the shared store front) on the main queue.
inline constexpr const char* KRXStoreFrontDidChangeNotification = "KRXStoreFrontDidChangeNotification";
inline constexpr const char* KRXStoreFrontMenusDidChangeNotification = "KRXStoreFrontMenusDidChangeNotification";
// Posted each time a store-front answer replaces the vendor bags, changed or not.
inline constexpr const char* KRXVendorBagsDidChangeNotification = "KRXVendorBagsDidChangeNotification";
inline constexpr const char* KRXStoreFrontProcessingDidCompleteNotification =
    "KRXStoreFrontProcessingDidCompleteNotification";

// One store front the store offers: its identifier ("143441-1,29"), country and language.
class KRXStoreFrontLocale final : public pf::Object {
public:
    KRXStoreFrontLocale(std::string uniqueIdentifier, std::string countryCode, std::string language,
                        std::string displayName);
    // From a store-front dictionary {"id", "country", "language", "name"}; null without "id".
    static pf::Ref<KRXStoreFrontLocale> localeWithDictionary(const pf::Value& dictionary);

    const std::string& uniqueIdentifier() const { return _identifier; }
    const std::string& countryCode() const { return _countryCode; }
    const std::string& language() const { return _language; }
    const std::string& displayName() const { return _displayName; }

    bool isEqual(const pf::Object& other) const override;
    std::string description() const override { return _identifier; }

private:
    ~KRXStoreFrontLocale() override = default;
    const std::string _identifier, _countryCode, _language, _displayName;
};

// Which store the box talks to, as the store front answer names it; Settings shows its
// description as the store front's help.
class KRXStoreEnvironment final : public pf::Object {
public:
    explicit KRXStoreEnvironment(std::string name) : _name(std::move(name)) {}
    std::string description() const override { return _name; }

private:
    ~KRXStoreEnvironment() override = default;
    const std::string _name;
};

// The store front the box uses: which store (country and language) it shows, the vendor bags
// and the menus that store offers. Loaded from the bag's "storeFronts" URL by connect(). Its
// "locale" can be observed (key-value observation); changes are announced on the main thread.
class KRXStoreFront final : public pf::Object, public pf::KeyValueObserving {
public:
    static pf::Ref<KRXStoreFront> sharedInstance();

    pf::Ref<KRXStoreFrontLocale> locale() const;
    // The locale's identifier, "" before a store front is known.
    std::string identifier() const;
    std::string countryCode() const;
    std::string language() const;
    bool isChangingStoreFront() const;
    // Null until a store front answer named one.
    pf::Ref<KRXStoreEnvironment> environment() const;
    // The store fronts the store offers (after connect()).
    std::vector<pf::Ref<KRXStoreFrontLocale>> availableLocales() const;

    // The store front's vendor bags, each in the store's wrapped form ("vendor-gk-8" and kin).
    pf::Value vendorBags() const;
    // The menu definition of a media type's canonical name ("movie"), null when none.
    pf::Value menuDefinitionForMediaType(const std::string& canonicalName) const;
    pf::Value menuDefinitions() const;

    // Loads the store fronts, the current one's menus and vendor bags. `completion` (may be
    // empty) runs once on the main queue; processing-complete is posted either way.
    void connect(std::function<void(bool ok, pf::Ref<pf::Error> error)> completion = nullptr);
    // Makes `locale` the store front and loads its menus; false when it is not offered or a
    // switch is running.
    static bool switchToStoreFrontWithLocale(const pf::Ref<KRXStoreFrontLocale>& locale);

    // Sets the store front directly (a store front answer carries it).
    void setLocale(pf::Ref<KRXStoreFrontLocale> locale);
    // The store front chosen in an earlier run, taken up at start while none is known: its
    // identifier alone until connect() loads it, or the default when the store no longer offers it.
    void restoreStoreFrontIdentifier(const std::string& identifier);
    void resetForTesting();

    // "locale": the locale object, null before a store front is known; "changingStoreFront": a
    // switch is running; "availableLocales": the offered locales. All three are observable.
    pf::Value valueForKey(const std::string& key) const override;

    KRXStoreFront() = default;

private:
    ~KRXStoreFront() override = default;
    void applyStoreFrontAnswer(const pf::Value& answer);
    void loadStoreFront(const std::string& identifier, std::function<void(bool, pf::Ref<pf::Error>)> completion);
    void announceLocaleChange();
    void announceChange(const char* key);

    mutable std::mutex _mutex;
    pf::Ref<KRXStoreFrontLocale> _locale;
    pf::Ref<KRXStoreEnvironment> _environment;
    std::vector<pf::Ref<KRXStoreFrontLocale>> _available;
    pf::Value _vendorBags = pf::Value::array();
    pf::Value _menus = pf::Value::dictionary();
    bool _changing = false;
};
