#pragma once

#include "Duzuraz/DuzurazVazObject.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The facade's bridge object for the root of the bridge's tree. It routes every reply and event
// the bridge writes (as JSON text) to the bridge object it names, into the property mirror, or to
// the listeners registered under "sub-object.event"; it sets `isReady` on the first complete
// object sync and `isError` on an event-source error (neither is ever reset).
//
// Listeners are called on the thread that delivered the event, outside the listener lock, so they
// may add and remove listeners (their own included) while a delivery runs. The mirror has a lock
// of its own, held for every read and change.
class DuzurazVizo final : public DuzurazVazObject {
public:
    static constexpr const char* READY = "READY";
    static constexpr const char* ACTION_ID = "ACTION_ID";
    static constexpr const char* COMPLETE = "COMPLETE";
    static constexpr const char* NETWORK_ERROR = "NETWORK_ERROR";
    static constexpr const char* ERROR = "ERROR";

    static pf::Ref<DuzurazVizo> sharedInstance();

    void gotEvent(std::string_view json);
    std::optional<bool> handleEvent(const pf::Value& event) override;

    void addEventListenerListenerName(const std::string& object, const DuzurazVazObjectCallback& listener,
                                      const std::string& name);
    // Removes every entry under the key that denotes the same listener.
    void removeEventListenerListenerName(const std::string& object, const DuzurazVazObjectCallback& listener,
                                         const std::string& name);
    void addEventListenerName(const DuzurazVazObjectCallback& listener, const std::string& name) override;
    void removeEventListenerName(const DuzurazVazObjectCallback& listener, const std::string& name) override;
    // Delivers to the listeners under object "." the event's "type".
    void callEventListenersEvent(const std::string& object, const pf::Value& event);
    // Asks the bridge to fire an event (method "notify" of the root).
    void notifyEventListenersTypeParameters(const std::optional<std::string>& prefix,
                                            const std::optional<std::string>& type, const pf::Value& parameters);

    // A control-protocol outcome ("data" with "origin") as a listener event of that type, for the
    // listeners of that object. False when the event is not one.
    bool handleZadoEventObjectType(const pf::Value& event, const std::string& object, const std::string& type);
    // "result" ACTION_ID with the data's "actionId" (as "actionID"), "message", "bcp47" and
    // "reasonCode", each when there.
    static void addActionIdOutcome(pf::Value& listenerEvent, const pf::Value& data);

    // A copy of the mirror map of that sub-object (empty until the bridge reports it).
    pf::Value syncDataForObject(const std::string& object);
    // Runs `change` on the mirror map of that sub-object (created empty) under the mirror's lock.
    template <typename Change>
    auto withSyncDataForObject(const std::string& object, Change change) {
        std::lock_guard guard(_syncDataLock);
        return change(mirrorMapLocked(object));
    }

    // "vizo.media" and "media" give "media"; anything that is not text gives "vizo".
    static std::string getSubObject(const pf::Value& objectPath);

    bool isReady() const { return _isReady.load(); }
    bool isError() const { return _isError.load(); }

    // Tests start from a bridge not yet synced: not ready, no error, an empty mirror.
    void resetForTesting();

private:
    void routeEvent(const pf::Value& event);
    void routePropertyUpdate(const pf::Value& update);
    pf::Value& mirrorMapLocked(const std::string& object);

    std::atomic<bool> _isReady{false};
    std::atomic<bool> _isError{false};
    std::mutex _eventListenersLock;
    std::map<std::string, std::vector<DuzurazVazObjectCallback>> _eventListeners;
    std::mutex _syncDataLock;
    pf::Value _syncData = pf::Value::dictionary();
};

// The facade's bridge object for a sub-object name, by the rule "Duzuraz" and the name with its
// first letter upper-cased ("media" gives DuzurazMedia); none for a name without one ("system").
pf::Ref<DuzurazVazObject> DuzurazVazObjectForSubObject(const std::string& object);
