#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/lists/GXListControlInterface.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GXControl;
class GXProvider;

// Several providers as one index space, in array order. Groups hold no caches: they are cheap
// and built afresh whenever a user needs one.
class GXProviderGroup final : public pf::Object {
public:
    static pf::Ref<GXProviderGroup> groupWithProviders(std::vector<pf::IRef<GXProvider>> providers);
    explicit GXProviderGroup(std::vector<pf::IRef<GXProvider>> providers);

    const std::vector<pf::IRef<GXProvider>>& providers() const { return _providers; }
    int32_t dataCount() const;
    // The provider holding the group index and, through `providerIndex`, the index within it;
    // none (and 0) past the end.
    pf::IRef<GXProvider> providerForDataAtGroupIndex(int32_t index, int32_t* providerIndex) const;
    // The group index of the provider's first datum; GXNotFound when the provider is not in the group.
    int32_t groupIndexOfProvider(const GXProvider* provider) const;
    pf::Value dataForGroupIndex(int32_t index) const;
    std::optional<std::string> hashForDataAtGroupIndex(int32_t index) const;
    // The first group index whose datum has the hash, else GXNotFound.
    int32_t groupIndexForHash(const std::string& hash) const;
    pf::Ref<GXControl> createControlAtGroupIndex(int32_t index, GXControl* currentControl, GXControl* requester) const;
    // Exactly `range.length` controls: an empty control where the factory makes none.
    std::vector<pf::Ref<GXControl>> createControlsInGroupRange(GXIndexRange range, GXControl* requester) const;

private:
    ~GXProviderGroup() override;

    const std::vector<pf::IRef<GXProvider>> _providers;
};
