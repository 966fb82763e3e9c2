#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXMainThread.h"

#include <string>

// Keeps a property of a row's control following a key path of another object: `apply` gets the
// bound value now and at each change, on the main thread (the bound object may change on any
// thread). The binding lasts while the answered adaptor is kept and not released; the row is held
// weakly, so a row the list has dropped is left alone.
template <class Target, class Apply>
pf::Ref<KRXBindingAdaptor> SettingsBindRowProperty(Target& target, const char* name, pf::Object& object,
                                                   const std::string& keyPath, const pf::Value& options, Apply apply) {
    auto binding = pf::make<KRXBindingAdaptor>();
    pf::Weak<Target> weakTarget(&target);
    pf::Weak<KRXBindingAdaptor> weakBinding(binding.get());
    std::string bindingName = name;
    auto update = [weakTarget, weakBinding, bindingName, apply] {
        auto bound = weakTarget.strongRef();
        auto adaptor = weakBinding.strongRef();
        if (bound && adaptor) apply(*bound, adaptor->valueForBinding(bindingName));
    };
    binding->establishBinding(name, object, keyPath, options, [update] { KRXPerformBlockOnMainThread(update); });
    update();
    return binding;
}
