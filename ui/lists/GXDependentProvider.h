/*
 * Puts a gate in front of one provider that the size of a group of others opens and closes. Users
 * read it through the ordinary provider calls and observe this object, not the wrapped one, for
 * changes. What it wraps, watches and compares with is fixed at construction; only the gate's
 * state changes afterwards.
 */
#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXProvider.h"

#include <vector>

class GXProviderGroup;

namespace pf {
class Notification;
}

// Another provider's data, shown only while a group of watched providers holds at most
// `threshold` data together; hidden, it is empty and swallows the other provider's notices.
class GXDependentProvider final : public pf::Object, public GXProvider {
public:
    static pf::Ref<GXDependentProvider> providerWithDependentProviderProvidersThreshold(
        pf::IRef<GXProvider> dependent, std::vector<pf::IRef<GXProvider>> providers, int32_t threshold);
    GXDependentProvider(pf::IRef<GXProvider> dependent, std::vector<pf::IRef<GXProvider>> providers, int32_t threshold);

    const std::vector<pf::IRef<GXProvider>>& providers() const;
    int32_t threshold() const { return _threshold; }
    bool hidden() const { return _hidden; }

    int32_t dataCount() const override;
    pf::Value dataAtIndex(int32_t index) const override;
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override;
    pf::IRef<GXControlFactory> controlFactory() const override;

private:
    ~GXDependentProvider() override;
    void _watchedProviderChanged(pf::Notification* notification);
    void _dependentProviderChanged(pf::Notification* notification);
    void _dependentProviderModified(pf::Notification* notification);

    const pf::IRef<GXProvider> _provider;
    const pf::Ref<GXProviderGroup> _providerGroup;
    // Inclusive: a group count equal to it still shows the data.
    const int32_t _threshold;
    // Kept between notices so that a recount can tell a real flip from a mere change in number.
    bool _hidden = false;
};
