#include "media/player/GXLumoraLibraryUtilitiesAccess.h"

#include "platform/foundation/URL.h"

void GXLumoraLibraryUtilitiesAccess::setLumoraUtilitiesDelegate(pf::IRef<GXLumoraUtilities> delegate) {
    std::lock_guard lock(_lock);
    _utilitiesDelegate = std::move(delegate);
}

pf::IRef<GXLumoraUtilities> GXLumoraLibraryUtilitiesAccess::delegate() const {
    std::lock_guard lock(_lock);
    return _utilitiesDelegate;
}

pf::Ref<pf::SortDescriptor> GXLumoraLibraryUtilitiesAccess::lumoraCompareAscendingWithKeyFallbackSortSelector(
    bool ascending, const std::string& key, const pf::SortDescriptor::Comparator& fallback) {
    pf::Ref<pf::SortDescriptor> descriptor = lumoraCompareAscendingWithKey(ascending, key);
    if (!descriptor && fallback) return pf::SortDescriptor::sortDescriptorWithKeyAscendingComparator(key, ascending, fallback);
    return descriptor;
}

pf::Ref<pf::SortDescriptor> GXLumoraLibraryUtilitiesAccess::lumoraCompareAscendingWithKey(bool ascending,
                                                                                       const std::string& key) {
    pf::IRef<GXLumoraUtilities> utilities = delegate();
    return utilities ? utilities->lumoraCompareAscendingWithKey(ascending, key) : nullptr;
}

int GXLumoraLibraryUtilitiesAccess::lumoraCompareStringToString(const std::string& a, const std::string& b) {
    pf::IRef<GXLumoraUtilities> utilities = delegate();
    return utilities ? utilities->lumoraCompareStringToString(a, b) : 0;
}

std::optional<std::string> GXLumoraLibraryUtilitiesAccess::sortStringForString(const std::string& string) {
    pf::IRef<GXLumoraUtilities> utilities = delegate();
    return utilities ? utilities->sortStringForString(string) : std::nullopt;
}

std::optional<pf::URL> GXLumoraLibraryUtilitiesAccess::urlSuitableForPlayback(const pf::URL& url) {
    pf::IRef<GXLumoraUtilities> utilities = delegate();
    return utilities ? utilities->urlSuitableForPlayback(url) : std::nullopt;
}

uint32_t GXLumoraLibraryUtilitiesAccess::randomPlaylistIndex(uint32_t count) {
    pf::IRef<GXLumoraUtilities> utilities = delegate();
    return utilities ? utilities->randomPlaylistIndex(count) : 0;
}
