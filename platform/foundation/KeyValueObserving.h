#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyValueObserver.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pf {

enum KeyValueObservingOptions : uint32_t {
    KeyValueObservingOptionNew = 1u << 0,
    KeyValueObservingOptionOld = 1u << 1,
    // The observer is called once at once, with the current value as "new" when asked for.
    KeyValueObservingOptionInitial = 1u << 2,
    // The observer is also called before each change, with kKeyValueChangeNotificationIsPriorKey.
    KeyValueObservingOptionPrior = 1u << 3,
};

inline constexpr const char* kKeyValueChangeKindKey = "kind";
inline constexpr const char* kKeyValueChangeNewKey = "new";
inline constexpr const char* kKeyValueChangeOldKey = "old";
inline constexpr const char* kKeyValueChangeNotificationIsPriorKey = "notificationIsPrior";
inline constexpr int64_t kKeyValueChangeSetting = 1;

// Key-value coding and observation for a pf::Object subclass, mixed in beside its base:
//
//   class PFPlayerItem : public pf::Object, public pf::KeyValueObserving { … };
//
// The class answers valueForKey / setValueForKey for the keys it exposes, and its setters wrap a
// change in willChangeValueForKey / didChangeValueForKey (or changeValueForKey). Observers are
// held weakly. A dotted key path "a.b" follows the chain: its observer hears of changes to "a" of
// this object and to "b" of whatever "a" is at the time, when that is observable too. Observers
// may be removed, also from inside a notification, from the thread that makes the changes.
class KeyValueObserving {
public:
    // Unknown keys answer null and ignore a set.
    virtual Value valueForKey(const std::string& key) const;
    virtual void setValueForKey(const Value& value, const std::string& key);
    Value valueForKeyPath(const std::string& keyPath) const;
    void setValueForKeyPath(const Value& value, const std::string& keyPath);

    // Registering the same observer, key path and context again adds a second registration.
    void addObserverForKeyPathOptionsContext(IWeak<KeyValueObserver> observer,
                                             const std::string& keyPath, uint32_t options,
                                             void* context);
    // Removes the most recent matching registration.
    void removeObserverForKeyPath(const KeyValueObserver* observer, const std::string& keyPath);
    void removeObserverForKeyPathContext(const KeyValueObserver* observer,
                                         const std::string& keyPath, void* context);

    void willChangeValueForKey(const std::string& key);
    void didChangeValueForKey(const std::string& key);
    // will-change, `change()`, did-change.
    template <typename Change> void changeValueForKey(const std::string& key, Change change) {
        willChangeValueForKey(key);
        change();
        didChangeValueForKey(key);
    }

protected:
    KeyValueObserving();
    virtual ~KeyValueObserving();

private:
public:
    // Internal to the implementation.
    struct Registration;
    struct State;

private:
    Object* observedObject() const;
    State& state() const;
    void notify(const std::shared_ptr<void>& slot, const Value& change);

    mutable std::unique_ptr<State> _state;
};

}  // namespace pf
