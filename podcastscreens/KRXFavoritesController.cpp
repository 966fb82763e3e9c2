/*
 * Loads the saved items of one type into `_favorites`, and the grid callbacks further down read
 * that list by index. Type 6 gets its items from `KRXPodcastManager`; the other types update
 * `KRXFavoritesManager` from the key-value store and then read their order from it. Later
 * notifications either edit the list directly or mark it stale, and a stale list is read again at
 * once if the screen is active, otherwise in `controlWasActivated`. Views are rebuilt by
 * `_showGrid` or swapped for an empty state, so a view member may be null and is tested before
 * use. Callbacks that may arrive late hold a weak reference and do nothing once the controller is
 * gone.
 */
#include "podcastscreens/KRXFavoritesController.h"

#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/services/KRXImage.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXNormalization.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "podcastscreens/KRXFavoritesSelectionHandler.h"
#include "podcastscreens/KRXPodcastEmptyControl.h"
#include "podcastscreens/KRXStoreArtwork.h"
#include "podcasts/subscriptions/KRXPodcastFavorite.h"
#include "podcasts/subscriptions/KRXPodcastManager.h"
#include "settings/store/KRXSettingsFacade.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "store/catalog/KRXStoreFavoriteRefreshTask.h"
#include "store/catalog/KRXStoreFavoritesCatalog.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/controls/GXInvocationAnimationDelegate.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>
#include <cmath>

namespace {

// Type 4 has no case of its own: it shares the default title with the remaining types.
const char* titleKeyForItemType(int64_t type) {
    switch (type) {
    case 3: return "WishList";
    case 6: return "MyPodcasts";
    default: return "Favorites";
    }
}

const char* rearrangeKeyForItemType(int64_t type) {
    switch (type) {
    case 3: return "WishListRearrangeInstructions";
    case 6: return "FavoritePodcastsRearrangeInstructions";
    default: return "FavoriteRearrangeInstructions";
    }
}

// The framework error of an empty non-podcast screen.
int32_t emptyErrorForItemType(int64_t type) { return type == 3 ? 322 : 320; }

// Entries that are not `KRXStoreFavorite` objects are dropped, so the result can be shorter than
// the array.
std::vector<pf::Ref<KRXStoreFavorite>> storeFavoritesOf(const pf::Value& array) {
    std::vector<pf::Ref<KRXStoreFavorite>> favorites;
    for (const auto& entry : array.arrayValue())
        if (auto favorite = entry.objectValueAs<KRXStoreFavorite>()) favorites.push_back(favorite);
    return favorites;
}

}  // namespace

pf::Ref<KRXFavoritesController> KRXFavoritesController::initWithItemTypeError(int64_t itemType, pf::Ref<pf::Error>*) {
    return pf::make<KRXFavoritesController>(itemType);
}

KRXFavoritesController::KRXFavoritesController(int64_t itemType) : _itemType(itemType) {
    setAcceptsFocus(true);
    setBackgroundColor(pf::Ref<PFColor>(GXColorPageBackground()));
    // Podcast changes are observed from construction on. The other types start observing only
    // after a first fetch that found something, in `_setupAfterFetch`.
    if (_itemType == 6) _observePodcastManager();
}

KRXFavoritesController::~KRXFavoritesController() {
    if (_spinnerTimer) _spinnerTimer->invalidate();
    if (_bindingAdaptor) _bindingAdaptor->releaseBindingAdaptor();
    auto center = pf::NotificationCenter::defaultCenter();
    // The blocks hold no strong reference to this object, so their registrations do not keep it
    // alive; they end here, token by token.
    for (const auto& token : _observers) center->removeObserver(token.get());
}

// Uses `find` rather than `operator[]`, because a lookup must not add an entry:
// `_orderedFavorites` compares the size of the map with that of the list to decide whether the
// counts are current.
int64_t KRXFavoritesController::redDotCountForItemID(const std::string& itemID) const {
    auto found = _redDotMap.find(itemID);
    return found == _redDotMap.end() ? 0 : found->second;
}

pf::IRef<GXAuthenticatorInterface> KRXFavoritesController::secureResourceAuthenticator() {
    if (_itemType != 6) return {};
    auto manager = GXAuthenticationManager::managerForAccountType(GXAccountType::lumora().get());
    return manager ? manager->authenticatorWithAccount(nullptr) : pf::IRef<GXAuthenticatorInterface>();
}

// Notifications.

void KRXFavoritesController::_observePodcastManager() {
    auto manager = KRXPodcastManager::singleton();
    auto center = pf::NotificationCenter::defaultCenter();
    pf::Weak<KRXFavoritesController> weak(this);
    // The helper captures locals by reference and is used only within this method, while the block
    // it registers copies `weak` and `handler` and so can outlive the call.
    auto observe = [&](const char* name, void (KRXFavoritesController::*handler)(pf::Notification*)) {
        _observers.push_back(center->addObserverForNameObjectQueueUsingBlock(
            name, manager.get(), nullptr, [weak, handler](pf::Notification* notification) {
                if (auto strong = weak.strongRef()) (strong.get()->*handler)(notification);
            }));
    };
    observe(KRXPodcastItemAddedNotification, &KRXFavoritesController::_podcastsAdded);
    observe(KRXPodcastItemRemovedNotification, &KRXFavoritesController::_podcastsRemoved);
    // This notification marks the whole list for a new fetch, whereas the two above carry the
    // changed records and edit `_favorites` in place.
    _observers.push_back(center->addObserverForNameObjectQueueUsingBlock(
        KRXPodcastSubscriptionsUpdatedNotification, manager.get(), nullptr, [weak](pf::Notification*) {
            if (auto strong = weak.strongRef()) strong->_setNeedsReload();
        }));
}

void KRXFavoritesController::_observeFavoritesManager() {
    // `_setupAfterFetch` can run again if `setHasInitiatedFirstFetch(false)` allows another fetch.
    // Without this flag a second set of observers would handle each notification twice.
    if (_observingFavorites) return;
    _observingFavorites = true;
    auto manager = KRXFavoritesManager::sharedInstance();
    auto center = pf::NotificationCenter::defaultCenter();
    pf::Weak<KRXFavoritesController> weak(this);
    auto observe = [&](const char* name, const pf::Object* sender, void (KRXFavoritesController::*handler)(pf::Notification*)) {
        _observers.push_back(center->addObserverForNameObjectQueueUsingBlock(
            name, sender, nullptr, [weak, handler](pf::Notification* notification) {
                if (auto strong = weak.strongRef()) (strong.get()->*handler)(notification);
            }));
    };
    observe(KRXFavoriteItemInsertedNotification, manager.get(), &KRXFavoritesController::_favoriteInserted);
    observe(KRXFavoriteItemRemovedNotification, manager.get(), &KRXFavoritesController::_favoriteRemoved);
    // No sender is given for this one and the next, as the changed record is itself the
    // notification's object. `_storeFavoriteChanged` does the filtering against the current list.
    observe(KRXStoreFavoriteItemsChangedNotification, nullptr, &KRXFavoritesController::_storeFavoriteChanged);
    observe(KRXMusicStoreShowDataChanged, nullptr, &KRXFavoritesController::_showDataChanged);
}

void KRXFavoritesController::_favoriteInserted(pf::Notification* notification) {
    auto favorite = notification->userInfo()[KRXFavoriteNotificationFavoriteKey].objectValueAs<KRXStoreFavorite>();
    if (favorite && showsRedDots()) {
        // The count goes in before the reload, so that map and list grow together. With 5 counts
        // and a sixth favourite, both reach 6 and `_orderedFavorites` keeps the counts instead of
        // rebuilding them.
        _redDotMap[favorite->itemID()] = KRXStoreFavoritesCatalog::redDotCountForStoreFavorite(*favorite);
        favorite->refreshStoreData(nullptr);
    }
    _setNeedsReload();
}

// Dropping the count along with the favourite keeps the map the same size as the list that the
// reload will read. For types without counts the map is empty and the erase does nothing.
void KRXFavoritesController::_favoriteRemoved(pf::Notification* notification) {
    if (auto favorite = notification->userInfo()[KRXFavoriteNotificationFavoriteKey].objectValueAs<KRXStoreFavorite>())
        _redDotMap.erase(favorite->itemID());
    _setNeedsReload();
}

void KRXFavoritesController::_storeFavoriteChanged(pf::Notification* notification) {
    auto* changed = dynamic_cast<KRXStoreFavorite*>(notification->object());
    if (!changed) return;
    // Records are compared by address, so a change to a record that is not the very object in the
    // list is ignored.
    auto found = std::find_if(_favorites.begin(), _favorites.end(), [&](const auto& f) { return f.get() == changed; });
    if (found == _favorites.end()) return;
    if (showsRedDots()) _redDotMap[changed->itemID()] = KRXStoreFavoritesCatalog::redDotCountForStoreFavorite(*changed);
    _setNeedsReload();
}

void KRXFavoritesController::_showDataChanged(pf::Notification*) {
    // An empty map no longer matches the size of a non-empty list, which makes the next
    // `_orderedFavorites` compute every count again.
    _redDotMap.clear();
    _setNeedsReload();
}

void KRXFavoritesController::_podcastsAdded(pf::Notification* notification) {
    // Each record goes to the front in turn, so a batch ends up reversed: adding A then B to [C]
    // gives [B, A, C].
    for (const auto& favorite : storeFavoritesOf(notification->userInfo()[KRXPodcastSubscriptionsChangedKey]))
        _favorites.insert(_favorites.begin(), favorite);
    _refreshPodcastView();
}

void KRXFavoritesController::_podcastsRemoved(pf::Notification* notification) {
    // The notification may carry a different object for the same subscription, so equality counts
    // as well as identity.
    for (const auto& removed : storeFavoritesOf(notification->userInfo()[KRXPodcastSubscriptionsChangedKey]))
        std::erase_if(_favorites, [&](const auto& f) { return f.get() == removed.get() || f->isEqual(*removed); });
    _refreshPodcastView();
}

// Fetching and reloading.

void KRXFavoritesController::wasPushed() {
    GXController::wasPushed();
    // The flag makes later pushes skip the fetch, and it is set before fetching starts. A caller
    // that sets it beforehand through `setHasInitiatedFirstFetch` suppresses the fetch altogether.
    if (_hasInitiatedFirstFetch) return;
    _hasInitiatedFirstFetch = true;
    _fetchFavorites();
}

void KRXFavoritesController::_fetchFavorites() {
    if (_itemType == 6) {
        _reloadPodcasts();
        return;
    }
    auto manager = KRXFavoritesManager::sharedInstance();
    // This only arms a timer, so a `done` that runs within the delay cancels it and no prompt is
    // seen.
    _showSpinner(true);
    pf::Weak<KRXFavoritesController> weak(this);
    // Runs when the store update completes, or immediately when there is no manager; in that case
    // the list stays empty and the empty screen follows.
    auto done = [weak] {
        auto strong = weak.strongRef();
        if (!strong) return;
        // On false the spinner has already been stopped and the empty screen presented, so no grid
        // may be built over it. The strong reference keeps this object alive even if the stack has
        // just let go of it.
        if (!strong->_setupAfterFetch()) return;
        strong->_showSpinner(false);
        strong->_showGrid();
    };
    if (manager)
        manager->updateFromKeyValueStore(done);
    else
        done();
}

// Returns whether there is anything to show. Observers are registered only for a non-empty list,
// since an empty one hands the screen over to the alert.
bool KRXFavoritesController::_setupAfterFetch() {
    _reload();
    if (_favorites.empty()) {
        _showSpinner(false);
        _presentEmptyScreen();
        return false;
    }
    _observeFavoritesManager();
    return true;
}

std::vector<pf::Ref<KRXStoreFavorite>> KRXFavoritesController::_orderedFavorites() {
    auto manager = KRXFavoritesManager::sharedInstance();
    std::vector<pf::Ref<KRXStoreFavorite>> ordered = manager ? manager->orderedFavoritesForType(_itemType)
                                                             : std::vector<pf::Ref<KRXStoreFavorite>>();
    // `_reload` sends type 6 elsewhere, so in practice only type 4 gets past this line. Podcast
    // counts come from the records themselves in `posterForFavorite`.
    if (!showsRedDots()) return ordered;
    // A difference in size is the sign that the counts are out of date. The insert, remove and
    // change handlers maintain single entries, so a full rebuild is needed only when the two have
    // drifted apart or the map was cleared.
    if (_redDotMap.size() != ordered.size()) {
        _redDotMap.clear();
        for (const auto& favorite : ordered)
            _redDotMap[favorite->itemID()] = KRXStoreFavoritesCatalog::redDotCountForStoreFavorite(*favorite);
    }
    // In mode 0 favourites with new episodes come first, and the partition is stable so that each
    // group keeps the manager's order. With counts A 0, B 2, C 0, D 1 the result is B, D, A, C.
    if (KRXSettingsFacade::sharedInstance()->favoritesSortMode() == 0)
        std::stable_partition(ordered.begin(), ordered.end(),
                              [this](const auto& favorite) { return redDotCountForItemID(favorite->itemID()) > 0; });
    return ordered;
}

void KRXFavoritesController::_reload() {
    _needsReload = false;
    if (_itemType == 6) {
        _reloadPodcasts();
        return;
    }
    _favorites = _orderedFavorites();
    if (_grid) _grid->reload();
}

// While the screen is inactive only the flag is set, so a run of changes costs a single reload at
// the next activation.
void KRXFavoritesController::_setNeedsReload() {
    _needsReload = true;
    if (active()) _reload();
}

void KRXFavoritesController::_reloadPodcasts() {
    // Only one fetch runs at a time; a request made during a fetch is dropped, and the running
    // fetch fills the list.
    if (_isLoadingPodcastSubscriptions) return;
    auto manager = KRXPodcastManager::singleton();
    _showSpinner(true);
    // Must be set before the fetch starts. `done` clears it and can run synchronously, as it does
    // without a manager; setting it afterwards would leave it true and block all later reloads.
    _isLoadingPodcastSubscriptions = true;
    pf::Weak<KRXFavoritesController> weak(this);
    auto done = [weak](std::vector<pf::Ref<KRXPodcastFavorite>> subscriptions) {
        auto strong = weak.strongRef();
        if (!strong) return;
        strong->_isLoadingPodcastSubscriptions = false;
        // The fetched list replaces the old one entirely, including records that `_podcastsAdded`
        // put in meanwhile.
        strong->_favorites.assign(subscriptions.begin(), subscriptions.end());
        strong->_showSpinner(false);
        strong->_refreshPodcastView();
    };
    if (manager)
        manager->fetchSubscriptions(done);
    else
        done({});
}

// Adding or removing a podcast can move the screen between its empty state and its grid, so the
// view is rebuilt here rather than just calling `reload` on the grid.
void KRXFavoritesController::_refreshPodcastView() {
    if (_favorites.empty())
        _presentEmptyScreen();
    else
        _showGrid();
}

void KRXFavoritesController::_showSpinner(bool show) {
    // Either call cancels a pending timer first, so showing twice restarts the delay and hiding
    // before it has passed means the prompt is never created.
    if (_spinnerTimer) {
        _spinnerTimer->invalidate();
        _spinnerTimer = nullptr;
    }
    _showsSpinner = show;
    if (!show) {
        if (_spinner) _spinner->removeFromSuperview();
        _spinner = nullptr;
        return;
    }
    pf::Weak<KRXFavoritesController> weak(this);
    _spinnerTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kSpinnerDelay, false, [weak](pf::Timer*) {
        auto strong = weak.strongRef();
        if (!strong) return;
        // The one-shot timer has fired, so it is released here and a later `_showSpinner` has
        // nothing left to invalidate.
        strong->_spinnerTimer = nullptr;
        if (!strong->_showsSpinner) return;
        strong->_spinner = pf::make<GXWaitPromptControl>();
        strong->_spinner->setPromptText(localizedStoreString("LumoraMusicStoreConnecting"));
        // The prompt is set as the screen's only control. `_showGrid` later creates the header and
        // scroller anew, so nothing has to be put back when the prompt goes.
        strong->setControls({strong->_spinner});
        strong->setNeedsLayout();
    });
}

void KRXFavoritesController::_presentEmptyScreen() {
    // The podcast screen stays on the stack and shows its empty state in place, because a later
    // subscription can bring the grid back. The other types give up their place to an error alert,
    // with error 322 for type 3 and 320 otherwise.
    if (_itemType == 6) {
        _podcastEmptyControl = pf::make<KRXPodcastEmptyControl>();
        _podcastEmptyControl->setHeaderText(localizedStoreString("MyPodcasts"));
        _podcastEmptyControl->setFooterText(localizedStoreString("PodcastsSubscriptionsEmptySuggestion"));
        setControls({_podcastEmptyControl});
        // Layout and activation take a non-null member to mean that the view is on screen, so the
        // references go together with the views.
        _header = nullptr;
        _scroller = nullptr;
        _grid = nullptr;
        _rearrangeInstructions = nullptr;
        setNeedsLayout();
        return;
    }
    GXControllerStack* stack = this->stack();
    if (!stack) return;
    pf::Ref<GXController> alert = GXAlertController::alertForError(*errorWithGXError(emptyErrorForItemType(_itemType)));
    // In its own place, whether it is on top or covered.
    stack->replaceController(pf::Ref<GXController>(this), alert);
}

// The grid.

void KRXFavoritesController::_showGrid() {
    // Each call builds the views from scratch. The previous empty control, header, scroller and
    // instructions are removed first, or repeated calls would pile up copies.
    if (_podcastEmptyControl) {
        _podcastEmptyControl->removeFromSuperview();
        _podcastEmptyControl = nullptr;
    }
    if (_header) _header->removeFromSuperview();
    _header = pf::make<GXHeaderControl>();
    _header->setTitle(GXLocalizedString(titleKeyForItemType(_itemType)));
    addSubview(_header);

    _cursor = pf::make<GXCursorControl>();
    auto grid = pf::make<GXGridView>();
    grid->setIdentifier(pf::format("Favorites-%d", int(_itemType)));
    grid->setDelegate(pf::IWeak<GXGridViewDelegate>(this));
    grid->setDataSource(pf::IWeak<GXGridViewDataSource>(this));
    grid->setHorizontalGap(float(KRXNormFromWidth(37, 1)));
    grid->setVerticalGap(float(KRXNormFromHeight(35, 2)));
    grid->setLeftMargin(0.058f);
    grid->setRightMargin(0.058f);
    grid->setAcceptsFocus(true);
    grid->setNavigationBehavior(1);
    grid->setCursor(_cursor);
    _grid = grid;

    _panel = pf::make<GXPanelControl>();
    _panel->setPanelMode(GXPanelModeVerticalFlow);
    _panel->setAcceptsFocus(true);
    _panel->setControls({GXSpacerControl::spacerWithPixels(18), _grid, GXSpacerControl::spacerWithPixels(44)});

    // The scroller moves this wrapper, which holds the panel and the cursor together.
    // `layoutSubcontrols` gives it the full fitted height of the panel, which may exceed the
    // visible area.
    auto content = pf::make<GXControl>();
    content->setAcceptsFocus(true);
    content->setControls({_panel, _cursor});
    if (_scroller) _scroller->removeFromSuperview();
    _scroller = pf::make<GXScrollControl>();
    _scroller->setAcceptsFocus(true);
    _scroller->setContent(content);
    addSubview(_scroller);

    if (_rearrangeInstructions) _rearrangeInstructions->removeFromSuperview();
    _rearrangeInstructions = nullptr;
    auto preferences = sharedDorvanePreferences();
    const std::string key = pf::format(kTimesShownKeyFormat, int(_itemType));
    // The count is kept per item type and goes up each time a grid is built, not once per visit.
    // Stored values 0, 1 and 2 show the text and become 1, 2 and 3; from 3 on it is no longer
    // created.
    const int64_t shown = preferences->integerForKeyDefaultValue(key, 0);
    if (shown < kInstructionsShownLimit) {
        preferences->setIntegerForKey(shown + 1, key);
        (void)preferences->synchronize();  // a lost count shows the explanation once more, no worse
        _rearrangeInstructions = pf::make<GXTextControl>();
        _rearrangeInstructions->setTextWithAttributes(GXLocalizedString(rearrangeKeyForItemType(_itemType)),
                                                      GXTextAttributesForFontStyle(20, 0, nullptr, 2, 1));
        // The binding answers "hidden" while the source property is "focused", so the value is
        // negated: with focus the text shows, without it the text is hidden.
        pf::Value options = pf::Value::dictionary({{KRXBindingOptionValueTransformerName, PFNegateBooleanTransformerName}});
        bindRearrangeInstructionsHiddenBindingToObjectWithKeyPathOptions(*this, "focused", options);
        addSubview(_rearrangeInstructions);
        // The adaptor tells only of changes: the present state is taken at once.
        _updateRearrangeInstructions();
    }
    setNeedsLayout();
}

const std::string& KRXFavoritesController::RearrangeInstructionsHiddenBinding() {
    static const std::string name = "RearrangeInstructionsHiddenBinding";
    return name;
}

void KRXFavoritesController::bindRearrangeInstructionsHiddenBindingToObjectWithKeyPathOptions(pf::Object& object,
                                                                                          const std::string& keyPath,
                                                                                          const pf::Value& options) {
    // The adaptor is created on first use and then kept for later bindings. It belongs to this
    // controller, so a strong reference in the block below would form a cycle and neither would be
    // freed.
    if (!_bindingAdaptor) _bindingAdaptor = KRXBindingAdaptor::bindingAdaptorForObject(*this);
    pf::Weak<KRXFavoritesController> weak(this);
    _bindingAdaptor->establishBinding(RearrangeInstructionsHiddenBinding(), object, keyPath, options, [weak] {
        if (auto strong = weak.strongRef()) strong->_updateRearrangeInstructions();
    });
}

void KRXFavoritesController::_updateRearrangeInstructions() {
    if (!_rearrangeInstructions || !_bindingAdaptor) return;
    const bool hidden = _bindingAdaptor->valueForBinding(RearrangeInstructionsHiddenBinding()).boolValue();
    // Losing focus discards the fade, so the next focus starts the full wait again. While the text
    // stays visible, an existing fade is left to run and is not restarted by further updates.
    if (hidden) {
        _rearrangeInstructions->removeAllAnimations();
    } else if (!_rearrangeInstructions->animationForKey("fadeOutAnimation")) {
        auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
        fade->setFromValue(pf::Value(1.0));
        fade->setToValue(pf::Value(0.0));
        fade->setTimingFunction(pf::TimingFunction::easeOut());
        fade->setDuration(kInstructionsFadeDuration);
        // The text stays fully visible for 6 seconds, then fades over 0.25, so it is gone about
        // 6.25 seconds after this point.
        fade->setBeginTime(pf::graphicsNow() + kInstructionsFadeDelay);
        // The animation does not change the control's own opacity. Holding the final value and
        // keeping the animation attached stops the text from flashing back before
        // `_fadeOutAnimationCompleted` removes it.
        fade->setFillMode(pf::FillMode::Forwards);
        fade->setRemovedOnCompletion(false);
        // The start callback is null, cast to pick its type; only the end of the fade matters.
        fade->setDelegate(pf::IRef<pf::AnimationDelegate>(GXInvocationAnimationDelegate::delegateWithTargetStartSelectorEndSelector(
            this, static_cast<void (KRXFavoritesController::*)(pf::Animation&)>(nullptr),
            &KRXFavoritesController::_fadeOutAnimationCompleted)));
        _rearrangeInstructions->addAnimationForKey(fade, "fadeOutAnimation");
    }
    _rearrangeInstructions->setHidden(hidden);
}

void KRXFavoritesController::_fadeOutAnimationCompleted(pf::Animation&, bool finished) {
    // A fade that was cut short, as when focus leaves, must keep the text for the next time. Only
    // a completed one removes it for good from this grid.
    if (!finished || !_rearrangeInstructions) return;
    _rearrangeInstructions->removeFromSuperview();
    _rearrangeInstructions = nullptr;
}

std::string KRXFavoritesController::accessibilityScreenContent() const {
    // The label is returned as long as the instructions exist, even while they are hidden for lack
    // of focus.
    return _rearrangeInstructions ? _rearrangeInstructions->accessibilityLabel() : std::string();
}

pf::Ref<GXControl> KRXFavoritesController::posterForFavorite(const KRXStoreFavorite& favorite) const {
    auto poster = GXPosterControl::posterButtonWithImageProxyTitle(nullptr, nullptr);
    poster->setTitleBreakMode(1);
    const std::string& title = favorite.title();
    poster->setNonAttributedTitle(&title);
    auto theme = GXThemeInfo::sharedTheme();
    const int32_t type = favorite.itemType();
    // Types 3 and 25 share one placeholder and a narrower title; the rest allow a wider title,
    // offset it and reflect more.
    if (type == 3 || type == 25) {
        poster->setDefaultImage(theme->storeRentalPlaceholderImage());
        poster->setTitleWidthScale(1.0);
        poster->setReflectionAmount(0.14);
    } else {
        poster->setDefaultImage(type == 6 ? theme->podcastPlaceholderImage() : theme->tvShowPlaceholderImage());
        poster->setTitleWidthScale(1.2);
        poster->setTitleVerticalOffset(0.06);
        poster->setReflectionAmount(0.2);
        if (type == 6) poster->setAlwaysShowTitles(true);
    }
    poster->setReflectionGradientFactor(0);
    poster->setImageEdgeAntialiasingEnabled(true);
    // Without an artwork URL, or when no proxy can be made from it, the placeholder set above
    // remains.
    if (auto url = favorite.thumbnailArtworkURLString())
        if (auto proxy = KRXStoreArtworkProxy(*url)) poster->setImageProxy(pf::IRef<GXImageProxy>(proxy));
    // A podcast record carries its own count. Other records look theirs up in `_redDotMap`, which
    // yields 0 for types that keep no counts.
    if (auto* podcast = dynamic_cast<const KRXPodcastFavorite*>(&favorite))
        poster->setNumberBadgeValue(podcast->redDotCount());
    else
        poster->setNumberBadgeValue(redDotCountForItemID(favorite.itemID()));
    // The selection handler is one shared instance, so the record travels with its poster. The
    // cast is needed because the value holds a non-const reference; nothing is modified here.
    poster->setObject(pf::Value(pf::Ref<pf::Object>(const_cast<KRXStoreFavorite*>(&favorite))));
    poster->setSelectionHandler(pf::IRef<GXSelectionHandler>(KRXFavoritesSelectionHandler::sharedInstance()));
    return poster;
}

std::optional<pf::Ref<GXControl>> KRXFavoritesController::gridItemAtIndex(GXGridView&, int32_t index) {
    // A bad index gives an optional that holds a null control, not an empty optional as in
    // `gridItemIDAtIndex`.
    if (index < 0 || size_t(index) >= _favorites.size()) return pf::Ref<GXControl>();
    pf::Ref<GXControl> poster = posterForFavorite(*_favorites[size_t(index)]);
    // The second poster shows at once rather than waiting for its turn to load.
    if (index == 1)
        if (auto* cell = dynamic_cast<GXContainerViewCell*>(poster.get())) {
            cell->cancelContainerViewLoad();
            cell->setReadyToDisplay();
            cell->setIgnoreLoadAndDisplayOnDemand();
            cell->loadWithCompletionBlock(nullptr);
        }
    return poster;
}

std::optional<std::string> KRXFavoritesController::gridItemIDAtIndex(GXGridView&, int32_t index) {
    if (index < 0 || size_t(index) >= _favorites.size()) return std::nullopt;
    return _favorites[size_t(index)]->itemID();
}

// Returns the first match, and `GXNotFound` rather than an empty optional when the item is not in
// the list.
std::optional<int32_t> KRXFavoritesController::gridIndexForItemID(GXGridView&, const std::string& itemID) {
    for (size_t i = 0; i < _favorites.size(); ++i)
        if (_favorites[i]->itemID() == itemID) return int32_t(i);
    return GXNotFound;
}

std::optional<float> KRXFavoritesController::gridHeightForItemAtIndex(GXGridView&, int32_t) {
    return GXScaleHeightToScreen(254);
}

std::optional<int32_t> KRXFavoritesController::gridTargetIndexForMove(GXGridView&, int32_t from, int32_t proposed) {
    // A negative proposal leaves the poster where it is, and one past the end is held to the last
    // place: with 8 posters, 11 becomes 7.
    if (proposed < 0) return from;
    const int32_t last = std::max<int32_t>(0, int32_t(_favorites.size()) - 1);
    return std::min(proposed, last);
}

std::optional<bool> KRXFavoritesController::gridMoveItemAtIndex(GXGridView&, int32_t from, int32_t to) {
    const int32_t count = int32_t(_favorites.size());
    if (from < 0 || from >= count || to < 0 || to >= count) return false;
    if (showsRedDots()) {
        auto settings = KRXSettingsFacade::sharedInstance();
        // Under mode 0 the next `_orderedFavorites` would pull favourites with new episodes back
        // to the front and undo the move, so the first move switches to mode 2.
        if (settings->favoritesSortMode() != 2) settings->setFavoritesSortMode(2);
    }
    pf::Ref<KRXStoreFavorite> moved = _favorites[size_t(from)];
    // `to` is the place in the finished list: moving 0 to 2 in [A, B, C, D] gives [B, C, A, D].
    // Since `to` is below the old count, it is at most the end of the shortened list and the
    // insert stays in range. The copy in `moved` keeps the record alive in between.
    _favorites.erase(_favorites.begin() + from);
    _favorites.insert(_favorites.begin() + to, moved);
    // 0 means "not placed yet" to the manager, so places count from 1.
    for (size_t i = 0; i < _favorites.size(); ++i) _favorites[i]->setUserOrder(uint32_t(i + 1));
    // Nothing is saved yet; `controlWasDeactivated` asks for one save however many moves were
    // made.
    _favoriteOrderChanged = true;
    return true;
}

// Podcasts hand their complete order to the podcast manager as soon as editing ends. The other
// types return false and rely on the save at deactivation.
bool KRXFavoritesController::gridViewDidEndEditing(GXGridView&) {
    if (_itemType != 6) return false;
    if (auto manager = KRXPodcastManager::singleton())
        manager->saveWithOrder(std::vector<pf::Ref<KRXFavorite>>(_favorites.begin(), _favorites.end()));
    return true;
}

// Activation and layout.

void KRXFavoritesController::controlWasActivated() {
    // Presenting the empty screen or removing this controller from the stack can release the
    // stack's reference in the middle of this method, so one is held until it returns.
    pf::Ref<KRXFavoritesController> protectedThis(this);
    if (_needsReload) {
        // A stale list is read again whatever the type. Otherwise a podcast screen that is being
        // returned to refreshes its existing posters, or, if it was empty, clears its views and
        // fetches again.
        _reload();
    } else if (_hasBeenActivated && _itemType == 6) {
        if (!_favorites.empty()) {
            if (_grid) _grid->reload();
        } else {
            setControls({});
            _header = nullptr;
            _scroller = nullptr;
            _grid = nullptr;
            _podcastEmptyControl = nullptr;
            _rearrangeInstructions = nullptr;
            _reload();
        }
    }
    // On the first activation an empty list may only mean that the fetch is still running, hence
    // the `_hasBeenActivated` test. Later it means that the last item is gone: the screen gives
    // way to the alert if it is on top and is simply removed if covered. Either way the base class
    // activation is skipped.
    if (_itemType != 6 && _hasBeenActivated && _favorites.empty()) {
        if (topOfStack())
            _presentEmptyScreen();
        else if (GXControllerStack* stack = this->stack())
            stack->removeController(protectedThis);
        return;
    }
    _hasBeenActivated = true;
    GXController::controlWasActivated();
    if (_cursor) _cursor->setCursorInactive(false);
}

void KRXFavoritesController::controlWasDeactivated() {
    if (_favoriteOrderChanged) {
        // The moves have already written the new order into the records, so the manager only has
        // to be told that there is something to save.
        if (auto manager = KRXFavoritesManager::sharedInstance()) manager->setNeedsSave();
        _favoriteOrderChanged = false;
    }
    GXController::controlWasDeactivated();
    if (_cursor) _cursor->setCursorInactive(true);
}

void KRXFavoritesController::layoutSubcontrols() {
    GXController::layoutSubcontrols();
    const pf::Size size = bounds().size;
    const double width = size.width, height = size.height;
    // Y grows upwards, so the header sits near `height` and the scroller fills the space from 0 to
    // the header's lower edge. Without a header the scroller gets the full height.
    double headerBottom = height;
    if (_header) {
        // The header is centred in nine tenths of the width: at a width of 1280 it is 1152 wide
        // and starts at 64.
        const double headerWidth = std::floor(0.9 * width);
        const double headerHeight = _header->sizeThatFits({headerWidth, height}).height;
        const double midY = height - GXScaleHeightToScreen(60);
        _header->setFrame(pf::Rect(width / 2 - headerWidth / 2, midY - headerHeight / 2, headerWidth, headerHeight).integral());
        // Read back from the frame after rounding, so that the scroller meets the header's actual
        // edge.
        headerBottom = _header->frame().minY();
    }
    if (_scroller) {
        _scroller->setFrame(pf::Rect(0, 0, width, headerBottom));
        if (GXControl* content = _scroller->content(); content && _panel) {
            const pf::Size panelSize = _panel->sizeThatFits({width, headerBottom});
            // Only the size follows the panel; the origin is kept, so a layout pass does not
            // itself move the content.
            content->setFrame(pf::Rect(content->frame().origin, panelSize));
            _panel->setFrame(content->bounds());
        }
    }
    if (_rearrangeInstructions) _rearrangeInstructions->setFrame(pf::Rect(0, GXScaleHeightToScreen(33), width, 50));
    if (_spinner) _spinner->setFrame(pf::Rect(0, 0, width, height));
    if (_podcastEmptyControl) _podcastEmptyControl->setFrame(pf::Rect(0, 0, width, height));
}
