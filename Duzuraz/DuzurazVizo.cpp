#include "Duzuraz/DuzurazVizo.h"

#include "Duzuraz/DuzurazDevice.h"
#include "Duzuraz/DuzurazLog.h"
#include "Duzuraz/DuzurazMedia.h"
#include "Duzuraz/DuzurazRegistration.h"
#include "Duzuraz/DuzurazStorage.h"
#include "platform/foundation/JSON.h"

#include <cctype>

pf::Ref<DuzurazVazObject> DuzurazVazObjectForSubObject(const std::string& object) {
    std::string name;
    for (const char c : object) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "vizo") return DuzurazVizo::sharedInstance();
    if (name == "media") return DuzurazMedia::sharedInstance();
    if (name == "registration") return DuzurazRegistration::sharedInstance();
    if (name == "device") return DuzurazDevice::sharedInstance();
    if (name == "log") return DuzurazLog::sharedInstance();
    if (name == "storage") return DuzurazStorage::sharedInstance();
    return nullptr;
}

pf::Ref<DuzurazVizo> DuzurazVizo::sharedInstance() {
    static pf::Ref<DuzurazVizo>* instance = new pf::Ref<DuzurazVizo>(pf::make<DuzurazVizo>());
    return *instance;
}

std::string DuzurazVizo::getSubObject(const pf::Value& objectPath) {
    if (!objectPath.isString()) return "vizo";
    const std::string& path = objectPath.stringValue();
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

void DuzurazVizo::gotEvent(std::string_view json) {
    if (json.empty()) return;
    const std::optional<pf::Value> parsed = pf::JSONObjectWithData(json);
    if (!parsed || !parsed->isDictionary()) return;
    const pf::Value& type = (*parsed)["type"];
    if (!type.isString()) return;
    const std::string& kind = type.stringValue();
    if (kind == "Event") {
        routeEvent(*parsed);
    } else if (kind == "PropertyUpdate") {
        routePropertyUpdate(*parsed);
    } else if (kind == "EventSourceError") {
        _isError = true;
        callEventListenersEvent("vizo", pf::Value::dictionary({{"type", "fatalerror"}}));
    }
    // "SetProperty" replies change nothing: the request queue already keeps sets in order.
}

void DuzurazVizo::routeEvent(const pf::Value& event) {
    const pf::Value& object = event["object"];
    if (object.isString()) {
        if (pf::Ref<DuzurazVazObject> target = DuzurazVazObjectForSubObject(getSubObject(object)))
            (void)target->handleEvent(event);
        return;
    }
    const pf::Value& name = event["name"];
    if (!name.isString() || name.stringValue() != "ObjectSyncComplete") return;
    bool wasReady = false;
    if (!_isReady.compare_exchange_strong(wasReady, true)) return;
    callEventListenersEvent("vizo", pf::Value::dictionary({{"type", "init"}, {"status", wasReady}}));
}

void DuzurazVizo::routePropertyUpdate(const pf::Value& update) {
    const pf::Value& properties = update["properties"];
    if (!properties.isDictionary()) return;
    const std::string object = getSubObject(update["object"]);
    pf::Ref<DuzurazVazObject> target = DuzurazVazObjectForSubObject(object);
    if (!target) return;
    bool keptByObject = true;
    for (const auto& [property, value] : properties.dictionaryValue()) {
        if (keptByObject && target->updatePropertyValue(property, value)) continue;
        keptByObject = false;
        withSyncDataForObject(object, [&](pf::Value& map) {
            if (value.isNull())
                map.removeObjectForKey(property);
            else
                map.setObjectForKey(value, property);
        });
    }
}

pf::Value& DuzurazVizo::mirrorMapLocked(const std::string& object) {
    pf::Value& map = _syncData.mutableDictionary()[object];
    if (!map.isDictionary()) map = pf::Value::dictionary();
    return map;
}

pf::Value DuzurazVizo::syncDataForObject(const std::string& object) {
    return withSyncDataForObject(object, [](pf::Value& map) { return map; });
}

void DuzurazVizo::resetForTesting() {
    _isReady = false;
    _isError = false;
    std::lock_guard guard(_syncDataLock);
    _syncData = pf::Value::dictionary();
}

std::optional<bool> DuzurazVizo::handleEvent(const pf::Value& event) {
    const pf::Value& name = event["name"];
    if (!name.isString()) return false;
    if (name.stringValue() == "background") return handleZadoEventObjectType(event, "vizo", "background");
    if (name.stringValue() == "commandReceived" || name.stringValue() == "config") return true;
    return false;
}

bool DuzurazVizo::handleZadoEventObjectType(const pf::Value& event, const std::string& object, const std::string& type) {
    const pf::Value& data = event["data"];
    if (!data.isDictionary()) return false;
    const pf::Value& origin = data["origin"];
    if (!origin.isString()) return false;
    pf::Value listenerEvent = pf::Value::dictionary({{"type", type}});
    const std::string& kind = origin.stringValue();
    if (kind == "complete") return true;
    if (kind == "reportNetworkingError") {
        listenerEvent.setObjectForKey(NETWORK_ERROR, "result");
    } else if (kind == "stopTransaction" || kind == "handleActionId") {
        addActionIdOutcome(listenerEvent, data);
    } else {
        return false;
    }
    callEventListenersEvent(object, listenerEvent);
    return true;
}

void DuzurazVizo::addActionIdOutcome(pf::Value& listenerEvent, const pf::Value& data) {
    listenerEvent.setObjectForKey(ACTION_ID, "result");
    if (data.containsKey("actionId")) listenerEvent.setObjectForKey(data["actionId"], "actionID");
    for (const char* key : {"message", "bcp47", "reasonCode"})
        if (data.containsKey(key)) listenerEvent.setObjectForKey(data[key], key);
}

void DuzurazVizo::addEventListenerListenerName(const std::string& object, const DuzurazVazObjectCallback& listener,
                                               const std::string& name) {
    if (object.empty() || name.empty() || !listener.hasTargetAndSelector()) return;
    std::lock_guard guard(_eventListenersLock);
    _eventListeners[object + "." + name].push_back(listener);
}

void DuzurazVizo::removeEventListenerListenerName(const std::string& object, const DuzurazVazObjectCallback& listener,
                                                  const std::string& name) {
    if (object.empty() || name.empty() || !listener.hasTargetAndSelector()) return;
    std::vector<DuzurazVazObjectCallback> removed;  // Released after the lock: a target may go with it.
    std::lock_guard guard(_eventListenersLock);
    auto found = _eventListeners.find(object + "." + name);
    if (found == _eventListeners.end()) return;
    std::vector<DuzurazVazObjectCallback>& list = found->second;
    for (auto it = list.begin(); it != list.end();) {
        if (it->denotesSameListener(listener)) {
            removed.push_back(std::move(*it));
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

void DuzurazVizo::addEventListenerName(const DuzurazVazObjectCallback& listener, const std::string& name) {
    addEventListenerListenerName("vizo", listener, name);
}

void DuzurazVizo::removeEventListenerName(const DuzurazVazObjectCallback& listener, const std::string& name) {
    removeEventListenerListenerName("vizo", listener, name);
}

void DuzurazVizo::callEventListenersEvent(const std::string& object, const pf::Value& event) {
    const pf::Value& type = event["type"];
    if (object.empty() || !type.isString()) return;
    std::vector<DuzurazVazObjectCallback> snapshot;
    {
        std::lock_guard guard(_eventListenersLock);
        auto found = _eventListeners.find(object + "." + type.stringValue());
        if (found == _eventListeners.end()) return;
        snapshot = found->second;
    }
    for (const DuzurazVazObjectCallback& listener : snapshot) listener.performWithObject(event);
}

void DuzurazVizo::notifyEventListenersTypeParameters(const std::optional<std::string>& prefix,
                                                     const std::optional<std::string>& type,
                                                     const pf::Value& parameters) {
    if (!prefix || !type) return;
    pf::Value args = pf::Value::dictionary({{"prefix", *prefix}, {"type", *type}});
    if (!parameters.isNull())
        if (std::optional<std::string> json = pf::JSONStringWithObject(parameters))
            args.setObjectForKey(*json, "parameters");
    invokeMethodArgs(std::nullopt, "notify", args);
}
