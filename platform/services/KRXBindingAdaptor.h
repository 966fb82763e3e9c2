#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyValueObserver.h"

#include <functional>
#include <map>
#include <string>

namespace pf {
class KeyValueObserving;
}

// The option naming a transformer that valueForBinding applies to the bound value, and the one
// transformer known: a boolean's opposite (a missing value reads as false, so negated true).
inline constexpr const char* KRXBindingOptionValueTransformerName = "KRXBindingOptionValueTransformerName";
inline constexpr const char* PFNegateBooleanTransformerName = "PFNegateBooleanTransformerName";

// Named bindings of one object to key paths of others, over key-value observation: each binding
// reads and writes the bound key path and runs its update handler on every change. Bound objects
// are held weakly; a binding to an object that went away reads null. Main thread.
class KRXBindingAdaptor final : public pf::Object, public pf::KeyValueObserver {
public:
    using UpdateHandler = std::function<void()>;

    KRXBindingAdaptor() = default;

    // The object's own adaptor, made on first use and found again while both live; the object
    // keeps it. A control's bindings are listed by the developer dumps through it.
    static pf::Ref<KRXBindingAdaptor> bindingAdaptorForObject(pf::Object& owner);
    // The adaptor made for the object, or null.
    static pf::Ref<KRXBindingAdaptor> existingBindingAdaptorForObject(const pf::Object& owner);
    // "<KRXBindingAdaptor: {binding = …; keyPath = …; object = …}, {…}>", by binding name.
    std::string description() const override;

    // Replaces an earlier binding of the name. The object must also be a pf::KeyValueObserving.
    void establishBinding(const std::string& name, pf::Object& object, const std::string& keyPath,
                          const pf::Value& options, UpdateHandler handler);
    pf::Value valueForBinding(const std::string& name) const;
    bool isBindingBound(const std::string& name) const { return _bindings.count(name) != 0; }
    void setValueForBinding(const pf::Value& value, const std::string& name);
    const pf::Value& optionsForBinding(const std::string& name) const;
    void unbind(const std::string& name);
    void releaseBindingAdaptor();

    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath,
                                                     pf::Object* object, const pf::Value& change,
                                                     void* context) override;

private:
    ~KRXBindingAdaptor() override;

    struct Binding {
        pf::Weak<pf::Object> object;
        pf::KeyValueObserving* observed = nullptr;
        std::string keyPath;
        pf::Value options;
        UpdateHandler handler;
    };
    void stopObserving(Binding& binding);

    std::map<std::string, Binding> _bindings;
};
