/*
 * Runs a menu of episodes from the rows in _shows, with a preview that follows the focus. A
 * subclass supplies the rows through takeShows, says which episodes a row stands for, and puts
 * _mediaMenuView on screen. The list then asks back for row controls, which take their markers
 * from the watched state of their episodes. The context menu uses the same groups to choose its
 * entries; an entry marks episodes in one bulk update, whose completion returns to the main thread
 * to close the menu and reload the list.
 */
#include "podcastscreens/KRXPodcastEpisodeListController.h"

#include "media/images/GXURLImageProxy.h"
#include "platform/base/Format.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXNormalization.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "podcasts/subscriptions/KRXPodcastManager.h"
#include "store/catalog/KRXEpisodeBlueDotParameters.h"
#include "store/catalog/KRXMusicStoreControlFactory.h"
#include "store/catalog/KRXMusicStorePodcastShowMetadataProvider.h"
#include "store/catalog/KRXMusicStoreShowInfo.h"
#include "store/catalog/KRXStoreFavoritesCatalog.h"
#include "media/model/GXMediaType.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMetadataPreviewControl.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>

namespace {


std::string urlOf(const pf::Value& value) { return value["url"].isString() ? value["url"].stringValue() : std::string(); }

pf::IRef<GXImageProxy> imageFor(const std::string& url) {
    const pf::URL parsed = pf::URL::URLWithString(url);
    if (url.empty() || parsed.isNull()) return {};
    return pf::IRef<GXImageProxy>(GXURLImageProxy::proxyWithURL(parsed));
}

}  // namespace

// The list gets weak links to this controller, which owns the menu view, so the two don't keep
// each other alive. The preview refuses focus, so that it stays with the list.
KRXPodcastEpisodeListController::KRXPodcastEpisodeListController(const std::string& title)
    : _mediaMenuView(pf::make<GXMediaMenuView>()), _metadataControl(pf::make<GXMetadataPreviewControl>()) {
    setAcceptsFocus(true);
    _mediaMenuView->setTitle(title);
    _metadataControl->setAcceptsFocus(false);
    _metadataControl->setAvoidsCursor(true);
    _metadataControl->setAutoresizingMask(18);
    _metadataControl->setFrame(
        pf::Rect(0, 0, KRXNormToWidth(KRXNormFromWidth(1000, 2)), KRXNormToHeight(KRXNormFromHeight(1080, 2))));
    _mediaMenuView->setPreview(_metadataControl);
    _mediaMenuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    _mediaMenuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(this));
}

// The menu view is reference counted and may outlive this controller, so its list is detached
// here.
KRXPodcastEpisodeListController::~KRXPodcastEpisodeListController() {
    _mediaMenuView->list()->setDataSource({});
    _mediaMenuView->list()->setDelegate({});
}

int64_t KRXPodcastEpisodeListController::watchedStateOfEpisode(const pf::Value& episode) {
    auto parameters = KRXEpisodeBlueDotParameters::episodeBlueDotParametersFromItemDictionary(episode);
    auto favorite = episode[KRXPodcastStationEpisodeFavoriteKey].objectValueAs<KRXStoreFavorite>();
    return KRXStoreFavoritesCatalog::watchedStateForEpisode(parameters, favorite.get());
}

// Relies on the state constants rising from played to unplayed. States 0, 1, 0 give 1; with 0, 2,
// 1 the loop stops at the second episode, since nothing ranks above 2.
int64_t KRXPodcastEpisodeListController::watchedStateOfEpisodes(const Episodes& episodes) {
    int64_t state = kPlayed;
    for (const auto& episode : episodes) {
        state = std::max(state, watchedStateOfEpisode(episode));
        if (state == kUnplayed) break;
    }
    return state;
}

void KRXPodcastEpisodeListController::reloadList() { _mediaMenuView->list()->reload(); }

// The list's selection is checked against the current rows: with row 5 selected and only three
// shows left the answer is none, so callers may index _shows with the result.
std::optional<size_t> KRXPodcastEpisodeListController::selectedRow() const {
    pf::Ref<pf::IndexPath> path = _mediaMenuView->list()->selectedIndexPath();
    if (!path || path->row() < 0 || size_t(path->row()) >= _shows.size()) return std::nullopt;
    return size_t(path->row());
}

std::optional<pf::Ref<GXControl>> KRXPodcastEpisodeListController::listMenuItemForRowAtIndexPath(GXListView& list,
                                                                                                 const pf::IndexPath& path) {
    // A row out of range is answered with a null control inside a filled optional, not with
    // nullopt.
    if (path.row() < 0 || size_t(path.row()) >= _shows.size()) return pf::Ref<GXControl>();
    const size_t row = size_t(path.row());
    return pf::Ref<GXControl>(rowForEpisode(list, _shows[row], groupForRow(row)));
}

pf::Ref<GXMenuItem> KRXPodcastEpisodeListController::rowForEpisode(GXListView& list, const pf::Value& episode,
                                                                   const Episodes& group) {
    auto row = pf::dynamicCast<GXMenuItem>(KRXMusicStoreControlFactory::standardFactory()->controlForData(episode, nullptr, &list));
    if (!row) row = pf::make<GXMenuItem>();
    // A group of one is treated as a plain episode even where rows stand for groups: four episodes
    // show "4" and an arrow, a single one shows neither.
    const bool standsForGroup = rowsStandForGroups() && group.size() > 1;
    if (standsForGroup) {
        row->setRightJustifiedText(pf::format("%ld", long(group.size())));
        row->addAccessoryOfType(kMenuArrowAccessory);
    } else {
        row->setRightJustifiedText(std::nullopt);
    }
    // One line down: the podcast's name leads, the episode's title and date follow.
    const std::string title = row->text();
    // Order matters: the title was read above, and the detailed text is copied down before either
    // is overwritten. A row with text "Part 3" and detail "May 3" ends with the podcast's name,
    // then "Part 3", then "May 3".
    row->setExtraDetailedText(row->detailedText());
    pf::Value detailed = GXThemeInfo::sharedTheme()->menuItemDetailedTextAttributes();
    if (!detailed.isDictionary()) detailed = pf::Value::dictionary();
    detailed.setObjectForKey(pf::Value(pf::Ref<pf::Object>(GXColorWhite())), PFForegroundColorKey);
    row->setDetailedTextWithAttributes(title, detailed);
    row->setText(episode["collection-name"].isString() ? episode["collection-name"].stringValue() : std::string());
    row->setImageInset(float(KRXNormToWidth(KRXNormFromWidth(45, 2))));
    // Without a usable thumbnail the picture set by the factory, if there is one, is left alone.
    if (auto image = imageFor(urlOf(episode["thumbnail-artwork"]))) row->setImageProxy(image);
    // A group's marker shows its least played episode, so one unplayed episode among ten played
    // ones marks the row unplayed. Played rows get no marker.
    switch (watchedStateOfEpisodes(standsForGroup ? group : Episodes{episode})) {
    case kUnplayed: row->addAccessoryOfType(kUnplayedAccessory); break;
    case kPartlyPlayed: row->addAccessoryOfType(kPartlyPlayedAccessory); break;
    default: break;
    }
    if (standsForGroup) {
        // The controller owns the menu that holds this row, so a strong reference here could form
        // a cycle. Episode and group are captured as copies, so Select opens what the row was
        // built from even if _shows has changed since.
        pf::Weak<KRXPodcastEpisodeListController> weak(this);
        row->setEventHandlerBlock([weak, episode, group](GXEvent& event) {
            if (event.remoteAction() != kGXRemotePlayPauseSelectButton) return false;
            auto self = weak.strongRef();
            if (!self) return false;
            self->openGroup(episode, group);
            return true;
        });
    }
    return row;
}

bool KRXPodcastEpisodeListController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->row() < 0 || size_t(path->row()) >= _shows.size()) return false;
    const pf::Value& episode = _shows[size_t(path->row())];
    _metadataControl->setMetadataProvider(
        pf::IRef<GXMetadataProvider>(KRXMusicStorePodcastShowMetadataProvider::providerWithCatalogItem(episode)));
    const pf::Value& artwork = episode["artwork-urls"];
    // Only the first artwork is used. Without one an empty reference is set, so that the picture
    // of the episode focused before doesn't stay.
    _metadataControl->setImageProxy(artwork.isArray() && artwork.count() > 0 ? imageFor(urlOf(artwork[0])) : pf::IRef<GXImageProxy>());
    return true;
}

// The context menu and marking.

std::vector<pf::IRef<GXProvider>> KRXPodcastEpisodeListController::providersForContextMenu() {
    if (!_mediaMenuView->_listIsFocused()) return {};
    auto row = selectedRow();
    if (!row) return {};
    // A partly played row gets both of the first two entries, a played or unplayed one only the
    // entry that changes it.
    const int64_t state = watchedStateOfEpisodes(groupForRow(*row));
    bool anyUnplayed = false, anyPlayed = false;
    // Each group counts once, by its highest state. A group with one played and one unplayed
    // episode has state 2 and sets only anyUnplayed; a second, fully played group sets anyPlayed,
    // and both "all" entries appear.
    for (const auto& group : allGroups()) {
        const int64_t groupState = watchedStateOfEpisodes(group);
        if (groupState == kPartlyPlayed || groupState == kUnplayed)
            anyUnplayed = true;
        else
            anyPlayed = true;
    }
    using Mark = void (KRXPodcastEpisodeListController::*)();
    std::vector<std::pair<const char*, Mark>> entries;
    if (state == kPartlyPlayed || state == kUnplayed) entries.emplace_back("PodcastMarkAsPlayed", &KRXPodcastEpisodeListController::_markAsWatched);
    if (state == kPlayed || state == kPartlyPlayed) entries.emplace_back("PodcastMarkAsUnplayed", &KRXPodcastEpisodeListController::_markAsUnwatched);
    if (anyUnplayed) entries.emplace_back("PodcastMarkAllAsPlayed", &KRXPodcastEpisodeListController::_markAllAsWatched);
    if (anyPlayed) entries.emplace_back("PodcastMarkAllAsUnplayed", &KRXPodcastEpisodeListController::_markAllAsUnwatched);
    if (entries.empty()) return {};
    std::vector<pf::Ref<GXControl>> items;
    for (const auto& [key, mark] : entries) {
        auto item = pf::make<GXMenuItem>();
        item->setTextWithAttributes(localizedStoreString(key), item->centeredTextAttributes());
        item->setIdentifier(key);
        item->setSelectionHandler(pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithTargetSelector(this, mark)));
        items.push_back(item);
    }
    return {pf::IRef<GXProvider>(GXMediatorProvider::providerWithControlArray(std::move(items)))};
}

// The selection is read when the entry is chosen, not when the menu was built; without one nothing
// is marked.
void KRXPodcastEpisodeListController::_markAsWatched() {
    if (auto row = selectedRow()) _markAsWatchedBlueDotParams(true, groupForRow(*row));
}
void KRXPodcastEpisodeListController::_markAsUnwatched() {
    if (auto row = selectedRow()) _markAsWatchedBlueDotParams(false, groupForRow(*row));
}

namespace {
KRXPodcastEpisodeListController::Episodes flatten(const std::vector<KRXPodcastEpisodeListController::Episodes>& groups) {
    KRXPodcastEpisodeListController::Episodes all;
    for (const auto& group : groups) all.insert(all.end(), group.begin(), group.end());
    return all;
}
}  // namespace

void KRXPodcastEpisodeListController::_markAllAsWatched() { _markAsWatchedBlueDotParams(true, flatten(allGroups())); }
void KRXPodcastEpisodeListController::_markAllAsUnwatched() { _markAsWatchedBlueDotParams(false, flatten(allGroups())); }

// Episodes without parameters or a record are skipped with continue, so the commit that ends the
// bulk update is still reached. With an empty list the menu is still closed and the list reloaded
// once the commit completes.
void KRXPodcastEpisodeListController::_markAsWatchedBlueDotParams(bool watched, const Episodes& episodes) {
    KRXMusicStoreShowInfo::beginBulkUpdate();
    for (const auto& episode : episodes) {
        auto parameters = KRXEpisodeBlueDotParameters::episodeBlueDotParametersFromItemDictionary(episode);
        if (!parameters) continue;
        auto record = KRXMusicStoreShowInfo::lookupShowInfoForItemIDMediaTypeInitIfNotFound(parameters->itemID(), GXMediaType::podcast(), true);
        if (!record) continue;
        if (watched)
            record->markAsWatched();
        else
            record->markAsUnwatched();
    }
    pf::Weak<KRXPodcastEpisodeListController> weak(this);
    KRXMusicStoreShowInfo::commitBulkUpdate([weak] {
        KRXPerformBlockOnMainThread([weak] {
            auto self = weak.strongRef();
            if (!self) return;
            self->dismissContextMenu();
            self->reloadList();
        });
    });
}
