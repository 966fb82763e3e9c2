#include "ui/lists/GXMediatorProvider.h"

#include "platform/base/Format.h"
#include "ui/core/controls/GXControl.h"

pf::Ref<GXMediatorProvider> GXMediatorProvider::providerWithControlIdentifier(
    pf::Ref<GXControl> control, std::optional<std::string> identifier) {
    return pf::make<GXMediatorProvider>(std::move(control), std::move(identifier));
}

GXMediatorProvider::GXMediatorProvider(pf::Ref<GXControl> control,
                                       std::optional<std::string> identifier)
    : _control(std::move(control)), _identifier(std::move(identifier)) {}

GXMediatorProvider::~GXMediatorProvider() = default;

pf::Value GXMediatorProvider::dataAtIndex(int64_t index) const {
    if (index != 0 || !_control) return {};
    return pf::Value(_control);
}

std::string GXMediatorProvider::hashForDataAtIndex(int64_t index) const {
    if (index != 0 || !_control) return {};
    return pf::format("%p", static_cast<const void*>(_control.get()));
}
