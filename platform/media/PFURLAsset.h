#pragma once

#include "platform/foundation/URL.h"
#include "platform/media/PFAsset.h"

#include <chrono>
#include <memory>

class PFAssetResourceLoader;

namespace pf {
class MediaLoadContext;
}  // namespace pf

// Options of URLAssetWithURLOptions.
inline constexpr const char* PFURLAssetHTTPHeaderFieldsKey = "PFURLAssetHTTPHeaderFieldsKey";
inline constexpr const char* PFURLAssetPreferPreciseDurationAndTimingKey = "PFURLAssetPreferPreciseDurationAndTimingKey";
inline constexpr const char* PFURLAssetAlternativeConfigurationOptionsKey = "PFURLAssetAlternativeConfigurationOptionsKey";
inline constexpr const char* PFURLAssetInheritURIQueryComponentFromReferencingURIKey =
    "PFURLAssetInheritURIQueryComponentFromReferencingURIKey";
inline constexpr const char* PFURLAssetTLSPropertiesKey = "PFURLAssetTLSPropertiesKey";
inline constexpr const char* PFURLAssetAllowsPeerToPeerKey = "PFURLAssetAllowsPeerToPeerKey";
inline constexpr const char* PFURLAssetReferenceRestrictionsKey = "PFURLAssetReferenceRestrictionsKey";
inline constexpr const char* PFURLAssetOutOfBandAlternateTracksKey = "PFURLAssetOutOfBandAlternateTracksKey";
inline constexpr const char* PFURLAssetOptimizeAccessForLinearMoviePlaybackKey =
    "PFURLAssetOptimizeAccessForLinearMoviePlaybackKey";
inline constexpr const char* PFURLAssetDisableNetworkProbeRequestsKey = "PFURLAssetDisableNetworkProbeRequestsKey";
inline constexpr const char* PFURLAssetEnableReadAheadKey = "PFURLAssetEnableReadAheadKey";
inline constexpr const char* PFURLAssetCacheKey = "PFURLAssetCacheKey";
inline constexpr const char* PFURLAssetCacheMatchingKey = "PFURLAssetCacheMatchingKey";
inline constexpr const char* PFURLAssetDoNotPersistCacheKey = "PFURLAssetDoNotPersistCacheKey";
inline constexpr const char* PFURLAssetLowPriorityKey = "PFURLAssetLowPriorityKey";

// An asset read from a URL (file, http, https). Loading opens the media with the GStreamer
// discoverer on a worker thread, bounded in time, and digests its bytes when asked.
class PFURLAsset final : public PFAsset {
public:
    static pf::Ref<PFURLAsset> URLAssetWithURLOptions(const pf::URL& url, pf::Value options = pf::Value::dictionary());
    PFURLAsset(pf::URL url, pf::Value options);

    const pf::URL& URL() const { return _url; }
    const pf::Value& options() const { return _options; }
    // An HLS playlist or a network URL: the media arrives while it plays.
    bool isStreaming() const;
    // The header fields every request for this asset carries.
    pf::Value HTTPHeaderFields() const { return _options[PFURLAssetHTTPHeaderFieldsKey]; }
    // Asked for what the player cannot load itself (schemes nothing else serves).
    const pf::Ref<PFAssetResourceLoader>& resourceLoader() const { return _resourceLoader; }
    // What identifies this asset's data in an asset cache.
    std::string cacheKey() const;
    // Names this asset to a download session that fills its cache.
    pf::Value downloadToken() const;

    // A new context for one set of loads of this asset (an item's playback, a discovery).
    pf::Ref<pf::MediaLoadContext> makeLoadContext() const;

    // Waits until no asset's loading work runs on a worker (an asset dropped while it loads still
    // finishes reading), at most `timeout`; whether none runs. A test program ends with none, so that no
    // worker opens a connection while the process exits.
    static bool waitUntilNoLoadsRunForTesting(std::chrono::milliseconds timeout);

protected:
    void startLoadingKeys(const std::vector<std::string>& keys) override;

private:
    ~PFURLAsset() override;

    pf::URL _url;
    pf::Value _options;
    std::shared_ptr<std::atomic<bool>> _cancelled;
    pf::Ref<PFAssetResourceLoader> _resourceLoader;
};
