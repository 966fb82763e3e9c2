/*
 * Builds and compares the records of single observations. An entry made by the factory has an
 * observer, an observable object and a callable handler, so its users need not check for them.
 */
#include "ui/core/foundation/GXKeyValueObservationEntry.h"

#include "platform/foundation/KeyValueObserving.h"

pf::Ref<GXKeyValueObservationEntry> GXKeyValueObservationEntry::initWithObserverObservedObjectKeyPathHandler(
    const pf::Object* observer, pf::Object* observedObject, std::string keyPath, Handler handler) {
    // The cast gives null both for a null object and for one that cannot be observed, so one check
    // covers the two cases.
    auto* observable = dynamic_cast<pf::KeyValueObserving*>(observedObject);
    if (!observer || !observable || !handler) return nullptr;
    return pf::make<GXKeyValueObservationEntry>(observer, observedObject, observable, std::move(keyPath),
                                                std::move(handler));
}

GXKeyValueObservationEntry::GXKeyValueObservationEntry(const pf::Object* observer, pf::Object* observedObject,
                                                       pf::KeyValueObserving* observable, std::string keyPath,
                                                       Handler handler)
    : _observer(observer),
      _observedObject(observedObject),
      _observable(observable),
      _keyPath(std::move(keyPath)),
      _handler(std::move(handler)) {}

bool GXKeyValueObservationEntry::isEqualToObservedObject(const GXKeyValueObservationEntry& other) const {
    if (&other == this) return true;
    return other._observer == _observer && other.observedObjectAddress() == observedObjectAddress() &&
           other._keyPath == _keyPath;
}

// The observable pointer is a raw view of the same object. It is valid only while the caller holds
// the returned reference, and is null once the object has gone.
pf::Ref<pf::Object> GXKeyValueObservationEntry::observedObject(pf::KeyValueObserving** observable) const {
    pf::Ref<pf::Object> object = _observedObject.strongRef();
    if (observable) *observable = object ? _observable : nullptr;
    return object;
}
