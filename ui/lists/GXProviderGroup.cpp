/*
 * Joins several providers into one run of indexes by adding up their counts in array order. The
 * lookups walk the array with a running start and ask for the counts anew on each call, so an
 * index is good only while no provider changes its data. Datum, hash and control requests first
 * turn the group index into a provider and a local index, then ask that provider. Null entries and
 * empty providers take up no indexes.
 */
#include "ui/lists/GXProviderGroup.h"

#include "ui/core/controls/GXControl.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/lists/GXControlFactory.h"

#include <algorithm>

pf::Ref<GXProviderGroup> GXProviderGroup::groupWithProviders(std::vector<pf::IRef<GXProvider>> providers) {
    return pf::make<GXProviderGroup>(std::move(providers));
}

GXProviderGroup::GXProviderGroup(std::vector<pf::IRef<GXProvider>> providers) : _providers(std::move(providers)) {}

GXProviderGroup::~GXProviderGroup() = default;

int32_t GXProviderGroup::dataCount() const {
    int64_t count = 0;
    for (const auto& provider : _providers)
        if (provider) count += std::max<int32_t>(0, provider->dataCount());
    // Summed in 64 bits and capped, so the total neither overflows int32_t nor equals GXNotFound.
    return int32_t(std::min<int64_t>(count, GXNotFound - 1));
}

pf::IRef<GXProvider> GXProviderGroup::providerForDataAtGroupIndex(int32_t index, int32_t* providerIndex) const {
    if (providerIndex) *providerIndex = 0;
    int64_t start = 0;
    for (const auto& provider : _providers) {
        if (!provider) continue;
        int32_t count = provider->dataCount();
        if (count < 1) continue;
        // With counts 2, 0, 3, index 3 is not below 2, so start becomes 2; the empty provider is
        // skipped; 3 is below 5, which gives local index 1 in the third provider.
        if (index < start + count) {
            if (providerIndex) *providerIndex = int32_t(index - start);
            return provider;
        }
        start += count;
    }
    return nullptr;
}

// Compares by address. An empty provider is found too and shares its start with the next one: with
// counts 2, 0, 3 the second and third both give 2.
int32_t GXProviderGroup::groupIndexOfProvider(const GXProvider* wanted) const {
    int64_t start = 0;
    for (const auto& provider : _providers) {
        if (!provider) continue;
        if (provider.get() == wanted) return int32_t(start);
        start += std::max<int32_t>(0, provider->dataCount());
    }
    return GXNotFound;
}

pf::Value GXProviderGroup::dataForGroupIndex(int32_t index) const {
    int32_t local = 0;
    pf::IRef<GXProvider> provider = providerForDataAtGroupIndex(index, &local);
    return provider ? provider->dataAtIndex(local) : pf::Value();
}

std::optional<std::string> GXProviderGroup::hashForDataAtGroupIndex(int32_t index) const {
    int32_t local = 0;
    pf::IRef<GXProvider> provider = providerForDataAtGroupIndex(index, &local);
    return provider ? provider->hashForDataAtIndex(local) : std::nullopt;
}

int32_t GXProviderGroup::groupIndexForHash(const std::string& hash) const {
    int64_t start = 0;
    for (const auto& provider : _providers) {
        if (!provider) continue;
        int32_t count = provider->dataCount();
        if (count < 1) continue;
        for (int32_t i = 0; i < count; ++i) {
            std::optional<std::string> candidate = provider->hashForDataAtIndex(i);
            // A datum without a hash matches nothing, not even an empty string.
            if (candidate && *candidate == hash) return int32_t(start + i);
        }
        start += count;
    }
    return GXNotFound;
}

// Null when the index is past the end, the provider has no factory or the factory makes nothing.
pf::Ref<GXControl> GXProviderGroup::createControlAtGroupIndex(int32_t index, GXControl* currentControl,
                                                              GXControl* requester) const {
    int32_t local = 0;
    pf::IRef<GXProvider> provider = providerForDataAtGroupIndex(index, &local);
    if (!provider) return nullptr;
    pf::IRef<GXControlFactory> factory = provider->controlFactory();
    if (!factory) return nullptr;
    return factory->controlForData(provider->dataAtIndex(local), currentControl, requester);
}

std::vector<pf::Ref<GXControl>> GXProviderGroup::createControlsInGroupRange(GXIndexRange range,
                                                                           GXControl* requester) const {
    std::vector<pf::Ref<GXControl>> controls;
    controls.reserve(range.length);
    for (size_t i = 0; i < range.length; ++i) {
        pf::Ref<GXControl> control = createControlAtGroupIndex(int32_t(range.location + i), nullptr, requester);
        // The filler keeps position i of the result tied to group index range.location + i.
        controls.push_back(control ? control : GXControl::control());
    }
    return controls;
}
