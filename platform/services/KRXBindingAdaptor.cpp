#include "platform/services/KRXBindingAdaptor.h"

#include "platform/foundation/KeyValueObserving.h"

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
