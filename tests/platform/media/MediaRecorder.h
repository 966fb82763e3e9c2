/*
 * Turns key-value changes and notifications into one ordered list of strings, so that a test can
 * count or compare what an object sent. Registering an object or a notification name makes the two
 * callbacks append to that list, and the readers look at it in arrival order. Stopping takes back
 * the registrations and lets go of the observed objects, but keeps what was written, so the events
 * can still be read afterwards.
 */
#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"

#include <string>
#include <vector>

// Writes down, in order, the key-value changes and notifications a player and its items send:
// "status=1", "currentItem:prior", "rate=0", or a notification's name.
class MediaRecorder final : public pf::Object, public pf::KeyValueObserver {
public:
    template <typename T>
    void observe(T* object, const std::string& key, uint32_t options = pf::KeyValueObservingOptionNew) {
        object->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(this), key, options, nullptr);
        // T must convert both to pf::Object and to pf::KeyValueObserving. The two pointers are
        // kept side by side because the first holds the object alive and the second is the one
        // stop() calls.
        _observed.push_back({pf::Ref<pf::Object>(object), static_cast<pf::KeyValueObserving*>(object), key});
    }
    void listen(const std::string& name, const pf::Object* sender = nullptr) {
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(this, &MediaRecorder::heard, name, sender);
    }
    void stop() {
        // The observers are removed before _observed is cleared: clearing drops the references,
        // and the kvo pointers may then point at nothing. The destructor runs this again after an
        // explicit stop(), when the loop has nothing left to do.
        for (auto& o : _observed) o.kvo->removeObserverForKeyPath(this, o.key);
        _observed.clear();
        pf::NotificationCenter::defaultCenter()->removeObserver(this);
    }
    const std::vector<std::string>& events() const { return _events; }
    size_t count(const std::string& event) const {
        size_t n = 0;
        // The comparison is exact and adds 1 or 0, so counting "rate" does not include "rate=1".
        for (const auto& e : _events) n += e == event;
        return n;
    }

    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, pf::Object*, const pf::Value& change,
                                                     void*) override {
        // The notice sent ahead of a change is written with the suffix and no value, and must
        // return here, or the same notice would also be written as a plain event.
        if (change[pf::kKeyValueChangeNotificationIsPriorKey].boolValue()) {
            _events.push_back(keyPath + ":prior");
            return;
        }
        const pf::Value& now = change[pf::kKeyValueChangeNewKey];
        // Booleans are asked about first and written as 1 or 0, like whole numbers. Numbers go
        // through intValue(), so a rate of 0.5 does not show its fraction. Any other value, an
        // object for instance, leaves just the key.
        if (now.isBool()) _events.push_back(keyPath + "=" + (now.boolValue() ? "1" : "0"));
        else if (now.isNumber()) _events.push_back(keyPath + "=" + pf::Value(now.intValue()).description());
        else _events.push_back(keyPath);
    }

private:
    ~MediaRecorder() override { stop(); }
    void heard(pf::Notification* notification) { _events.push_back(notification->name()); }

    struct Observed {
        pf::Ref<pf::Object> object;  // kept alive until stop()
        pf::KeyValueObserving* kvo;
        std::string key;
    };
    std::vector<Observed> _observed;
    std::vector<std::string> _events;
};
