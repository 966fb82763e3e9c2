#include "Duzuraz/DuzurazRegistration.h"

#include "Duzuraz/DuzurazStorage.h"
#include "Duzuraz/DuzurazVizo.h"
#include "vaz/vurozu-core/src/Configuration/DeviceAccounts.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"

namespace {

constexpr const char* kSubObject = "registration";

// The library's current account when it is one of its accounts.
std::optional<std::string> libraryCurrentAccount() {
    std::shared_ptr<duzuraz::config::DeviceAccounts> accounts = duzuraz::config::DeviceAccounts::instance();
    if (!accounts) return std::nullopt;
    std::string key;
    if (accounts->getCurrentAccount(key) != duzuraz::DZErr_OK) return std::nullopt;
    for (const auto& account : accounts->getDeviceAccounts())
        if (account && account->key == key) return key;
    return std::nullopt;
}

pf::Value textEntries(const pf::Value& map) {
    pf::Value out = pf::Value::dictionary();
    for (const auto& [key, value] : map.dictionaryValue())
        if (value.isString()) out.setObjectForKey(value, key);
    return out;
}

}  // namespace

pf::Ref<DuzurazRegistration> DuzurazRegistration::sharedInstance() {
    static pf::Ref<DuzurazRegistration>* instance =
        new pf::Ref<DuzurazRegistration>(pf::make<DuzurazRegistration>());
    return *instance;
}

void DuzurazRegistration::store(Field field, const std::optional<DuzurazVazObjectCallback>& callback) {
    std::optional<DuzurazVazObjectCallback> replaced;  // Released after the lock.
    std::lock_guard guard(_callbacksLock);
    replaced = std::move(this->*field);
    this->*field = callback;
}

std::optional<DuzurazVazObjectCallback> DuzurazRegistration::take(Field field) {
    std::lock_guard guard(_callbacksLock);
    std::optional<DuzurazVazObjectCallback> callback = std::move(this->*field);
    (this->*field).reset();
    return callback;
}

void DuzurazRegistration::invoke(const std::string& method, const pf::Value& args) {
    invokeMethodArgs(kSubObject, method, args);
}

void DuzurazRegistration::startRendezvous() {
    if (validateDak(currentDeviceAccount())) invoke("startRendezvous");
}

void DuzurazRegistration::cancelRendezvous() { invoke("cancelRendezvous"); }

void DuzurazRegistration::createDeviceAccount(const std::optional<DuzurazVazObjectCallback>& callback) {
    store(&DuzurazRegistration::_createDeviceAccountCallback, callback);
    invoke("createDeviceAccount");
}

void DuzurazRegistration::selectDeviceAccountCallback(const std::string& key,
                                                      const std::optional<DuzurazVazObjectCallback>& callback) {
    store(&DuzurazRegistration::_selectDeviceAccountCallback, callback);
    if (validateDak(key)) invoke("selectDeviceAccount", pf::Value::dictionary({{"key", key}}));
}

void DuzurazRegistration::unselectDeviceAccount(const std::optional<DuzurazVazObjectCallback>& callback) {
    store(&DuzurazRegistration::_unselectDeviceAccountCallback, callback);
    invoke("unselectDeviceAccount");
}

void DuzurazRegistration::getDeviceTokens() { invoke("getDeviceTokens"); }

void DuzurazRegistration::setActivationTokens(const pf::Value& tokens) {
    // The library's own store takes the pair whenever it has the account, whatever the mirror says.
    if (tokens.containsKey(kDuzurazIdKey) && tokens.containsKey(kSecureDuzurazIdKey) && libraryCurrentAccount())
        if (std::shared_ptr<duzuraz::config::SystemData> systemData = duzuraz::config::SystemDataRegistry::instance().get())
            systemData->setDuzurazID({tokens[kDuzurazIdKey].stringValue(), tokens[kSecureDuzurazIdKey].stringValue()});
    if (validateDak(currentDeviceAccount())) invoke("setActivationTokens", textEntries(tokens));
}

void DuzurazRegistration::tokenActivate(const pf::Value& tokens) { activateParams("token", tokens); }

void DuzurazRegistration::emailActivatePassword(const std::string& email, const std::string& password) {
    activateParams("email", pf::Value::dictionary({{"email", email}, {"passwd", password}}));
}

void DuzurazRegistration::activateParams(const std::string& kind, const pf::Value& params) {
    if (validateDak(currentDeviceAccount())) invoke(kind + "Activate", textEntries(params));
}

void DuzurazRegistration::massDeactivationCheck() { invoke("massDeactivationCheck"); }

void DuzurazRegistration::deactivateCallback(const std::string& key,
                                             const std::optional<DuzurazVazObjectCallback>& callback) {
    DuzurazStorage::sharedInstance()->clear(key);
    store(&DuzurazRegistration::_deactivateCallback, callback);
    invoke("deactivate", pf::Value::dictionary({{"key", key}}));
}

void DuzurazRegistration::deactivateAll(const std::optional<DuzurazVazObjectCallback>& callback) {
    DuzurazStorage::sharedInstance()->clearAll();
    store(&DuzurazRegistration::_deactivateAllCallback, callback);
    invoke("deactivateAll");
}

bool DuzurazRegistration::validateDak(const std::optional<std::string>& key) {
    if (!key) return false;
    for (const pf::Value& account : deviceAccounts().arrayValue()) {
        const pf::Value& accountKey = account["accountKey"];
        if (accountKey.isString() && accountKey.stringValue() == *key) return true;
    }
    return false;
}

std::optional<pf::Value> DuzurazRegistration::activationTokens() {
    const std::optional<std::string> account = libraryCurrentAccount();
    if (!account) return std::nullopt;
    std::shared_ptr<duzuraz::config::SystemData> systemData = duzuraz::config::SystemDataRegistry::instance().get();
    if (!systemData) return std::nullopt;
    const duzuraz::config::SystemData::IdPair cookies = systemData->duzurazID(*account);
    if (cookies.first.empty() || cookies.second.empty()) return std::nullopt;
    return pf::Value::dictionary({{kDuzurazIdKey, cookies.first}, {kSecureDuzurazIdKey, cookies.second}});
}

pf::Value DuzurazRegistration::deviceAccounts() {
    return DuzurazVizo::sharedInstance()->syncDataForObject(kSubObject)["deviceAccounts"];
}

std::optional<std::string> DuzurazRegistration::currentDeviceAccount() {
    pf::Value current = DuzurazVizo::sharedInstance()->syncDataForObject(kSubObject)["currentDeviceAccount"];
    if (!current.isString()) return std::nullopt;
    return std::move(current).stringValue();
}

bool DuzurazRegistration::registered() {
    return DuzurazVizo::sharedInstance()->syncDataForObject(kSubObject)["registered"].boolValue();
}

std::optional<bool> DuzurazRegistration::handleEvent(const pf::Value& event) {
    const pf::Value& nameValue = event["name"];
    if (!nameValue.isString()) return false;
    const std::string& name = nameValue.stringValue();
    const pf::Value& data = event["data"];
    pf::Ref<DuzurazVizo> vizo = DuzurazVizo::sharedInstance();
    const auto call = [this](Field field, const pf::Value& argument) {
        if (std::optional<DuzurazVazObjectCallback> callback = take(field)) callback->performWithObject(argument);
        return true;
    };
    if (name == "createdAccount") return call(&DuzurazRegistration::_createDeviceAccountCallback, data);
    if (name == "selectedAccount") {
        call(&DuzurazRegistration::_selectDeviceAccountCallback, data);
        invoke("ping");
        return true;
    }
    if (name == "unselectedAccount") return call(&DuzurazRegistration::_unselectDeviceAccountCallback, event);
    if (name == "deactivate") return call(&DuzurazRegistration::_deactivateCallback, event);
    if (name == "deactivateAll")
        return call(&DuzurazRegistration::_deactivateAllCallback,
                    pf::Value::dictionary({{"result", DuzurazVizo::COMPLETE}}));
    if (name == "ping") {
        (void)vizo->handleZadoEventObjectType(event, "vizo", "background");
        return true;
    }
    if (name == "rendezvous") return handleRendezvous(data);
    if (name == "bind") {
        (void)vizo->handleZadoEventObjectType(event, kSubObject, "bind");
        return true;
    }
    if (name == "activate") {
        const pf::Value& origin = data["origin"];
        if (origin.isString() && (origin.stringValue() == "handleActionId" || origin.stringValue() == "stopTransaction" ||
                                  origin.stringValue() == "reportNetworkingError"))
            _activationOutcomeGiven = true;
        return vizo->handleZadoEventObjectType(event, kSubObject, "activate");
    }
    if (name == "activateComplete" && _activationOutcomeGiven.exchange(false)) return true;
    if (name == "bindComplete" || name == "activateComplete") {
        const std::string type = name == "bindComplete" ? "bind" : "activate";
        if (!data.isArray()) {
            if (name == "bindComplete") return false;
            vizo->callEventListenersEvent(kSubObject,
                                          pf::Value::dictionary({{"type", type}, {"result", DuzurazVizo::ERROR}}));
            return true;
        }
        vizo->callEventListenersEvent(
            kSubObject, pf::Value::dictionary({{"type", type}, {"result", DuzurazVizo::COMPLETE}, {"cookies", data}}));
        return true;
    }
    if (name == "deactivated") {
        if (!data.isDictionary()) return false;
        const pf::Value& key = data["key"];
        const std::optional<std::string> current = currentDeviceAccount();
        pf::Value listenerEvent = pf::Value::dictionary(
            {{"type", "deactivated"}, {"current", key.isString() && current && *current == key.stringValue()}});
        if (!key.isNull()) listenerEvent.setObjectForKey(key, "accountKey");
        vizo->callEventListenersEvent(kSubObject, listenerEvent);
        return true;
    }
    return false;
}

bool DuzurazRegistration::handleRendezvous(const pf::Value& data) {
    if (!data.isDictionary()) return false;
    const pf::Value& originValue = data["origin"];
    const std::string origin = originValue.isString() ? originValue.stringValue() : std::string();
    pf::Value listenerEvent = pf::Value::dictionary({{"type", "rendezvous"}, {"registered", origin == "success"}});
    if (data.containsKey("code")) listenerEvent.setObjectForKey(data["code"], "code");
    if (data.containsKey("cookies")) listenerEvent.setObjectForKey(data["cookies"], "cookies");
    if (origin == "setRegCode" || origin == "success") {
        listenerEvent.setObjectForKey(DuzurazVizo::COMPLETE, "result");
    } else if (origin == "failure") {
        DuzurazVizo::addActionIdOutcome(listenerEvent, data);
    } else if (origin == "networkError") {
        listenerEvent.setObjectForKey(DuzurazVizo::NETWORK_ERROR, "result");
    } else {
        return false;
    }
    DuzurazVizo::sharedInstance()->callEventListenersEvent(kSubObject, listenerEvent);
    return true;
}

void DuzurazRegistration::addEventListenerName(const DuzurazVazObjectCallback& listener, const std::string& name) {
    DuzurazVizo::sharedInstance()->addEventListenerListenerName(kSubObject, listener, name);
}

void DuzurazRegistration::removeEventListenerName(const DuzurazVazObjectCallback& listener, const std::string& name) {
    DuzurazVizo::sharedInstance()->removeEventListenerListenerName(kSubObject, listener, name);
}
