#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlHeightFactory.h"

class GXHorizontalDividerControl;

namespace pf {
class Notification;
}

// A string in a wrapped provider's data-set-changed notice that relabels its section's divider.
inline constexpr const char* GXDividerProviderLabelKey = "GXDividerProviderLabelKey";

// Another provider's data with a horizontal divider, optionally labelled, as an extra first row.
// The divider shows only while it exists, is not hidden and the wrapped provider has data.
class GXDividerProvider final : public pf::Object,
                                public GXProvider,
                                public GXControlFactory,
                                public GXControlHeightFactory {
public:
    // None over no provider.
    static pf::Ref<GXDividerProvider> providerWithProvider(pf::IRef<GXProvider> provider);
    explicit GXDividerProvider(pf::IRef<GXProvider> provider);

    const pf::IRef<GXProvider>& provider() const { return _provider; }
    GXHorizontalDividerControl* divider() const { return _topDivider.get(); }
    bool dividerHidden() const { return _dividerHidden; }
    void setDividerHidden(bool hidden);
    bool dividerVisible() const { return _showDivider; }
    void addDividerWithLabel(const std::optional<std::string>& label);
    void removeDivider();

    int32_t dataCount() const override;
    pf::Value dataAtIndex(int32_t index) const override;
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override;
    pf::IRef<GXControlFactory> controlFactory() const override;
    std::optional<std::string> identifier() const override { return _provider->identifier(); }
    void reset() override { _provider->reset(); }
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl, GXControl* requester) override;
    float heightForControlForData(const pf::Value& datum, GXControl* requester) override;
    std::string accessibilityLabel() const;

private:
    ~GXDividerProvider() override;
    bool computeShowDivider() const;
    void updateDividerRow();
    void _providerItemsModified(pf::Notification* notification);
    void _providerDataSetChanged(pf::Notification* notification);

    const pf::IRef<GXProvider> _provider;
    pf::Ref<GXHorizontalDividerControl> _topDivider;
    bool _dividerHidden = false;
    bool _showDivider = false;
};
