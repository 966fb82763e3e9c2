/*
 * Builds the context menus for songs, collections, podcasts and radio favorites, and carries out
 * the entry the user picks. Each entry holds an identifier and the caller's selection callback;
 * the chosen control comes back as the sender of handleSelectionForObjectSenderContext, which maps
 * its identifier to a queue action or a member function. The context value is the screen that
 * showed the menu, and most actions end by dismissing the menu there. Which entries appear depends
 * on the item's type and client, the utility's enabled flags, the state of the play queue and
 * parental controls.
 */
#include "musicmenus/MusicContextMenuUtility.h"

#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "media/player/KRXMelviraProvider.h"
#include "music/KRXPlayQueue.h"
#include "music/MusicAlbumsController.h"
#include "music/MusicItemsController.h"
#include "musicmenus/MusicMenusSupport.h"
#include "musicmenus/MusicMerrowController.h"
#include "musicmenus/MusicUpNextController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/base/Format.h"
#include "platform/store/QVURLRequestProperties.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "podcasts/favorites/KRXFavorite.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "podcasts/favorites/KRXInternetRadioFavorite.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioUtilites.h"
#include "settings/parental/GXParentalControlsPasscodeController.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "merchants/GXMerchant.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDataQueryController.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXSearchController.h"

#include <map>
#include <vector>

namespace {

constexpr uint32_t kSharedClientType = 2;
constexpr uint32_t kCloudClientType = 32;
constexpr uint32_t kRadioClientType = 64;
// Tested as a bit inside a client type, whereas the cloud and radio types are compared with the
// whole value.
constexpr uint32_t kSharedClientBit = 2;
using musicmenus::kLimitSound;
using musicmenus::kSelectionSound;
constexpr int32_t kWishListQueryType = 15;
constexpr int32_t kWishListQueryPriority = 2;

// These strings tie a menu entry to its action. A new one must also be known to
// queueActionForIdentifier or actionForIdentifier, or choosing its entry does nothing.
constexpr const char* kStartMerrow = "StartMerrow";
constexpr const char* kShowUpNext = "QueueShowUpNext";
constexpr const char* kQueueNow = "QueueNow";
constexpr const char* kQueueNext = "QueueNext";
constexpr const char* kQueueAppend = "QueueAppend";
constexpr const char* kQueuePurge = "QueuePurge";
constexpr const char* kAddToOnTheGo = "AddToOnTheGo";
constexpr const char* kAddFavorite = "AddRadioStationToFavorites";
constexpr const char* kRemoveFavorite = "RemoveRadioStationFromFavorites";
constexpr const char* kWishList = "AddRemoveToWishlistIdentifier";
constexpr const char* kStationFromArtist = "CreateStationFromItemArtist";
constexpr const char* kStationFromItem = "CreateStationFromItem";
constexpr const char* kBrowseArtist = "BrowseArtist";
constexpr const char* kBrowseAlbum = "BrowseAlbum";
constexpr const char* kViewAlbum = "ViewAlbum";
constexpr const char* kBuyRadioTrack = "BuyRadioTrackIdentifier";
constexpr const char* kAlbumOffer = "AdditionalAlbumOfferRadioTrackIdentifier";
constexpr const char* kSpeakers = "MelviraSettings";
constexpr const char* kSelectSpeaker = "MelviraSetSpeaker";

constexpr const char* kSettingsAppliance = "com.zelto.dorvane.appliance.settings";
constexpr const char* kSpeakersCategory = "settings-melvira";

// Null when the item carries no media type, so callers that dereference the result must check it
// first.
pf::Ref<KRXDataType> mediaTypeOf(const KRXDataObject& object) {
    return object.valueForProperty(kKRXDataPropertyMediaType).objectValueAs<KRXDataType>();
}

// Tests for one exact type; the speakers entry uses includes() instead, where a wider group of
// types is meant.
bool isType(const KRXDataObject& object, const pf::Ref<KRXDataType>& type) { return mediaTypeOf(object) == type; }

bool isSongOrMusicVideo(const KRXDataObject& object) {
    return isType(object, kKRXDataTypeSong) || isType(object, kKRXDataTypeMusicVideo);
}

// Radio tracks are left out, which keeps both the Up Next entry and the queue entries off their
// menus.
bool isMusicItem(const KRXDataObject& item) { return isSongOrMusicVideo(item) && item.clientType() != kRadioClientType; }

using musicmenus::textOf;

// Needs a price text as well as the buy offer, because the buy entry prints the price in its
// title.
bool isOfferedForSale(const KRXDataObject& item) {
    return textOf(item, kKRXDataPropertyOfferType) == kKRXDataPropertyOfferTypeBuy &&
           !textOf(item, kKRXDataPropertyFormattedPrice).empty();
}

// A data item itself, or the one an asset wraps.
pf::Ref<KRXDataItem> dataItemOf(const pf::Value& object) {
    pf::Ref<pf::Object> held = object.objectValue();
    if (auto item = pf::dynamicCast<KRXDataItem>(held)) return item;
    if (auto* wrapping = dynamic_cast<GXKRXMediaItem*>(held.get())) return wrapping->mediaItemRef();
    return nullptr;
}

// The context is a loosely typed value; anything but a screen gives null, and the callers check
// for it.
GXController* screenOf(const pf::Value& context) { return dynamic_cast<GXController*>(context.objectValue().get()); }

void dismissMenuOf(const pf::Value& context) {
    if (GXController* screen = screenOf(context)) screen->dismissContextMenu();
}

// An empty string stands for a sender that is no control, and the selection handler ignores it.
std::string identifierOf(const pf::Ref<pf::Object>& sender) {
    auto* control = dynamic_cast<GXControl*>(sender.get());
    return control ? control->identifier() : std::string();
}

GXControllerStack* applicationStack() {
    auto manager = GXApplicationStackManager::sharedInstance();
    return manager ? manager->stack() : nullptr;
}

// The Up Next list is worth opening when something follows the current song and the list is not
// the screen on top already.
bool upNextWorthShowing() {
    uint32_t queued = 0;
    std::optional<KRXPlayQueueTrackList::MediaList> upNext = KRXPlayQueue::upNext(&queued);
    // A missing list and an empty one both mean that nothing follows the current song.
    if (!upNext || upNext->empty()) return false;
    GXControllerStack* stack = applicationStack();
    GXController* top = stack ? stack->peekController() : nullptr;
    // Compares the exact class, so a screen merely derived from the Up Next screen would not count
    // as it.
    return !(top && typeid(*top) == typeid(MusicUpNextController));
}

// Takes the count from the out parameter of upNext, and answers 0 when there is no list at all.
// Above zero, the purge entry is offered and starting Merrow asks before replacing the queue.
uint32_t queueLength() {
    uint32_t queued = 0;
    if (!KRXPlayQueue::upNext(&queued)) return 0;
    return queued;
}

bool radioConnected() {
    pf::Ref<KRXDataServer> server = KRXDataServer::defaultServer();
    pf::Ref<KRXDataClient> radio = server ? server->dataClientOfType(kRadioClientType) : nullptr;
    // Only status 2 counts as connected; a radio client in another state keeps the station entries
    // out of the menu.
    return radio && radio->status() == 2;
}

// Only cloud songs need a check. A cloud song whose client is gone, or is not a cloud client, is
// refused.
bool merrowAllowedFor(const KRXDataItem& item) {
    if (item.clientType() != kCloudClientType) return true;
    auto cloud = pf::dynamicCast<KRXCloudDataClient>(item.dataClient());
    return cloud && cloud->isFennickMerrowEnabled();
}

bool hasFavoriteFor(const pf::Ref<KRXDataItem>& item) {
    pf::Ref<KRXFavoritesManager> favorites = KRXFavoritesManager::sharedInstance();
    // Built only to learn the ID under which a favorite for this item would be stored; nothing is
    // saved here.
    pf::Ref<KRXInternetRadioFavorite> favorite = KRXInternetRadioFavorite::favoriteFromMediaItem(item);
    return favorites && favorite && favorites->favoriteExistsForItemID(favorite->itemID());
}

bool isPodcastType(const pf::Ref<GXMediaType>& type) {
    return type == GXMediaType::podcast() || type == GXMediaType::podcastSubscription() ||
           type == GXMediaType::streamingPodcast();
}

// A missing stack or a null screen is ignored, so callers may pass on the result of a maker that
// failed.
void pushOnApplicationStack(const pf::Ref<GXController>& screen) {
    if (GXControllerStack* stack = applicationStack(); stack && screen) stack->pushController(screen);
}

void removePlayerPresentation() {
    if (auto manager = GXMediaPlayerManager::sharedInstance()) manager->removePresentation();
}

// The store page of an album, through the catalog screen the channels install.
void openStorePage(const std::string& url) {
    KRXCatalogApplianceControllerInterface::Maker maker = KRXCatalogApplianceControllerInterface::maker();
    pf::Ref<GXController> controller = maker ? maker() : nullptr;
    // The raw pointer is another view of the object that controller owns, so controller must stay
    // in scope while catalog is used.
    auto* catalog = dynamic_cast<KRXCatalogApplianceControllerInterface*>(controller.get());
    // Covers a missing maker, a screen of another class and an album without a URL. Each is logged
    // and leaves the stack as it was.
    if (!catalog || url.empty()) {
        _KRXLog(4, "QUENBY", "no store page to open for the album %@", url);
        return;
    }
    catalog->setStoreObjectFromMerchant(pf::make<QVURLRequestProperties>(pf::URL::URLWithString(url)),
                                        GXMerchant::lmrs());
    pushOnApplicationStack(controller);
}

pf::Ref<KRXDataQueryFilter> equalTo(const char* property, pf::Value value) {
    return pf::make<KRXDataQueryFilter>(property, 0, std::move(value));
}

// Each entry carries its identifier both as its control's and as its mediator's, so that a
// screen may read it from either.
pf::Ref<GXMenuItem> menuItem(const std::string& text, const char* identifier,
                             const GXMusicContextMenuUtility::Selection& selection) {
    auto item = pf::make<GXMenuItem>();
    item->setTextWithAttributes(text, item->centeredTextAttributes());
    item->setIdentifier(identifier);
    // The handler runs long after this function has returned, so it captures its own copy of the
    // callback and not the caller's reference.
    GXMusicContextMenuUtility::Selection call = selection;
    item->setSelectionHandler(pf::IRef<GXSelectionHandler>(
        GXInvocationSelectionHandler::handlerWithInvocation([call](GXControl& control) {
            // Passes the chosen control along, since its identifier is what later tells the
            // entries apart. An empty callback is skipped and the choice still counts as handled.
            if (call) call(pf::Value(pf::Ref<pf::Object>(&control)));
            return true;
        })));
    return item;
}

// Gives null for an empty list, so a caller sees the lack of a menu as no provider and not as a
// provider with no rows.
pf::IRef<GXProvider> providerOf(const std::vector<pf::Ref<GXMenuItem>>& items) {
    if (items.empty()) return nullptr;
    std::vector<pf::Ref<GXControlMediator>> mediators;
    for (const auto& item : items)
        mediators.push_back(GXControlMediator::mediatorWithControlIdentifier(item, item->identifier()));
    return pf::IRef<GXProvider>(GXMediatorProvider::providerWithMediatorArray(std::move(mediators)));
}

}  // namespace

// Registers a factory and not an instance, so the utility is made when the factory is called.
void MusicContextMenuUtility::install() {
    GXMusicContextMenuUtility::registerUtilityFactory(
        [] { return pf::Ref<GXMusicContextMenuUtility>(pf::make<MusicContextMenuUtility>()); });
}

// The three queue identifiers are not in this table, because they share one handler and are
// resolved by queueActionForIdentifier. An unknown identifier gives nullopt.
std::optional<MusicContextMenuUtility::Action> MusicContextMenuUtility::actionForIdentifier(
    const std::string& identifier) {
    // Built on first use and never destroyed, so a lookup during shutdown still finds a live
    // table. Both station identifiers lead to _createStation, which reads the sender to tell them
    // apart.
    static const auto* actions = new std::map<std::string, Action>{
        {kStartMerrow, &MusicContextMenuUtility::_handleStartMerrowForObject},
        {kShowUpNext, &MusicContextMenuUtility::_showUpNext},
        {kQueuePurge, &MusicContextMenuUtility::_purge},
        {kAddToOnTheGo, &MusicContextMenuUtility::_addToOnTheGo},
        {kAddFavorite, &MusicContextMenuUtility::_addFavorite},
        {kRemoveFavorite, &MusicContextMenuUtility::_removeFavorite},
        {kWishList, &MusicContextMenuUtility::_toggleWishList},
        {kStationFromArtist, &MusicContextMenuUtility::_createStation},
        {kStationFromItem, &MusicContextMenuUtility::_createStation},
        {kBrowseArtist, &MusicContextMenuUtility::_browseArtist},
        {kBrowseAlbum, &MusicContextMenuUtility::_browseAlbum},
        {kViewAlbum, &MusicContextMenuUtility::_viewAlbum},
        {kBuyRadioTrack, &MusicContextMenuUtility::_buyRadioTrack},
        {kAlbumOffer, &MusicContextMenuUtility::_openAlbumOffer},
        {kSpeakers, &MusicContextMenuUtility::_showSpeakers},
        {kSelectSpeaker, &MusicContextMenuUtility::_selectSpeaker},
    };
    auto found = actions->find(identifier);
    if (found == actions->end()) return std::nullopt;
    return found->second;
}

// Turns the three queue entries into the action code that _handleQueueAction passes on to the play
// queue; nullopt sends the caller to the action table.
std::optional<int32_t> MusicContextMenuUtility::queueActionForIdentifier(const std::string& identifier) {
    if (identifier == kQueueNow) return KRXPlayQueueActionPlayNow;
    if (identifier == kQueueNext) return KRXPlayQueueActionPlayNext;
    if (identifier == kQueueAppend) return KRXPlayQueueActionAddToQueue;
    return std::nullopt;
}

// Answers 0, no restriction, when parental controls are absent or off. Of the other modes, 1
// removes the speakers entry and 2 asks for a passcode before the list opens.
int32_t MusicContextMenuUtility::speakersAccessMode() {
    GXParentalControlManagerInterface* parental = GXParentalControlManagerInterface::shared();
    if (!parental || !parental->accessControlEnabled()) return 0;
    return parental->computeAccessModeForApplianceWithCategoryIdentifier(kSettingsAppliance, kSpeakersCategory);
}

bool MusicContextMenuUtility::_speakersOffered() const {
    // A speaker choice that parental controls hide is not offered at all.
    return melviraSettingsEnabled() && !KRXDevice::isStoreDemoMode() && speakersAccessMode() != 1;
}

// Menus.

pf::IRef<GXProvider> MusicContextMenuUtility::contextMenuProviderForObject(const pf::Value& object,
                                                                           Selection selection) {
    // The order of the casts decides the menu. A wrapped library item is unpacked before the
    // general asset test, so it gets the full song menu, and a wrapper without an item gets none.
    // Other assets get a menu only if they are podcasts.
    pf::Ref<pf::Object> held = object.objectValue();
    if (!held) return nullptr;
    if (auto item = pf::dynamicCast<KRXDataItem>(held)) return _mediaItemMenu(item, selection);
    if (pf::dynamicCast<KRXDataCollection>(held)) return _collectionMenu(selection);
    if (pf::dynamicCast<KRXFavorite>(held)) return _favoriteMenu(selection);
    if (auto* wrapping = dynamic_cast<GXKRXMediaItem*>(held.get())) {
        pf::Ref<KRXDataItem> item = wrapping->mediaItemRef();
        return item ? _mediaItemMenu(item, selection) : nullptr;
    }
    if (auto* asset = dynamic_cast<GXMediaAsset*>(held.get()); asset && isPodcastType(asset->mediaType()))
        return _podcastMenu(object, selection);
    return nullptr;
}

pf::IRef<GXProvider> MusicContextMenuUtility::contextMenuProviderForNowPlayingObject(const pf::Value& object,
                                                                                     Selection selection) {
    // Set only while the menu is built, where _mediaItemMenu reads it to leave out the queue
    // entries for what is already playing. It must be cleared again, or later menus for other
    // songs would lack them too.
    _nowPlayingActive = true;
    pf::IRef<GXProvider> provider = contextMenuProviderForObject(object, std::move(selection));
    _nowPlayingActive = false;
    return provider;
}

pf::IRef<GXProvider> MusicContextMenuUtility::_mediaItemMenu(const pf::Ref<KRXDataItem>& item,
                                                             const Selection& selection) {
    // Entries appear in the order they are pushed, from Merrow down to the speakers, so moving a
    // block moves its row in the menu.
    const KRXDataItem& song = *item;
    const bool isSong = isType(song, kKRXDataTypeSong);
    const bool music = isMusicItem(song);
    const uint32_t clientType = song.clientType();
    std::vector<pf::Ref<GXMenuItem>> items;

    // Merrow starts from a song only; music videos and stations do not get the entry.
    if (startMerrowEnabled() && isSong && merrowAllowedFor(song)) items.push_back(merrowMenuItem(selection));
    if (music && upNextWorthShowing()) items.push_back(upNextMenuItem(selection));
    if (!_nowPlayingActive && music) {
        items.push_back(playNowMenuItem(selection));
        items.push_back(playNextMenuItem(selection));
        items.push_back(addToQueueMenuItem(selection));
    }
    // Depends on the queue alone, so even an item that cannot be queued offers to clear it.
    if (queueLength() != 0) items.push_back(purgeMenuItem(selection));
    if (isType(song, kKRXDataTypeRadioStation)) {
        if (hasFavoriteFor(item))
            items.push_back(menuItem(GXLocalizedString("RemoveRadioFromFavorites"), kRemoveFavorite, selection));
        else
            items.push_back(menuItem(GXLocalizedString("AddRadioStationToFavorites"), kAddFavorite, selection));
    }
    // An item already on the list can always be taken off, but adding one requires that it is for
    // sale. A song that is neither listed nor sold gets no entry.
    if (addRemoveToWishListEnabled() && isSong) {
        const bool inWishList = song.valueForProperty(kKRXDataPropertyInWishList).boolValue();
        if (inWishList)
            items.push_back(menuItem(localizedStoreString("RadioRemoveFromWishList"), kWishList, selection));
        else if (isOfferedForSale(song))
            items.push_back(menuItem(localizedStoreString("RadioAddToWishList"), kWishList, selection));
    }
    // Cloud (32) and radio (64) must match exactly, while the shared bit may be combined with
    // others: type 6 passes because 6 & 2 is 2, and type 4 does not. The radio service must be
    // connected as well, since it creates the station.
    if (createStationEnabled() && isSong &&
        (clientType == kCloudClientType || clientType == kRadioClientType || (clientType & kSharedClientBit)) &&
        radioConnected()) {
        items.push_back(menuItem(GXLocalizedString("RadioCreateStationArtist"), kStationFromArtist, selection));
        items.push_back(menuItem(GXLocalizedString("RadioCreateStation"), kStationFromItem, selection));
    }
    if (browseArtistEnabled() && isSongOrMusicVideo(song)) items.push_back(browseArtistMenuItem(selection));
    // Unlike the artist entry above, this one is withheld for radio tracks.
    if (browseAlbumEnabled() && isSongOrMusicVideo(song) && clientType != kRadioClientType)
        items.push_back(browseAlbumMenuItem(selection));
    // Without a collection URL there is no store page to open, so the entry is left out.
    if (storeViewAlbumEnabled() && isSong && !textOf(song, kKRXDataPropertyCollectionURL).empty())
        items.push_back(menuItem(GXLocalizedString("RadioViewAlbum"), kViewAlbum, selection));
    // Shared by the two purchase entries below, which are independent: a track may offer the song,
    // the album, both or neither. Advertisements never offer a purchase.
    const bool radioSong = buyRadioTrackEnabled() && clientType == kRadioClientType && isSong &&
                           !song.valueForProperty(kKRXDataPropertyRadioAssetIsAd).boolValue();
    if (radioSong && isOfferedForSale(song))
        items.push_back(menuItem(pf::format(localizedStoreString("RadioNPBuySong"),
                                            textOf(song, kKRXDataPropertyFormattedPrice)),
                                 kBuyRadioTrack, selection));
    // The offer's own text serves as the row title, and an offer type of 0 means there is no album
    // offer.
    if (radioSong && song.valueForProperty(kKRXDataPropertyCollectionOfferType).intValue() != 0)
        items.push_back(menuItem(textOf(song, kKRXDataPropertyCollectionOfferText), kAlbumOffer, selection));
    pf::Ref<KRXDataType> type = mediaTypeOf(song);
    // The song type is asked whether it includes the item's type, so its subtypes count too;
    // stations and podcasts must match exactly. The null check must come first because the raw
    // pointer is passed on.
    const bool speakerKind = (type && kKRXDataTypeSong->includes(type.get())) || type == kKRXDataTypeRadioStation ||
                             type == kKRXDataTypePodcast;
    if (speakerKind && _speakersOffered())
        items.push_back(menuItem(GXLocalizedString("MelviraContextMenuItem"), kSpeakers, selection));
    return providerOf(items);
}

// Takes no collection, because the entries depend only on settings, the queue and the speakers,
// never on which collection was picked.
pf::IRef<GXProvider> MusicContextMenuUtility::_collectionMenu(const Selection& selection) {
    std::vector<pf::Ref<GXMenuItem>> items;
    if (onTheGoEnabled()) items.push_back(menuItem(GXLocalizedString("OnTheGoAdd"), kAddToOnTheGo, selection));
    if (upNextWorthShowing()) items.push_back(upNextMenuItem(selection));
    // The order of a collection's menu puts play next first.
    items.push_back(playNextMenuItem(selection));
    items.push_back(playNowMenuItem(selection));
    items.push_back(menuItem(GXApplicationLocalizedString("QueueAppend"), kQueueAppend, selection));
    if (queueLength() != 0) items.push_back(purgeMenuItem(selection));
    if (_speakersOffered())
        items.push_back(menuItem(GXLocalizedString("MelviraContextMenuItem"), kSpeakers, selection));
    return providerOf(items);
}

pf::IRef<GXProvider> MusicContextMenuUtility::_podcastMenu(const pf::Value& object, const Selection& selection) {
    auto* asset = dynamic_cast<GXMediaAsset*>(object.objectValue().get());
    // Speakers are offered for audio podcasts only. As that is the menu's sole entry, not offering
    // it means there is no menu.
    if (!asset || asset->hasVideoContent() || !melviraSettingsEnabled()) return nullptr;
    if (!_speakersOffered()) return nullptr;
    return providerOf({menuItem(GXLocalizedString("MelviraContextMenuItem"), kSpeakers, selection)});
}

// The object is a stored favorite already, so removing it is the only choice.
pf::IRef<GXProvider> MusicContextMenuUtility::_favoriteMenu(const Selection& selection) {
    return providerOf({menuItem(GXLocalizedString("RemoveRadioFromFavorites"), kRemoveFavorite, selection)});
}

// Entries the other screens build menus from.

pf::Ref<GXMenuItem> MusicContextMenuUtility::merrowMenuItem(Selection selection) {
    return menuItem(GXLocalizedString("StartMerrowMenuItem"), kStartMerrow, selection);
}
pf::Ref<GXMenuItem> MusicContextMenuUtility::upNextMenuItem(Selection selection) {
    return menuItem(GXLocalizedString("QueueShowUpNext"), kShowUpNext, selection);
}
pf::Ref<GXMenuItem> MusicContextMenuUtility::playNowMenuItem(Selection selection) {
    return menuItem(GXLocalizedString("QueueNow"), kQueueNow, selection);
}
pf::Ref<GXMenuItem> MusicContextMenuUtility::playNextMenuItem(Selection selection) {
    return menuItem(GXLocalizedString("QueueNext"), kQueueNext, selection);
}
pf::Ref<GXMenuItem> MusicContextMenuUtility::addToQueueMenuItem(Selection selection) {
    return menuItem(GXLocalizedString("QueueAppend"), kQueueAppend, selection);
}
pf::Ref<GXMenuItem> MusicContextMenuUtility::purgeMenuItem(Selection selection) {
    return menuItem(GXLocalizedString("QueuePurge"), kQueuePurge, selection);
}
pf::Ref<GXMenuItem> MusicContextMenuUtility::browseArtistMenuItem(Selection selection) {
    return menuItem(GXLocalizedString("BrowseArtist"), kBrowseArtist, selection);
}
pf::Ref<GXMenuItem> MusicContextMenuUtility::browseAlbumMenuItem(Selection selection) {
    return menuItem(GXLocalizedString("BrowseAlbum"), kBrowseAlbum, selection);
}

// Choices.

void MusicContextMenuUtility::handleSelectionForObjectSenderContext(const pf::Value& object,
                                                                    const pf::Ref<pf::Object>& sender,
                                                                    const pf::Value& context) {
    const std::string identifier = identifierOf(sender);
    // A sender without an identifier is no entry of these menus; nothing runs and the menu stays
    // open.
    if (identifier.empty()) return;
    // Keeps this object alive until the action returns, even if dismissing the menu makes its
    // owner let go of it.
    pf::Ref<MusicContextMenuUtility> hold(this);
    // Queue entries are tried first because their handler takes an action code, a different
    // signature from the members in the table.
    if (std::optional<int32_t> action = queueActionForIdentifier(identifier))
        return _handleQueueAction(object, *action, context);
    if (std::optional<Action> action = actionForIdentifier(identifier)) (this->**action)(object, sender, context);
}

void MusicContextMenuUtility::_handleQueueAction(const pf::Value& object, int32_t action, const pf::Value& context) {
    pf::Ref<pf::Object> held = object.objectValue();
    // For a collection, the screen decides how it is queued. A data query screen resolves the row
    // it has selected, and a search screen has the whole collection enqueued directly. From
    // another kind of screen nothing is queued, and the menu just closes.
    if (auto collection = pf::dynamicCast<KRXDataCollection>(held)) {
        pf::Ref<pf::Object> screen = context.objectValue();
        if (auto* list = dynamic_cast<GXDataQueryController*>(screen.get()))
            list->resolveQueueQueryForSelectedItemWithAction(action);
        else if (dynamic_cast<KRXSearchController*>(screen.get()))
            KRXPlayQueue::enqueueItemsInCollectionAction(collection, action);
    } else {
        // A streaming asset is used as it is and a data item is wrapped in a new one. Anything
        // else leaves this null, so nothing is queued.
        pf::Ref<GXStreamingMediaAsset> asset = pf::dynamicCast<GXStreamingMediaAsset>(held);
        if (auto item = pf::dynamicCast<KRXDataItem>(held))
            asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item);
        if (asset) {
            pf::Ref<KRXDataItem> item = asset->mediaItemRef();
            pf::Ref<KRXDataClient> client = item ? item->dataClient() : nullptr;
            // The user is asked about switching sources only when the queue does not accept this
            // client. Refusing leaves the queue untouched.
            if (KRXPlayQueue::isQueueValidForDataClient(client.get()) || KRXPlayQueue::shouldPlaybackSwitchToAnotherSource())
                KRXPlayQueue::enqueueItemAction(pf::Value(asset), action);
        }
    }
    dismissMenuOf(context);
}

void MusicContextMenuUtility::_purge(const pf::Value&, const pf::Ref<pf::Object>&, const pf::Value& context) {
    KRXPlayQueue::purge();
    dismissMenuOf(context);
}

void MusicContextMenuUtility::_showUpNext(const pf::Value&, const pf::Ref<pf::Object>&, const pf::Value& context) {
    // The list goes on the stack before the player is taken away, so it is already in place when
    // the player disappears.
    pushOnApplicationStack(pf::make<MusicUpNextController>());
    removePlayerPresentation();
    dismissMenuOf(context);
}

void MusicContextMenuUtility::_handleStartMerrowForObject(const pf::Value& object, const pf::Ref<pf::Object>&,
                                                          const pf::Value& context) {
    pf::Ref<KRXDataItem> seed = dataItemOf(object);
    pf::Ref<pf::Object> caller = context.objectValue();
    // The work is handed to the main run loop with strong references to the seed and the calling
    // screen, so both stay valid whenever it runs.
    pf::RunLoop::main()->perform([seed, caller] {
        if (queueLength() != 0) {
            // A queue that is not empty is replaced only with the user's consent. Refusing returns
            // before the player or any screen has been touched.
            if (!KRXPlayQueue::shouldMerrowPlaybackReplaceQueue()) return;
            if (GXMediaPlayerManagerInterface* players = GXMediaPlayerManagerInterface::shared())
                if (pf::Ref<GXMediaPlayer> player = players->activePlayer()) player->setStateWithError(0, nullptr);
        }
        // Started from a Merrow screen, the new one takes that screen's place, so going back does
        // not pass through the earlier mix.
        if (auto* merrow = dynamic_cast<MusicMerrowController*>(caller.get()))
            if (GXControllerStack* stack = merrow->stack()) stack->removeController(pf::Ref<GXController>(merrow));
        pf::Ref<MusicMerrowController> screen = seed ? MusicMerrowController::initWithSeed(seed) : nullptr;
        if (!screen) return;
        // The song to select and the request to start playback are set before the push, so the
        // screen has both by the time it appears.
        screen->setDataItemToSelect(seed);
        screen->setStartMerrowPlayback(true);
        pushOnApplicationStack(screen);
    });
    GXSoundHandler::playSound(kSelectionSound);
    dismissMenuOf(context);
}

void MusicContextMenuUtility::_addToOnTheGo(const pf::Value& object, const pf::Ref<pf::Object>&, const pf::Value&) {
    if (dataItemOf(object)) GXSoundHandler::playSound(kSelectionSound);
}

void MusicContextMenuUtility::_selectSpeaker(const pf::Value&, const pf::Ref<pf::Object>& sender,
                                             const pf::Value&) {
    KRXMelviraManagerInterface* speakers = KRXMelviraManagerInterface::shared();
    auto* row = dynamic_cast<GXControl*>(sender.get());
    // The row is needed for the name that identifies the speaker; without it or a speaker manager
    // there is nothing to switch.
    if (!speakers || !row) return;
    // Every speaker row carries this action as its identifier; the speaker itself is the row's name.
    pf::Value route = speakers->pickableRouteForUID(row->name());
    GXSoundHandler::playSound(kSelectionSound);
    // A null route, for a name no pickable speaker has, and a route already in use both leave the
    // selection unchanged.
    if (!route.isNull() && !speakers->speakerIsSelected(route)) {
        speakers->selectRoute(route);
        GXSoundHandler::playSound(kSelectionSound);
    }
}

void MusicContextMenuUtility::_showSpeakers(const pf::Value&, const pf::Ref<pf::Object>& sender,
                                            const pf::Value& context) {
    // Read again at selection time, because the menu was built earlier and the restriction may
    // have changed since.
    const int32_t mode = speakersAccessMode();
    if (mode == 1) {
        // Parental controls hide the speaker choice; a stale menu entry is refused.
        GXSoundHandler::playSound(kLimitSound);
        return;
    }
    GXSoundHandler::playSound(kSelectionSound);
    auto* chosen = dynamic_cast<GXControl*>(sender.get());
    int64_t initialSelection = 0;
    // The speaker rows reuse the handler of the chosen entry, so picking one comes back through
    // the same callback and reaches _selectSpeaker by its identifier. The provider also fills in
    // initialSelection, the row the list opens on.
    pf::Ref<GXMediatorProvider> list = KRXMelviraProvider::melviraProviderWithHandlerTitleInitialSelectionDisableAlternateRoutes(
        chosen ? chosen->selectionHandler() : nullptr, GXLocalizedString("MelviraSpeakersDividerLabel"),
        &initialSelection, false);
    pf::Ref<GXController> screen(screenOf(context));
    if (!list || !screen) return;
    pf::IRef<GXProvider> provider(list);
    // Every mode but the passcode one opens the list straight away; mode 1 has already returned
    // above.
    if (mode != 2) {
        screen->showDetailContextMenuWithProviderInitialSelection(provider, initialSelection);
        return;
    }
    auto passcode = GXParentalControlsPasscodeController::passcodeEntryControllerGuardingHideDigits(nullptr, true);
    if (!passcode) return;
    // Weak, because the screen may be gone by the time the passcode is entered; the list is then
    // not shown.
    pf::Weak<GXController> weakScreen(screen);
    // Listens to this passcode controller only, so a passcode entered in another dialog does not
    // open the speaker list. The block holds the provider, which keeps the finished list alive
    // until it is shown.
    pf::Ref<pf::Object> token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXPasscodeSuccessfullyEnteredNotification, passcode.get(), pf::DispatchQueue::main(),
        [weakScreen, provider, initialSelection](pf::Notification*) {
            if (auto shown = weakScreen.strongRef())
                shown->showDetailContextMenuWithProviderInitialSelection(provider, initialSelection);
        });
    GXDialog::postModalDialogWithControllerIdentifierStyleOpaque(passcode, kSpeakersPasscodeDialogIdentifier, 2, true);
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

// The library screen of the song's artist or album, with the song to select.
void MusicContextMenuUtility::_browse(const pf::Value& object, const pf::Value& context, bool artist) {
    pf::Ref<KRXDataItem> item = dataItemOf(object);
    // An object without a data item has no artist or album to look up, so the menu closes without
    // a sound.
    if (!item) return dismissMenuOf(context);
    GXSoundHandler::playSound(kSelectionSound);
    pf::Ref<KRXDataClient> client = item->dataClient();
    // Cloud items are browsed in the cloud library and all others as shared: type 32 stays 32,
    // while 2, 6 or 64 become 2.
    const uint32_t type = item->clientType() == kCloudClientType ? kCloudClientType : kSharedClientType;
    pf::Ref<GXDataQueryController> screen;
    // An artist opens as a list of albums, an album as a list of songs. Each is found by an ID
    // read from the item and asked of the item's own client.
    if (artist)
        screen = MusicAlbumsController::albumsControllerForArtistID(
            item->valueForProperty(kKRXDataPropertyArtistIDForMedia), client, type);
    else
        screen = MusicItemsController::songsControllerForAlbumWithID(
            item->valueForProperty(kKRXDataPropertyAlbumIDForItem), client, type);
    // Set before the push, so the screen already knows which item to select when it appears.
    if (screen) screen->setDataItemToSelect(item);
    // The menu belongs to the old screen, so it is dismissed before the new one covers it. The
    // player goes last, uncovering the library screen.
    dismissMenuOf(context);
    pushOnApplicationStack(screen);
    removePlayerPresentation();
}

void MusicContextMenuUtility::_browseArtist(const pf::Value& object, const pf::Ref<pf::Object>&,
                                            const pf::Value& context) {
    _browse(object, context, true);
}

void MusicContextMenuUtility::_browseAlbum(const pf::Value& object, const pf::Ref<pf::Object>&,
                                           const pf::Value& context) {
    _browse(object, context, false);
}

void MusicContextMenuUtility::_viewAlbum(const pf::Value& object, const pf::Ref<pf::Object>&,
                                         const pf::Value& context) {
    // Opens the album's page without touching the store's application context, unlike
    // _openAlbumOffer, which prepares a highlighted offer first.
    if (pf::Ref<KRXDataItem> item = dataItemOf(object)) {
        GXSoundHandler::playSound(kSelectionSound);
        openStorePage(textOf(*item, kKRXDataPropertyCollectionURL));
    }
    dismissMenuOf(context);
}

void MusicContextMenuUtility::_buyRadioTrack(const pf::Value& object, const pf::Ref<pf::Object>&,
                                             const pf::Value& context) {
    // With no data item there is nothing to buy, and the menu only closes.
    if (pf::Ref<KRXDataItem> item = dataItemOf(object)) {
        GXSoundHandler::playSound(kSelectionSound);
        KRXRadioDataClient::purchaseRadioTrackReporting(item, "reporting=quenbynowplaying");
    }
    dismissMenuOf(context);
}

void MusicContextMenuUtility::_openAlbumOffer(const pf::Value& object, const pf::Ref<pf::Object>&,
                                              const pf::Value& context) {
    if (pf::Ref<KRXDataItem> item = dataItemOf(object)) {
        GXSoundHandler::playSound(kSelectionSound);
        // Records on the utility that the offer was chosen, before the store page opens.
        setHasSelectedAdditionalAlbumOfferItem(true);
        // The radio client may be missing; the report is then built without a station.
        pf::Ref<KRXRadioDataClient> radio = KRXRadioDataClient::radioDataClient();
        std::string reporting = KRXRadioDataClient::purchaseReportingStringWithTrackStationBaseReportingString(
            item, radio ? radio->currentPlayingStation() : nullptr, "reporting=quenbystore");
        // The context has to be in place before openStorePage, so that the page can find the
        // reporting text and the request to highlight the offer's row. Without a catalog handler
        // the page still opens, only without them.
        if (auto handler = KRXMusicStoreCatalogAgent::catalogHandler())
            handler->setApplicationContext(pf::Value::dictionary(
                {{KRXCatalogApplicationContextApplication, KRXCatalogApplicationContextApplicationQuenby},
                 {KRXCatalogApplicationContextReportingParam, reporting},
                 {KRXCatalogApplicationContextHighlightCollectionOfferRow, true}}));
        openStorePage(textOf(*item, kKRXDataPropertyCollectionURL));
    }
    dismissMenuOf(context);
}

void MusicContextMenuUtility::_addFavorite(const pf::Value& object, const pf::Ref<pf::Object>&,
                                           const pf::Value& context) {
    pf::Ref<KRXInternetRadioFavorite> favorite;
    // Accepts either form in which a station reaches the menu, a data item or a player asset; for
    // anything else favorite stays null and nothing is saved.
    if (auto item = pf::dynamicCast<KRXDataItem>(object.objectValue()))
        favorite = KRXInternetRadioFavorite::favoriteFromMediaItem(item);
    else if (auto* asset = dynamic_cast<GXMediaAsset*>(object.objectValue().get()))
        favorite = KRXInternetRadioFavorite::favoriteFromAsset(pf::IRef<GXMediaAsset>(object.objectValue(), asset));
    if (favorite) favorite->save();
    dismissMenuOf(context);
}

void MusicContextMenuUtility::_removeFavorite(const pf::Value& object, const pf::Ref<pf::Object>&,
                                              const pf::Value& context) {
    // The favorites menu passes the stored favorite itself. From a station's menu the object is an
    // item or an asset, so an equivalent favorite is built from it and removed instead.
    pf::Ref<KRXFavorite> favorite = pf::dynamicCast<KRXFavorite>(object.objectValue());
    if (!favorite) {
        if (auto item = pf::dynamicCast<KRXDataItem>(object.objectValue()))
            favorite = KRXInternetRadioFavorite::favoriteFromMediaItem(item);
        else if (auto* asset = dynamic_cast<GXMediaAsset*>(object.objectValue().get()))
            favorite = KRXInternetRadioFavorite::favoriteFromAsset(pf::IRef<GXMediaAsset>(object.objectValue(), asset));
    }
    if (favorite) favorite->remove();
    dismissMenuOf(context);
}

void MusicContextMenuUtility::_createStation(const pf::Value& object, const pf::Ref<pf::Object>& sender,
                                             const pf::Value& context) {
    // One handler serves both station entries; the sender's identifier decides whether the artist
    // or the song itself seeds the station.
    if (pf::Ref<KRXDataItem> item = dataItemOf(object))
        KRXRadioUtilites::playbackCreatingStationWithItemArtistBasedDisplayFailureCompletionHandler(
            item, identifierOf(sender) == kStationFromArtist, true, nullptr);
    dismissMenuOf(context);
}

void MusicContextMenuUtility::_toggleWishList(const pf::Value& object, const pf::Ref<pf::Object>&,
                                              const pf::Value& context) {
    pf::Ref<KRXDataItem> item = dataItemOf(object);
    if (!item) {
        _KRXLog(4, "QUENBY", "Unable to handle Add/Remove to Wish List selection for unknown object.");
        return dismissMenuOf(context);
    }
    GXSoundHandler::playSound(kSelectionSound);
    // The stored mark is flipped: a listed item gives false, a request to remove, and an unlisted
    // one gives true, a request to add.
    const bool inWishList = !item->valueForProperty(kKRXDataPropertyInWishList).boolValue();
    // Changed before the service answers, so a menu opened in the meantime already shows the
    // opposite entry.
    item->setValueWithoutTransactionForProperty(inWishList, kKRXDataPropertyInWishList);
    pf::Ref<KRXDataServer> server = KRXDataServer::defaultServer();
    pf::Ref<KRXDataClient> radio = server ? server->dataClientOfType(kRadioClientType) : nullptr;
    // Without a radio client no request is sent and only the local mark changes.
    if (radio) {
        auto query = pf::make<KRXDataQuery>(kWishListQueryType);
        query->addDataQueryFilter(equalTo(kKRXDataPropertyDataItem, pf::Value(item)));
        pf::Value stationID = item->valueForProperty(kKRXDataPropertyStationID);
        // The station narrows the request only if it is known; an ID of 0 counts as none, just
        // like a missing one.
        if (!stationID.isNull() && stationID.intValue() != 0)
            query->addDataQueryFilter(equalTo(kKRXDataPropertyStationID, stationID));
        pf::Value stationHash = item->valueForProperty(kKRXDataPropertyStationHash);
        if (!stationHash.isNull()) query->addDataQueryFilter(equalTo(kKRXDataPropertyStationHash, stationHash));
        // Carries the new state, so the same query type serves both adding and removing.
        query->setObjectForKey(inWishList, kKRXDataPropertyInWishList);
        // A change the radio service refuses is put back, so the menu never shows it as done.
        pf::Weak<KRXDataItem> weakItem(item);
        // Weak, because the query is handed this handler and a strong reference back would let the
        // two keep each other alive.
        pf::Weak<KRXDataQuery> weakQuery(query);
        radio->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
            query, kWishListQueryPriority, pf::DispatchQueue::main(), [weakItem, weakQuery, inWishList] {
                auto finished = weakQuery.strongRef();
                auto marked = weakItem.strongRef();
                // Only a failed query needs work here. Success leaves the early change standing,
                // and if the item is gone there is no mark to restore.
                if (!finished || !marked || finished->status() != kKRXDataQueryStatusFailed) return;
                // Restores the value from before the flip: after a failed add, inWishList is true
                // and the mark goes back to false.
                marked->setValueWithoutTransactionForProperty(!inWishList, kKRXDataPropertyInWishList);
            });
    }
    dismissMenuOf(context);
}
