#pragma once

#include "ui/controllers/GXController.h"
#include "ui/core/foundation/GXSecureResource.h"
#include "ui/lists/GXGridView.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class GXCursorControl;
class GXHeaderControl;
class GXPanelControl;
class GXScrollControl;
class GXTextControl;
class GXWaitPromptControl;
class KRXBindingAdaptor;
class KRXPodcastEmptyControl;
class KRXStoreFavorite;
namespace pf {
class Animation;
class Error;
class Notification;
class Timer;
}  // namespace pf

// The user's saved items of one store item type as a grid of posters: the TV-show favourites (4),
// the movie wish list (3), My Podcasts (6, the podcast subscriptions) and the music store's
// favourites (any other type). It fetches once, orders the posters, counts new episodes on TV-show
// and podcast posters, lets the user move posters, explains moving a few times, shows a delayed
// "connecting" prompt while it fetches and an empty state when nothing is saved. Main thread.
class KRXFavoritesController final : public GXController,
                                     public GXSecureResource,
                                     public GXGridViewDataSource,
                                     public GXGridViewDelegate {
public:
    static constexpr double kSpinnerDelay = 1.5;
    static constexpr double kInstructionsFadeDelay = 6;
    static constexpr double kInstructionsFadeDuration = 0.25;
    static constexpr int64_t kInstructionsShownLimit = 3;
    static constexpr const char* kTimesShownKeyFormat = "KRXFavoritesTimesRearrangeCountShownForItemType-%d";

    // `error` is never written; it is there for the callers that treat a filled one as failure.
    static pf::Ref<KRXFavoritesController> initWithItemTypeError(int64_t itemType, pf::Ref<pf::Error>* error);
    explicit KRXFavoritesController(int64_t itemType);

    int64_t itemType() const { return _itemType; }
    bool hasInitiatedFirstFetch() const { return _hasInitiatedFirstFetch; }
    void setHasInitiatedFirstFetch(bool initiated) { _hasInitiatedFirstFetch = initiated; }
    const std::vector<pf::Ref<KRXStoreFavorite>>& favorites() const { return _favorites; }
    bool showsRedDots() const { return _itemType == 4 || _itemType == 6; }

    // What the screen shows now, for its tests and its parent.
    GXGridView* grid() const { return _grid.get(); }
    GXHeaderControl* header() const { return _header.get(); }
    GXTextControl* rearrangeInstructions() const { return _rearrangeInstructions.get(); }
    GXWaitPromptControl* spinner() const { return _spinner.get(); }
    KRXPodcastEmptyControl* podcastEmptyControl() const { return _podcastEmptyControl.get(); }
    // The new-episode count the screen keeps for a favourite; 0 when it keeps none.
    int64_t redDotCountForItemID(const std::string& itemID) const;

    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override;
    bool isNetworkDependent() override { return true; }

    // The grid's data source and delegate.
    std::optional<int32_t> numberOfItemsInGrid(GXGridView&) override { return int32_t(_favorites.size()); }
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView&) override { return _itemType == 3 ? 7 : 5; }
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView&, int32_t index) override;
    std::optional<std::string> gridItemIDAtIndex(GXGridView&, int32_t index) override;
    std::optional<int32_t> gridIndexForItemID(GXGridView&, const std::string& itemID) override;
    std::optional<float> gridHeightForItemAtIndex(GXGridView&, int32_t) override;
    std::optional<bool> gridCanMoveItemAtIndex(GXGridView&, int32_t) override { return true; }
    std::optional<int32_t> gridTargetIndexForMove(GXGridView&, int32_t from, int32_t proposed) override;
    std::optional<bool> gridMoveItemAtIndex(GXGridView&, int32_t from, int32_t to) override;
    bool gridViewDidEndEditing(GXGridView&) override;

    std::string accessibilityScreenContent() const;
    static const std::string& RearrangeInstructionsHiddenBinding();
    void bindRearrangeInstructionsHiddenBindingToObjectWithKeyPathOptions(pf::Object& object, const std::string& keyPath,
                                                                          const pf::Value& options);

    void wasPushed() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void layoutSubcontrols() override;

private:
    ~KRXFavoritesController() override;

    void _fetchFavorites();
    bool _setupAfterFetch();
    std::vector<pf::Ref<KRXStoreFavorite>> _orderedFavorites();
    void _reload();
    void _setNeedsReload();
    void _reloadPodcasts();
    void _refreshPodcastView();
    void _showGrid();
    void _showSpinner(bool show);
    void _presentEmptyScreen();
    void _updateRearrangeInstructions();
    void _fadeOutAnimationCompleted(pf::Animation& animation, bool finished);
    void _observePodcastManager();
    void _observeFavoritesManager();
    void _favoriteInserted(pf::Notification* notification);
    void _favoriteRemoved(pf::Notification* notification);
    void _storeFavoriteChanged(pf::Notification* notification);
    void _showDataChanged(pf::Notification* notification);
    void _podcastsAdded(pf::Notification* notification);
    void _podcastsRemoved(pf::Notification* notification);
    pf::Ref<GXControl> posterForFavorite(const KRXStoreFavorite& favorite) const;

    const int64_t _itemType;
    std::vector<pf::Ref<KRXStoreFavorite>> _favorites;
    pf::Ref<GXHeaderControl> _header;
    pf::Ref<GXScrollControl> _scroller;
    pf::Ref<GXPanelControl> _panel;
    pf::Ref<GXGridView> _grid;
    pf::Ref<GXCursorControl> _cursor;
    pf::Ref<GXTextControl> _rearrangeInstructions;
    bool _hasBeenActivated = false;
    // By item ID, not by record: a synchronised list replaces the records but keeps the counts.
    std::map<std::string, int64_t> _redDotMap;
    pf::Ref<pf::Timer> _spinnerTimer;
    pf::Ref<GXWaitPromptControl> _spinner;
    pf::Ref<KRXPodcastEmptyControl> _podcastEmptyControl;
    bool _showsSpinner = false;
    bool _isLoadingPodcastSubscriptions = false;
    bool _favoriteOrderChanged = false;
    bool _needsReload = false;
    bool _hasInitiatedFirstFetch = false;
    bool _observingFavorites = false;
    pf::Ref<KRXBindingAdaptor> _bindingAdaptor;
    std::vector<pf::Ref<pf::Object>> _observers;
};
