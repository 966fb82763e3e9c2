#include "platform/services/KRXStoreFront.h"

#include "platform/services/KRXMainThread.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVErrors.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"

#include <algorithm>

namespace {

constexpr const char* kStoreFrontsBagKey = "storeFronts";
constexpr const char* kStoreFrontBagKey = "storeFront";

using Completion = std::function<void(bool, pf::Ref<pf::Error>)>;

void finishOnMain(const Completion& completion, bool ok, pf::Ref<pf::Error> error) {
    KRXPostNotificationOnMainThread(KRXStoreFrontProcessingDidCompleteNotification, KRXStoreFront::sharedInstance());
    if (completion) KRXPerformBlockOnMainThread([completion, ok, error] { completion(ok, error); });
}

void requestPlist(const char* bagKey, pf::Value parameters, std::function<void(pf::Value, pf::Ref<pf::Error>)> block) {
    auto properties = pf::make<QVMutableURLRequestProperties>();
    properties->setURLBagKey(bagKey);
    properties->setRequestParameters(std::move(parameters));
    properties->setLumoraStoreRequest(true);
    pf::make<QVURLConnectionRequest>(properties)->startWithPropertyListResponseBlock(std::move(block));
}

}  // namespace

KRXStoreFrontLocale::KRXStoreFrontLocale(std::string uniqueIdentifier, std::string countryCode, std::string language,
                                         std::string displayName)
    : _identifier(std::move(uniqueIdentifier)), _countryCode(std::move(countryCode)), _language(std::move(language)),
      _displayName(std::move(displayName)) {}

pf::Ref<KRXStoreFrontLocale> KRXStoreFrontLocale::localeWithDictionary(const pf::Value& dictionary) {
    if (!dictionary["id"].isString() || dictionary["id"].stringValue().empty()) return nullptr;
    return pf::make<KRXStoreFrontLocale>(dictionary["id"].stringValue(), dictionary["country"].stringValue(),
                                         dictionary["language"].stringValue(), dictionary["name"].stringValue());
}

bool KRXStoreFrontLocale::isEqual(const pf::Object& other) const {
    auto* locale = dynamic_cast<const KRXStoreFrontLocale*>(&other);
    return locale && locale->_identifier == _identifier;
}

pf::Ref<KRXStoreFront> KRXStoreFront::sharedInstance() {
    static pf::Ref<KRXStoreFront>& storeFront = pf::neverDestroyed(pf::make<KRXStoreFront>());
    return storeFront;
}

pf::Ref<KRXStoreFrontLocale> KRXStoreFront::locale() const {
    std::lock_guard lock(_mutex);
    return _locale;
}

std::string KRXStoreFront::identifier() const {
    auto current = locale();
    return current ? current->uniqueIdentifier() : std::string();
}

std::string KRXStoreFront::countryCode() const {
    auto current = locale();
    return current ? current->countryCode() : std::string();
}

std::string KRXStoreFront::language() const {
    auto current = locale();
    return current ? current->language() : std::string();
}

pf::Ref<KRXStoreEnvironment> KRXStoreFront::environment() const {
    std::lock_guard lock(_mutex);
    return _environment;
}

bool KRXStoreFront::isChangingStoreFront() const {
    std::lock_guard lock(_mutex);
    return _changing;
}

std::vector<pf::Ref<KRXStoreFrontLocale>> KRXStoreFront::availableLocales() const {
    std::lock_guard lock(_mutex);
    return _available;
}

pf::Value KRXStoreFront::vendorBags() const {
    std::lock_guard lock(_mutex);
    return _vendorBags;
}

pf::Value KRXStoreFront::menuDefinitions() const {
    std::lock_guard lock(_mutex);
    return _menus;
}

pf::Value KRXStoreFront::menuDefinitionForMediaType(const std::string& canonicalName) const {
    std::lock_guard lock(_mutex);
    return _menus[canonicalName];
}

void KRXStoreFront::setLocale(pf::Ref<KRXStoreFrontLocale> newLocale) {
    bool sameStoreFront;
    {
        std::lock_guard lock(_mutex);
        if (_locale == newLocale) return;
        sameStoreFront = _locale && newLocale && _locale->isEqual(*newLocale);
        // The same store front told again changes nothing, except that a restored one learns its
        // country, language and name.
        if (sameStoreFront && _locale->countryCode() == newLocale->countryCode() &&
            _locale->language() == newLocale->language() && _locale->displayName() == newLocale->displayName())
            return;
        _locale = newLocale;
    }
    if (sameStoreFront) return announceLocaleChange();
    QVDevice::currentDevice()->setStoreFrontIdentifier(newLocale ? std::optional(newLocale->uniqueIdentifier())
                                                                 : std::nullopt);
    announceLocaleChange();
    KRXPostNotificationOnMainThread(KRXStoreFrontDidChangeNotification, pf::Ref<pf::Object>(this));
}

void KRXStoreFront::restoreStoreFrontIdentifier(const std::string& identifier) {
    if (identifier.empty() || locale()) return;
    setLocale(pf::make<KRXStoreFrontLocale>(identifier, std::string(), std::string(), std::string()));
}

pf::Value KRXStoreFront::valueForKey(const std::string& key) const {
    if (key == "changingStoreFront") return pf::Value(isChangingStoreFront());
    if (key == "availableLocales") {
        pf::Value list = pf::Value::array();
        for (const auto& offered : availableLocales()) list.append(pf::Value(pf::Ref<pf::Object>(offered)));
        return list;
    }
    if (key != "locale") return pf::KeyValueObserving::valueForKey(key);
    pf::Ref<KRXStoreFrontLocale> current = locale();
    return current ? pf::Value(pf::Ref<pf::Object>(current)) : pf::Value();
}

void KRXStoreFront::announceLocaleChange() { announceChange("locale"); }

// Observers are called on the main thread, where they were added: answers that change the store
// front arrive on the store's threads.
void KRXStoreFront::announceChange(const char* key) {
    pf::Ref<KRXStoreFront> protectedThis(this);
    auto announce = [protectedThis, key] {
        protectedThis->willChangeValueForKey(key);
        protectedThis->didChangeValueForKey(key);
    };
    if (KRXIsMainThread())
        announce();
    else
        KRXPerformBlockOnMainThread(announce);
}

void KRXStoreFront::resetForTesting() {
    {
        std::lock_guard lock(_mutex);
        _locale = nullptr;
        _environment = nullptr;
        _available.clear();
        _vendorBags = pf::Value::array();
        _menus = pf::Value::dictionary();
        _changing = false;
    }
    QVDevice::currentDevice()->setStoreFrontIdentifier(std::nullopt);
}

void KRXStoreFront::connect(Completion completion) {
    pf::Ref<KRXStoreFront> protectedThis(this);
    requestPlist(kStoreFrontsBagKey, pf::Value::dictionary(), [protectedThis, completion](pf::Value answer, pf::Ref<pf::Error> error) {
        if (error || !answer["storeFronts"].isArray()) {
            if (!error) error = pf::Error::withDescription(QVErrorDomain, QVErrorCodeInvalidResponse, "No store fronts.");
            return finishOnMain(completion, false, error);
        }
        std::vector<pf::Ref<KRXStoreFrontLocale>> available;
        for (const auto& entry : answer["storeFronts"].arrayValue())
            if (auto locale = KRXStoreFrontLocale::localeWithDictionary(entry)) available.push_back(locale);
        std::string current = protectedThis->identifier();
        {
            std::lock_guard lock(protectedThis->_mutex);
            protectedThis->_available = available;
        }
        protectedThis->announceChange("availableLocales");
        // A store front kept from an earlier run may have gone from the store's list.
        if (!current.empty() && !available.empty() &&
            std::none_of(available.begin(), available.end(), [&](const auto& offered) { return offered->uniqueIdentifier() == current; }))
            current.clear();
        if (current.empty()) current = answer["default"].stringValue();
        if (current.empty() && !available.empty()) current = available.front()->uniqueIdentifier();
        protectedThis->loadStoreFront(current, completion);
    });
}

bool KRXStoreFront::switchToStoreFrontWithLocale(const pf::Ref<KRXStoreFrontLocale>& locale) {
    auto storeFront = sharedInstance();
    if (!locale) return false;
    {
        std::lock_guard lock(storeFront->_mutex);
        if (storeFront->_changing) return false;
        bool offered = false;
        for (const auto& available : storeFront->_available) offered |= available->isEqual(*locale);
        if (!offered) return false;
        storeFront->_changing = true;
    }
    storeFront->announceChange("changingStoreFront");
    storeFront->loadStoreFront(locale->uniqueIdentifier(), nullptr);
    return true;
}

void KRXStoreFront::loadStoreFront(const std::string& identifier, Completion completion) {
    {
        std::lock_guard lock(_mutex);
        _changing = true;
    }
    pf::Ref<KRXStoreFront> protectedThis(this);
    requestPlist(kStoreFrontBagKey, pf::Value::dictionary({{"id", identifier}}),
                 [protectedThis, completion](pf::Value answer, pf::Ref<pf::Error> error) {
                     if (!error && !answer.isDictionary())
                         error = pf::Error::withDescription(QVErrorDomain, QVErrorCodeInvalidResponse, "No store front.");
                     if (!error) protectedThis->applyStoreFrontAnswer(answer);
                     {
                         std::lock_guard lock(protectedThis->_mutex);
                         protectedThis->_changing = false;
                     }
                     protectedThis->announceChange("changingStoreFront");
                     finishOnMain(completion, !error, error);
                 });
}

void KRXStoreFront::applyStoreFrontAnswer(const pf::Value& answer) {
    auto locale = KRXStoreFrontLocale::localeWithDictionary(answer);
    bool menusChanged;
    {
        std::lock_guard lock(_mutex);
        pf::Value menus = answer["menus"].isDictionary() ? answer["menus"] : pf::Value::dictionary();
        menusChanged = menus != _menus;
        _menus = menus;
        _vendorBags = answer["vendorBags"].isArray() ? answer["vendorBags"] : pf::Value::array();
        if (answer["environment"].isString() && !answer["environment"].stringValue().empty())
            _environment = pf::make<KRXStoreEnvironment>(answer["environment"].stringValue());
    }
    if (locale) setLocale(locale);
    if (menusChanged) KRXPostNotificationOnMainThread(KRXStoreFrontMenusDidChangeNotification, pf::Ref<pf::Object>(this));
    KRXPostNotificationOnMainThread(KRXVendorBagsDidChangeNotification, pf::Ref<pf::Object>(this));
}
