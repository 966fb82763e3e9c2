#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <string>

namespace pf {
class KeyValueObserving;
}

// One observation kept by GXKeyValueObservingRegistry. The observer is only an identity to find
// the entry again; the observed object is watched weakly.
class GXKeyValueObservationEntry final : public pf::Object {
public:
    using Handler = std::function<void(const pf::Value& change)>;

    // Null when the observer, the observed object (which must be observable) or the handler is
    // missing.
    static pf::Ref<GXKeyValueObservationEntry> initWithObserverObservedObjectKeyPathHandler(
        const pf::Object* observer, pf::Object* observedObject, std::string keyPath, Handler handler);

    GXKeyValueObservationEntry(const pf::Object* observer, pf::Object* observedObject,
                               pf::KeyValueObserving* observable, std::string keyPath, Handler handler);

    // The same entry, or the same observer and observed object (by identity) and an equal key path.
    bool isEqualToObservedObject(const GXKeyValueObservationEntry& other) const;

    const void* observer() const { return _observer; }
    const void* observedObjectAddress() const { return _observedObject.unsafePtr(); }
    // The observed object while it lives, with its observable side.
    pf::Ref<pf::Object> observedObject(pf::KeyValueObserving** observable) const;
    const std::string& keyPath() const { return _keyPath; }
    const Handler& handler() const { return _handler; }
    bool hasBeenRemoved() const { return _hasBeenRemoved; }
    void setHasBeenRemoved() { _hasBeenRemoved = true; }

private:
    ~GXKeyValueObservationEntry() override = default;

    const void* _observer;
    pf::Weak<pf::Object> _observedObject;
    pf::KeyValueObserving* _observable;
    std::string _keyPath;
    Handler _handler;
    bool _hasBeenRemoved = false;
};
