/*
 * Keeps the observers registered on an object and tells them when a key or dotted key path
 * changes. A change is announced in two halves around the assignment: the will-change captures old
 * values and the matching registrations, and the did-change takes that capture back and reports
 * it. A dotted path is followed one key at a time, by a forwarder registered on the object the
 * first key leads to, which repeats the same step for the keys after it. All bookkeeping sits in a
 * state made when the first observer is added, so an unobserved object returns early from both
 * halves.
 */
#include "platform/foundation/KeyValueObserving.h"

#include "platform/foundation/ObserverList.h"

#include <map>
#include <mutex>
#include <vector>

namespace pf {

namespace {

// Cuts at the first dot only: "a.b.c" gives "a" and "b.c", while "a" gives "a" and an empty rest,
// which callers read as the end of the path.
std::pair<std::string, std::string> splitKeyPath(const std::string& keyPath) {
    size_t dot = keyPath.find('.');
    if (dot == std::string::npos) return {keyPath, {}};
    return {keyPath.substr(0, dot), keyPath.substr(dot + 1)};
}

// The pointer is borrowed: the Ref taken here is gone on return, so something else must hold the
// object while the pointer is used.
KeyValueObserving* observable(const Value& value) {
    Ref<Object> object = value.objectValue();
    return object ? dynamic_cast<KeyValueObserving*>(object.get()) : nullptr;
}

// Stands in for the observer of a dotted key path on the object the first key leads to, and
// passes that object's changes on as changes of the whole path of the observed object.
class KeyPathForwarder final : public Object, public KeyValueObserver {
public:
    KeyPathForwarder(Object* owner, std::string keyPath, IWeak<KeyValueObserver> target,
                     void* context)
        : _owner(owner), _keyPath(std::move(keyPath)), _target(std::move(target)),
          _context(context) {}

    void observeValueForKeyPathOfObjectChangeContext(const std::string&, Object*,
                                                     const Value& change, void*) override {
        // A call that still arrives after cancel() is dropped here. The change dictionary goes on
        // untouched, since the child's value for the rest is the value of the whole path; only the
        // path, the object and the context are replaced.
        if (_cancelled) return;
        Ref<Object> owner = _owner.strongRef();
        IRef<KeyValueObserver> target = _target.strongRef();
        if (owner && target)
            target->observeValueForKeyPathOfObjectChangeContext(_keyPath, owner.get(), change,
                                                                _context);
    }
    void cancel() { _cancelled = true; }

private:
    ~KeyPathForwarder() override = default;

    // Weak in both directions: the owner's registration holds this forwarder, so a strong
    // reference back would be a cycle, and observing does not keep the target alive.
    Weak<Object> _owner;
    const std::string _keyPath;
    IWeak<KeyValueObserver> _target;
    void* const _context;
    std::atomic<bool> _cancelled{false};
};

}  // namespace

struct KeyValueObserving::Registration {
    IWeak<KeyValueObserver> observer;
    // For comparison only, so that a removal can be matched without taking a strong reference; it
    // is not to be dereferenced.
    const KeyValueObserver* observerAddress;
    std::string keyPath;
    // The key whose announcements on this object concern the registration: "a" for the path "a.b".
    std::string firstKey;
    std::string rest;  // empty for a single key
    uint32_t options;
    void* context;
    // Dotted paths only: the forwarder and the object it is registered on.
    Ref<KeyPathForwarder> forwarder;
    // Null while the first key leads to nothing observable; the did-change then tries again to
    // attach the forwarder.
    Weak<Object> forwardedTo;
};

struct KeyValueObserving::State {
    using Slot = ObserverList<Registration>::SlotRef;
    struct Pending {
        // Holding the slot keeps its entry readable when the observer is removed between the two
        // halves of a change.
        Slot slot;
        Value old;
    };
    ObserverList<Registration> registrations;
    std::mutex mutex;
    // For each key a stack of captures, so nested changes of one key pair up innermost first. The
    // mutex guards this map.
    std::map<std::string, std::vector<std::vector<Pending>>> changesInProgress;
};

KeyValueObserving::KeyValueObserving() = default;

// Marks a registration removed and takes its forwarder off the object it follows.
static void removeRegistration(ObserverList<KeyValueObserving::Registration>& list,
                               const ObserverList<KeyValueObserving::Registration>::SlotRef& slot);


KeyValueObserving::~KeyValueObserving() {
    if (!_state) return;
    for (auto& slot : _state->registrations.liveSlots()) {
        Registration& registration = slot->entry;
        if (!registration.forwarder) continue;
        // Cancelled before it is taken off the child, so nothing reaches the target through an
        // owner being destroyed.
        registration.forwarder->cancel();
        if (Ref<Object> child = registration.forwardedTo.strongRef())
            if (auto* kvo = dynamic_cast<KeyValueObserving*>(child.get()))
                kvo->removeObserverForKeyPathContext(registration.forwarder.get(),
                                                     registration.rest, registration.context);
    }
}

KeyValueObserving::State& KeyValueObserving::state() const {
    // Creates the state on demand; code that only looks registrations up tests _state instead, so
    // as not to create one for nothing.
    if (!_state) _state = std::make_unique<State>();
    return *_state;
}

Object* KeyValueObserving::observedObject() const {
    // The mixin sits beside a pf::Object base; a class that forgot it is a programming error.
    auto* object = dynamic_cast<Object*>(const_cast<KeyValueObserving*>(this));
    PF_CHECK(object);
    return object;
}

// The base knows no keys: reads answer a null value and writes are ignored.
Value KeyValueObserving::valueForKey(const std::string&) const { return {}; }
void KeyValueObserving::setValueForKey(const Value&, const std::string&) {}

Value KeyValueObserving::valueForKeyPath(const std::string& keyPath) const {
    auto [first, rest] = splitKeyPath(keyPath);
    Value value = valueForKey(first);
    // Each turn either hands the rest to an observable object, which finishes the path itself, or
    // steps into a dictionary by one key. For "a.b.c" with a dictionary under "a", "b" is looked
    // up here and "c" is left as the rest. Any other value in the middle ends the read with null.
    while (!rest.empty()) {
        if (auto* kvo = observable(value)) return kvo->valueForKeyPath(rest);
        if (!value.isDictionary()) return {};
        auto [next, remainder] = splitKeyPath(rest);
        Value inner = value[next];  // a copy: the reference dies with `value`
        value = std::move(inner);
        rest = remainder;
    }
    return value;
}

void KeyValueObserving::setValueForKeyPath(const Value& value, const std::string& keyPath) {
    auto [first, rest] = splitKeyPath(keyPath);
    if (rest.empty()) {
        setValueForKey(value, first);
        return;
    }
    // Unlike a read, a write does not step into dictionaries: unless the first key leads to an
    // observable object, nothing is set.
    if (auto* kvo = observable(valueForKey(first))) kvo->setValueForKeyPath(value, rest);
}


void KeyValueObserving::addObserverForKeyPathOptionsContext(IWeak<KeyValueObserver> observer,
                                                            const std::string& keyPath,
                                                            uint32_t options, void* context) {
    if (observer.isNull() || keyPath.empty()) return;
    auto [first, rest] = splitKeyPath(keyPath);
    const KeyValueObserver* address = observer.unsafePtr();
    Registration registration{observer, address, keyPath, first, rest, options, context, nullptr,
                              nullptr};
    if (!rest.empty()) {
        // Made even when there is no child to follow yet, so that a later change of the first key
        // can attach it.
        registration.forwarder = make<KeyPathForwarder>(observedObject(), keyPath, observer, context);
        Value child = valueForKey(first);
        if (auto* kvo = observable(child)) {
            // The initial option is masked out because the initial value is told once below, for
            // the whole path; the child would otherwise report it a second time through the
            // forwarder.
            kvo->addObserverForKeyPathOptionsContext(IWeak<KeyValueObserver>(registration.forwarder),
                                                     rest, options & ~KeyValueObservingOptionInitial,
                                                     context);
            registration.forwardedTo = child.objectValue();
        }
    }
    auto slot = state().registrations.add(std::move(registration));
    if (options & KeyValueObservingOptionInitial) {
        Value change = Value::dictionary({{kKeyValueChangeKindKey, kKeyValueChangeSetting}});
        if (options & KeyValueObservingOptionNew)
            change.setObjectForKey(valueForKeyPath(keyPath), kKeyValueChangeNewKey);
        notify(slot, change);
    }
}

void KeyValueObserving::removeObserverForKeyPath(const KeyValueObserver* observer,
                                                 const std::string& keyPath) {
    if (!_state) return;
    // Any context matches here; the context of the registration found then narrows the removal to
    // that one. One call takes off at most one registration.
    auto slot = _state->registrations.findLast([&](const Registration& r) {
        return r.observerAddress == observer && r.keyPath == keyPath;
    });
    if (!slot) return;
    removeObserverForKeyPathContext(observer, keyPath, slot->entry.context);
}

void KeyValueObserving::removeObserverForKeyPathContext(const KeyValueObserver* observer,
                                                        const std::string& keyPath,
                                                        void* context) {
    if (!_state) return;
    auto slot = _state->registrations.findLast([&](const Registration& r) {
        return r.observerAddress == observer && r.keyPath == keyPath && r.context == context;
    });
    if (slot) removeRegistration(_state->registrations, slot);
}

static void removeRegistration(ObserverList<KeyValueObserving::Registration>& list,
                               const ObserverList<KeyValueObserving::Registration>::SlotRef& slot) {
    // The caller's slot keeps the entry alive past the marking, so the forwarder can still be read
    // and detached. For longer paths the removal on the child comes back here and undoes the next
    // link in turn.
    list.markRemoved(slot);
    auto& registration = slot->entry;
    if (!registration.forwarder) return;
    registration.forwarder->cancel();
    if (Ref<Object> child = registration.forwardedTo.strongRef())
        if (auto* kvo = dynamic_cast<KeyValueObserving*>(child.get()))
            kvo->removeObserverForKeyPathContext(registration.forwarder.get(), registration.rest,
                                                 registration.context);
}

void KeyValueObserving::willChangeValueForKey(const std::string& key) {
    if (!_state) return;
    std::vector<State::Pending> pending;
    _state->registrations.forEach([&](const State::Slot& slot) {
        // An observer of "a.b" is matched by "a" alone; changes of "b" happen on the child and
        // come through the forwarder.
        if (slot->entry.firstKey != key) return;
        Value old;
        // Must be read now, before the caller assigns the new value.
        if (slot->entry.options & KeyValueObservingOptionOld) old = valueForKeyPath(slot->entry.keyPath);
        pending.push_back({slot, std::move(old)});
    });
    {
        std::lock_guard lock(_state->mutex);
        // Pushed even when no registration matched and before any early return, so that the
        // did-change pops its own entry and not that of an outer change. The lock ends before
        // observers run, as they may announce changes themselves and the mutex is not recursive.
        _state->changesInProgress[key].push_back(pending);
    }
    Object* object = observedObject();
    if (object->refCount() == 0) return;
    // An observer may drop the last outside reference to this object during the loop.
    Ref<Object> protectedThis(object);
    for (auto& [slot, old] : pending) {
        // Checked on each turn, since an observer called earlier in this loop may have removed a
        // later one.
        if (slot->removed.load() || !(slot->entry.options & KeyValueObservingOptionPrior)) continue;
        Value change = Value::dictionary({{kKeyValueChangeKindKey, kKeyValueChangeSetting},
                                          {kKeyValueChangeNotificationIsPriorKey, true}});
        if (slot->entry.options & KeyValueObservingOptionOld) change.setObjectForKey(old, kKeyValueChangeOldKey);
        notify(slot, change);
    }
}

void KeyValueObserving::didChangeValueForKey(const std::string& key) {
    if (!_state) return;
    std::vector<State::Pending> pending;
    {
        std::lock_guard lock(_state->mutex);
        auto it = _state->changesInProgress.find(key);
        // A did-change without its will-change has nothing to report.
        if (it == _state->changesInProgress.end() || it->second.empty()) return;
        // Only registrations captured by the will-change are told; an observer added between the
        // two halves hears nothing from this pair.
        pending = std::move(it->second.back());
        it->second.pop_back();
        if (it->second.empty()) _state->changesInProgress.erase(it);
    }
    // A change made by the object's own destructor is not told: its count is already zero, so it
    // can no longer be held, neither here nor by an observer handed it.
    Object* object = observedObject();
    if (object->refCount() == 0) return;
    Ref<Object> protectedThis(object);
    for (auto& [slot, old] : pending) {
        if (slot->removed.load()) continue;
        Registration& registration = slot->entry;
        if (registration.forwarder) {
            // The first key now leads elsewhere: follow the new object.
            Value child = valueForKey(registration.firstKey);
            Ref<Object> now = child.objectValue();
            // Registering again on the same object would report each change twice, so the
            // forwarder moves only when the object differs or none is followed yet.
            if (now.get() != registration.forwardedTo.unsafePtr() || registration.forwardedTo.isNull()) {
                if (Ref<Object> before = registration.forwardedTo.strongRef())
                    if (auto* kvo = dynamic_cast<KeyValueObserving*>(before.get()))
                        kvo->removeObserverForKeyPathContext(registration.forwarder.get(),
                                                             registration.rest, registration.context);
                // Cleared first, so that a new value that cannot be observed leaves no stale
                // object behind.
                registration.forwardedTo = nullptr;
                if (auto* kvo = observable(child)) {
                    kvo->addObserverForKeyPathOptionsContext(
                        IWeak<KeyValueObserver>(registration.forwarder), registration.rest,
                        registration.options & ~KeyValueObservingOptionInitial,
                        registration.context);
                    registration.forwardedTo = now;
                }
            }
        }
        Value change = Value::dictionary({{kKeyValueChangeKindKey, kKeyValueChangeSetting}});
        if (registration.options & KeyValueObservingOptionNew)
            change.setObjectForKey(valueForKeyPath(registration.keyPath), kKeyValueChangeNewKey);
        if (registration.options & KeyValueObservingOptionOld)
            change.setObjectForKey(old, kKeyValueChangeOldKey);
        // Told after the forwarder has moved, so whatever the observer changes on the new child is
        // already followed.
        notify(slot, change);
    }
}

void KeyValueObserving::notify(const std::shared_ptr<void>& slotHandle, const Value& change) {
    // The handle must come from this object's own registrations, as the cast back from void checks
    // nothing.
    auto slot = std::static_pointer_cast<State::Slot::element_type>(slotHandle);
    Registration& registration = slot->entry;
    // The strong reference holds the observer for the whole call, even if it is released elsewhere
    // meanwhile.
    IRef<KeyValueObserver> observer = registration.observer.strongRef();
    if (!observer) {
        // The observer went away without removing itself: forget it.
        removeRegistration(state().registrations, slot);
        return;
    }
    observer->observeValueForKeyPathOfObjectChangeContext(registration.keyPath, observedObject(),
                                                          change, registration.context);
}

}  // namespace pf
