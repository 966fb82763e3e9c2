#pragma once

#include "ui/lists/GXBaseMediaProvider.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class GXMovieTrailer;
class GXMovieTrailerCollection;
class GXResolution;
namespace pf {
class Notification;
class URL;
}

inline constexpr const char* GXMovieTrailersLoadedNotification = "GXMovieTrailersLoaded";

// The movie-trailer source: reads one trailer feed per video resolution (the feeds the store bag
// names, else those the shipped "Trailers" property list names under "143441") on a worker thread and groups each movie's
// trailers into one collection. Statuses: 440 without internet, 441 available, 442 loading, 443
// loaded, 446 (for a moment) when a load fails.
class GXMovieTrailersProvider final : public GXNetworkMediaProvider {
public:
    static constexpr int32_t kLastErrorNoData = 8;
    static constexpr int32_t kLastErrorUnreadable = 1;

    static bool trailersAvailable() { return true; }
    // The process-wide configuration, read once from the program's resources.
    static pf::Value configuration();
    static void _setConfigurationForTesting(std::optional<pf::Value> configuration);
    // The feeds a load reads, by resolution: those the store bag names under
    // "movie-trailer-feeds", else the configuration's. Blocks while the bag loads: not on the
    // main thread.
    static pf::Value feeds();

    GXMovieTrailersProvider();

    pf::Value providerID() const override { return pf::Value("com.zelto.dorvane.movie_trailers"); }
    pf::Value mediaTypes() const override;
    // The collections, for "GXMovieTrailerCollection".
    pf::Value mediaForEntityName(const std::string& entityName) override;
    int32_t load() override;
    int32_t unload() override;
    // 502 after a feed without data, 700 after any other failed load, 505 without internet.
    int32_t errorCodeForProvider() const override;
    int32_t lastError() const { return _lastError; }

    // A movie's trailer, grouped with its other resolutions; refused unless loading.
    [[nodiscard]] bool _addMediaAsset(const pf::Ref<GXMovieTrailer>& trailer);
    std::recursive_mutex& providerLock() const { return _providerLock; }
    // One feed, read on the calling thread.
    void _loadTrailersWithResolutionForURL(const pf::Ref<GXResolution>& resolution, const pf::URL& url);
    void _loadTrailers();

private:
    ~GXMovieTrailersProvider() override;
    void _networkStatusChanged(pf::Notification* notification);
    void _postLoadedNotification(pf::Notification* notification);

    mutable std::recursive_mutex _providerLock;
    std::vector<pf::Ref<GXMovieTrailerCollection>> _mediaCollections;
    // The same collections by movie id (a collection's id is its first trailer's, so it never
    // changes): grouping a feed's movies stays linear.
    std::map<std::string, pf::Ref<GXMovieTrailerCollection>> _collectionsByMovieID;
    std::atomic<int32_t> _lastError{0};
};
