#pragma once

#include "platform/base/Object.h"
#include "ui/lists/GXProvider.h"

class GXControl;

// A provider of exactly one control, shown as it is.
class GXMediatorProvider final : public pf::Object, public GXProvider {
public:
    static pf::Ref<GXMediatorProvider> providerWithControlIdentifier(
        pf::Ref<GXControl> control, std::optional<std::string> identifier);
    GXMediatorProvider(pf::Ref<GXControl> control, std::optional<std::string> identifier);

    GXControl* control() const { return _control.get(); }

    int64_t dataCount() const override { return _control ? 1 : 0; }
    pf::Value dataAtIndex(int64_t index) const override;
    std::string hashForDataAtIndex(int64_t index) const override;
    std::optional<std::string> identifier() const override { return _identifier; }

private:
    ~GXMediatorProvider() override;

    pf::Ref<GXControl> _control;
    std::optional<std::string> _identifier;
};
