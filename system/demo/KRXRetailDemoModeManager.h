#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "system/demo/KRXRetailMovieDownload.h"

#include <optional>
#include <string>
#include <vector>

class KRXBindingAdaptor;
class KRXURLDocument;
namespace pf {
class Notification;
class Timer;
}

// What a shop's demonstration box does beside drawing: it fetches the attract-loop movie the
// store-demo saver plays, puts the box back into the demo's state each time a saver starts, and
// stops the Duzuraz channel's playback after a time limit. Made only in store demo mode, at
// start-up; lives until exit. Main thread, except where a function says otherwise.
class KRXRetailDemoModeManager final : public pf::Object, public KRXRetailMovieDownloadDelegate {
public:
    static constexpr const char* StoreFrontLocaleBinding = "StoreFrontLocaleBinding";
    static constexpr double kRetryDelay = 120;
    static constexpr double kDefaultPlaybackLimit = 120;
    static constexpr size_t kFavoritesPerKind = 9;

    // Makes the manager when the box is in store demo mode; otherwise nothing.
    static void checkAndStart();
    // Made at the first call.
    static pf::Ref<KRXRetailDemoModeManager> sharedInstance();
    // The manager when one was made, else null.
    static pf::Ref<KRXRetailDemoModeManager> singleton();
    static void setSingleton(pf::Ref<KRXRetailDemoModeManager> manager);

    // "<caches>/Retail", where the movie is kept; leaving demo mode deletes it.
    static std::string retailDemoCacheDir();
    static std::string retailDemoMoviePath();
    // The movie is in place: demo mode, and nothing left to download.
    static bool retailDemoMovieDownloadComplete();

    KRXRetailDemoModeManager();

    // Back to the demo's state: the main menu, the demo's settings, no typing history, the demo's
    // photo-sharing accounts and saved searches, favourites from the store's charts.
    void performRetailReset();
    void updateRetailFavorites();

    // The binding of StoreFrontLocaleBinding to the store front's locale.
    void bindStoreFrontLocaleBindingToObjectWithKeyPathOptions(pf::Object& object, const std::string& keyPath,
                                                               const pf::Value& options);

    void downloadDidFinish(KRXRetailMovieDownload& download) override;
    void downloadDidFailWithError(KRXRetailMovieDownload& download, const pf::Ref<pf::Error>& error) override;

    // State, for the screens and tests that look at it.
    bool hasStartedPlaying() const { return _hasStartedPlaying; }
    const pf::Ref<pf::Timer>& retailPlaybackLimitTimer() const { return _retailPlaybackLimitTimer; }
    const pf::Ref<KRXRetailMovieDownload>& retailMovieDownload() const { return _retailMovieDownload; }
    bool retryOccurred() const { return _retryOccurred; }
    bool isBoundToStoreFrontLocale() const { return _boundToStoreFrontLocale; }
    // A chart chain is still loading pages.
    bool isUpdatingRetailFavorites() const { return _chartPagesLoading > 0; }

    // Any thread; the work moves to the main thread.
    void _nowPlayingStateChanged(pf::Notification* notification);
    void _retailPlaybackLimitTimerFired(pf::Timer* timer);
    void _downloadRetailDemoMovie();
    pf::URL _retailDemoMovieURL() const;
    void _updatePodcastFavorites();
    void _updateTVShowFavorites();
    void _fetchNextPodcastFav();
    void _fetchNextTVShowFav();

private:
    ~KRXRetailDemoModeManager() override;

    void _resetRetailSettings();
    void _updateBoundStoreFrontLocale();
    void _retryMovieDownloadLater();
    void _handlePlayerState();
    void _startPlaybackLimitTimer();
    void _stopPlaybackLimitTimer();

    // A chart chain: the chart's page, then each candidate's page in turn.
    void _loadChart(const char* mediaTypeName, const char* chartName, void (KRXRetailDemoModeManager::*ready)(KRXURLDocument&));
    void _loadDocument(const std::string& url, void (KRXRetailDemoModeManager::*ready)(KRXURLDocument&));
    void _topPodcastsReady(KRXURLDocument& document);
    void _podcastReady(KRXURLDocument& document);
    void _topTVShowsReady(KRXURLDocument& document);
    void _tvShowReady(KRXURLDocument& document);
    void _markLatestEpisodesOfTVShowFavorites();

    pf::Ref<pf::Timer> _retailPlaybackLimitTimer;
    bool _hasStartedPlaying = false;
    pf::Ref<KRXRetailMovieDownload> _retailMovieDownload;
    std::optional<std::vector<pf::Value>> _topPodcastsFavCandidates;
    std::optional<std::vector<pf::Value>> _topShowsFavCandidates;
    bool _retryOccurred = false;
    pf::Ref<pf::Timer> _retryTimer;
    pf::Ref<KRXBindingAdaptor> _bindingAdaptor;
    bool _boundToStoreFrontLocale = false;
    int _chartPagesLoading = 0;
    size_t _podcastFavoritesAdded = 0;
};
