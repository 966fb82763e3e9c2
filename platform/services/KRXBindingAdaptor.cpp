#include "platform/services/KRXBindingAdaptor.h"

#include "platform/foundation/KeyValueObserving.h"

#include "platform/base/Format.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

struct OwnedAdaptor {
    pf::Weak<pf::Object> owner;
    pf::Weak<KRXBindingAdaptor> adaptor;
};

std::mutex& ownedLock() {
    static std::mutex lock;
    return lock;
}
std::vector<OwnedAdaptor>& ownedAdaptors() {
    static auto* adaptors = new std::vector<OwnedAdaptor>;
    return *adaptors;
}

// Under the lock.
pf::Ref<KRXBindingAdaptor> adaptorOf(const pf::Object& owner) {
    for (const OwnedAdaptor& entry : ownedAdaptors()) {
        if (entry.owner.strongRef().get() != &owner) continue;
        if (pf::Ref<KRXBindingAdaptor> adaptor = entry.adaptor.strongRef()) return adaptor;
    }
    return nullptr;
}

}  // namespace

pf::Ref<KRXBindingAdaptor> KRXBindingAdaptor::bindingAdaptorForObject(pf::Object& owner) {
    std::lock_guard guard(ownedLock());
    if (pf::Ref<KRXBindingAdaptor> made = adaptorOf(owner)) return made;
    std::erase_if(ownedAdaptors(), [](const OwnedAdaptor& entry) {
        return !entry.owner.strongRef() || !entry.adaptor.strongRef();
    });
    auto adaptor = pf::make<KRXBindingAdaptor>();
    ownedAdaptors().push_back({pf::Weak<pf::Object>(&owner), pf::Weak<KRXBindingAdaptor>(adaptor.get())});
    return adaptor;
}

pf::Ref<KRXBindingAdaptor> KRXBindingAdaptor::existingBindingAdaptorForObject(const pf::Object& owner) {
    std::lock_guard guard(ownedLock());
    return adaptorOf(owner);
}

std::string KRXBindingAdaptor::description() const {
    std::string bindings;
    for (const auto& [name, binding] : _bindings) {
        pf::Ref<pf::Object> object = binding.object.strongRef();
        if (!bindings.empty()) bindings += ", ";
        bindings += pf::format("{binding = %@; keyPath = %@; object = %@}", name, binding.keyPath,
                               object ? object->description() : std::string("(gone)"));
    }
    return "<KRXBindingAdaptor: " + (bindings.empty() ? std::string("no bindings") : bindings) + ">";
}

KRXBindingAdaptor::~KRXBindingAdaptor() { releaseBindingAdaptor(); }

void KRXBindingAdaptor::establishBinding(const std::string& name, pf::Object& object,
                                         const std::string& keyPath, const pf::Value& options,
                                         UpdateHandler handler) {
    unbind(name);
    auto* observed = dynamic_cast<pf::KeyValueObserving*>(&object);
    if (!observed) return;
    Binding& binding = _bindings[name];
    binding.object = pf::Weak<pf::Object>(&object);
    binding.observed = observed;
    binding.keyPath = keyPath;
    binding.options = options;
    binding.handler = std::move(handler);
    // The name travels as the context so that one observer serves every binding.
    observed->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(this), keyPath,
                                                  pf::KeyValueObservingOptionNew,
                                                  const_cast<std::string*>(&_bindings.find(name)->first));
}

pf::Value KRXBindingAdaptor::valueForBinding(const std::string& name) const {
    auto it = _bindings.find(name);
    if (it == _bindings.end()) return {};
    auto object = it->second.object.strongRef();
    pf::Value value = object ? it->second.observed->valueForKeyPath(it->second.keyPath) : pf::Value();
    const pf::Value& options = it->second.options;
    if (options.isDictionary() &&
        options[KRXBindingOptionValueTransformerName].stringValue() == PFNegateBooleanTransformerName)
        return pf::Value(!value.boolValue());
    return value;
}

void KRXBindingAdaptor::setValueForBinding(const pf::Value& value, const std::string& name) {
    auto it = _bindings.find(name);
    if (it == _bindings.end()) return;
    auto object = it->second.object.strongRef();
    if (object) it->second.observed->setValueForKeyPath(value, it->second.keyPath);
}

const pf::Value& KRXBindingAdaptor::optionsForBinding(const std::string& name) const {
    static const pf::Value none;
    auto it = _bindings.find(name);
    return it == _bindings.end() ? none : it->second.options;
}

void KRXBindingAdaptor::stopObserving(Binding& binding) {
    if (auto object = binding.object.strongRef())
        binding.observed->removeObserverForKeyPath(this, binding.keyPath);
    binding.observed = nullptr;
}

void KRXBindingAdaptor::unbind(const std::string& name) {
    auto it = _bindings.find(name);
    if (it == _bindings.end()) return;
    stopObserving(it->second);
    _bindings.erase(it);
}

void KRXBindingAdaptor::releaseBindingAdaptor() {
    for (auto& [name, binding] : _bindings) stopObserving(binding);
    _bindings.clear();
}

void KRXBindingAdaptor::observeValueForKeyPathOfObjectChangeContext(const std::string&,
                                                                    pf::Object*, const pf::Value&,
                                                                    void* context) {
    if (!context) return;
    auto it = _bindings.find(*static_cast<const std::string*>(context));
    if (it == _bindings.end() || !it->second.handler) return;
    // The handler may unbind; it runs from a copy.
    auto handler = it->second.handler;
    handler();
}
