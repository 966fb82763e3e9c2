#pragma once

#include "media/player/GXLumoraUtilities.h"
#include "ui/core/foundation/GXSingleton.h"

#include <mutex>

// How framework code reaches the media library's helpers: forwards to the installed
// implementation, and answers none or 0 while there is none. Any thread.
class GXLumoraLibraryUtilitiesAccess final : public GXSingleton<GXLumoraLibraryUtilitiesAccess>,
                                             public GXLumoraUtilities {
public:
    explicit GXLumoraLibraryUtilitiesAccess(SingletonKey) {}

    // Owned; null removes it.
    void setLumoraUtilitiesDelegate(pf::IRef<GXLumoraUtilities> delegate);

    // The delegate's descriptor; without one, and with a fallback comparison, a plain descriptor
    // on the key in that direction comparing with the fallback.
    pf::Ref<pf::SortDescriptor> lumoraCompareAscendingWithKeyFallbackSortSelector(
        bool ascending, const std::string& key, const pf::SortDescriptor::Comparator& fallback);

    pf::Ref<pf::SortDescriptor> lumoraCompareAscendingWithKey(bool ascending, const std::string& key) override;
    int lumoraCompareStringToString(const std::string& a, const std::string& b) override;
    std::optional<std::string> sortStringForString(const std::string& string) override;
    std::optional<pf::URL> urlSuitableForPlayback(const pf::URL& url) override;
    uint32_t randomPlaylistIndex(uint32_t count) override;

private:
    ~GXLumoraLibraryUtilitiesAccess() override = default;
    pf::IRef<GXLumoraUtilities> delegate() const;

    mutable std::mutex _lock;
    pf::IRef<GXLumoraUtilities> _utilitiesDelegate;
};
