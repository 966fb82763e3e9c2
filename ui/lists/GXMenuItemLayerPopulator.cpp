/*
 * Builds menu rows, heights and titles for plain items, accounts, songs and collections. A row or
 * title request goes through withRequest, which stores the datum and delegate in the populator,
 * runs the menuItem or title hook that reads them back, and clears both. Height requests skip that
 * step, so the height methods work from their arguments alone. Media kinds and collection types
 * are compared by object identity throughout. Collection rows may also count their items, through
 * the predicate and counting methods at the end.
 */
#include "ui/lists/GXMenuItemLayerPopulator.h"

#include "media/model/GXDownload.h"
#include "media/model/GXMediaAccessUtilities.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaAssetDigitalExtraInfo.h"
#include "media/model/GXMediaCollection.h"
#include "media/model/GXMediaCollectionType.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaType.h"
#include "platform/base/Format.h"
#include "platform/foundation/RunLoop.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/StringGXAdditions.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMenuItem.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Two nulls do not count as the same type, so an asset without a media type matches nothing.
bool sameType(const pf::Ref<GXMediaType>& a, const pf::Ref<GXMediaType>& b) { return a && b && a.get() == b.get(); }

template <typename T>
bool contains(const std::vector<pf::Ref<T>>& list, const pf::Ref<T>& item) {
    // Compares addresses, not contents; a null item is never found, even if the list holds a null.
    return item && std::any_of(list.begin(), list.end(), [&](const pf::Ref<T>& e) { return e.get() == item.get(); });
}

// Null when the object is of another class. The pointer owns nothing: inside a hook it is the
// populator's stored object that keeps the asset alive.
GXMediaAsset* assetOf(const pf::Value& object) { return dynamic_cast<GXMediaAsset*>(object.objectValue().get()); }
GXMediaCollection* collectionOf(const pf::Value& object) {
    return dynamic_cast<GXMediaCollection*>(object.objectValue().get());
}

// The row counts of the player's states: paused and playing.
constexpr int32_t kPlayerPaused = 1;
constexpr int32_t kPlayerPlaying = 3;

}  // namespace

// The base.

void GXBaseMenuItemLayerPopulator::setObject(pf::Value object) {
    // The new datum is in place before the old one is dealt with. In a usual request the first
    // setObject finds null and queues nothing, and the closing setObject(null) queues the release
    // of the datum just served.
    pf::Value previous = std::exchange(_object, std::move(object));
    if (previous.isNull()) return;
    // The main loop runs queued blocks once the event in hand has been handled; the block owns
    // the last reference this populator had.
    pf::RunLoop::main()->perform([previous = std::move(previous)] {});
}

template <typename F>
auto GXBaseMenuItemLayerPopulator::withRequest(const pf::Value& object, GXMenuItemLayerPopulatorDelegate* delegate,
                                               F&& f) {
    // Keeps this populator alive until the state is cleared below, even if the hook causes the
    // factory to drop its reference.
    pf::Ref<GXBaseMenuItemLayerPopulator> protectedThis(this);
    setObject(object);
    _delegate = delegate;
    // The hooks read object() and delegate(), so both must be set before this call, and the result
    // is held while they are cleared.
    auto result = f();
    _delegate = nullptr;
    setObject(pf::Value());
    return result;
}

pf::Ref<GXMenuItem> GXBaseMenuItemLayerPopulator::menuItemForObjectDelegate(const pf::Value& object,
                                                                            GXMenuItemLayerPopulatorDelegate* delegate) {
    return withRequest(object, delegate, [this] { return menuItem(); });
}

// Overrides must use their parameters: no request is opened for a height, so object() and
// delegate() are not set to the values passed here.
float GXBaseMenuItemLayerPopulator::menuItemHeightForObjectDelegate(const pf::Value&, GXMenuItemLayerPopulatorDelegate*) {
    return 0;
}

std::optional<std::string> GXBaseMenuItemLayerPopulator::titleForObjectDelegate(const pf::Value& object,
                                                                               GXMenuItemLayerPopulatorDelegate* delegate) {
    return withRequest(object, delegate, [this] { return title(); });
}

pf::Ref<GXMenuItem> GXBaseMenuItemLayerPopulator::menuItem() { return GXMenuItem::control(); }

pf::Ref<GXControl> GXBaseMenuItemLayerPopulator::dividerLayer() {
    auto divider = pf::make<GXHorizontalDividerControl>();
    // The title hook reads the stored object, so the label depends on what is set at the time of
    // the call; a missing title gives an empty label.
    divider->setLabel(title().value_or(""));
    return divider;
}

bool GXBaseMenuItemLayerPopulator::shouldUseMultilineItem(GXMenuItemLayerPopulatorDelegate* delegate) const {
    // A missing delegate and a delegate that does not answer both mean a single line.
    return delegate ? delegate->shouldUseMultilineItems().value_or(false) : false;
}

// Plain rows.

bool GXSimpleMenuItemPopulator::canHandleObject(const pf::Value& object) {
    return object.objectValueAs<GXSimpleMenuItem>() != nullptr;
}

pf::Ref<GXMenuItem> GXSimpleMenuItemPopulator::menuItem() {
    auto datum = object().objectValueAs<GXSimpleMenuItem>();
    auto row = GXMenuItem::control();
    if (!datum) return row;
    // Maps the datum's own type numbers to accessory numbers, which differ: type 1 gives accessory
    // 1, but type 3 gives 6 and type 5 gives 2.
    switch (datum->menuItemType()) {
        case 3:
        case 4: row->addAccessoryOfType(kGXMenuItemAccessorySpinner); break;
        case 5: row->addAccessoryOfType(kGXMenuItemAccessoryShuffle); break;
        case 1: row->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow); break;
        default: break;
    }
    if (datum->titlePosition() == 1)
        row->setTextWithAttributes(datum->title(), row->centeredTextAttributes());
    else
        row->setText(datum->title());
    // A virtual call, so a subclass of the datum can supply text that follows its state at the
    // moment the row is built.
    row->setRightJustifiedText(datum->rightJustifiedText());
    return row;
}

std::optional<std::string> GXSimpleMenuItemPopulator::title() {
    auto datum = object().objectValueAs<GXSimpleMenuItem>();
    return datum ? std::optional<std::string>(datum->title()) : std::nullopt;
}

// Accounts.

bool GXAccountMenuItemPopulator::canHandleObject(const pf::Value& object) {
    // The naming interface does not derive from pf::Object, so this is a cast across the object's
    // bases, which needs the run-time type. Any object that also implements the interface is
    // taken.
    return dynamic_cast<GXMenuItemAccountNaming*>(object.objectValue().get()) != nullptr;
}

pf::Ref<GXMenuItem> GXAccountMenuItemPopulator::menuItem() {
    auto row = GXMenuItem::control();
    row->setTextWithAttributes(title().value_or(""), row->centeredTextAttributes());
    return row;
}

std::optional<std::string> GXAccountMenuItemPopulator::title() {
    auto* account = dynamic_cast<GXMenuItemAccountNaming*>(object().objectValue().get());
    return account ? std::optional<std::string>(account->accountName()) : std::nullopt;
}

// Songs.

bool GXSongMenuItemPopulator::canHandleObject(const pf::Value& object) {
    GXMediaAsset* asset = assetOf(object);
    if (!asset) return false;
    // Assets of other media types are refused here, so being a GXMediaAsset is not enough to get a
    // song row.
    pf::Ref<GXMediaType> type = asset->mediaType();
    return sameType(type, GXMediaType::song()) || sameType(type, GXMediaType::audioBook()) ||
           sameType(type, GXMediaType::musicVideo());
}

pf::Ref<GXMenuItem> GXSongMenuItemPopulator::menuItem() {
    auto row = GXMenuItem::control();
    GXMediaAsset* asset = assetOf(object());
    if (!asset) return row;
    // A playable asset gets exactly one of three things at the right, tested in this order: the
    // video icon, the now-playing mark, the duration. A music video that is playing therefore
    // shows the video icon when the delegate asks for icons.
    if (asset->playable()) {
        GXMediaPlayerManagerInterface* manager = GXMediaPlayerManagerInterface::shared();
        pf::Ref<GXMediaPlayer> player = manager ? manager->activePlayer() : nullptr;
        // Without a player the state is 0, which is neither paused nor playing, so the row falls
        // through to the duration.
        int32_t state = player ? player->playerState() : 0;
        pf::IRef<GXMediaAsset> current = player ? player->media() : nullptr;
        bool iconForType = delegate() && delegate()->shouldShowMediaTypeIconInsteadOfDuration().value_or(false);
        if (iconForType && sameType(asset->mediaType(), GXMediaType::musicVideo()))
            row->addAccessoryOfType(kGXMenuItemAccessoryVideo);
        else if ((state == kPlayerPaused || state == kPlayerPlaying) && current.get() == asset)
            row->addAccessoryOfType(kGXMenuItemAccessoryNowPlaying);
        else
            row->setRightJustifiedText(timeStringForSeconds(std::trunc(double(asset->duration()))));
    } else {
        // An unplayable row shows no duration. If the asset is a GXDownload, states 0 and 1 add
        // the download mark, 2 the spinner, and 3 or more nothing; any other asset is only dimmed.
        row->setDimmed(true);
        if (auto* download = dynamic_cast<GXDownload*>(asset)) {
            int32_t state = download->qualifiedDownloadState();
            if (state < 2)
                row->addAccessoryOfType(kGXMenuItemAccessoryDownload);
            else if (state == 2)
                row->addAccessoryOfType(kGXMenuItemAccessorySpinner);
        }
    }
    row->setText(asset->title().value_or(""));
    // Asks the same question as menuItemHeightForObjectDelegate below. The two must stay in step,
    // or a two-line row would get the height of a single line.
    if (shouldUseMultilineItem(delegate())) row->setDetailedText(asset->artist().value_or(""));
    return row;
}

float GXSongMenuItemPopulator::menuItemHeightForObjectDelegate(const pf::Value&,
                                                               GXMenuItemLayerPopulatorDelegate* delegate) {
    auto theme = GXThemeInfo::sharedTheme();
    return shouldUseMultilineItem(delegate) ? theme->textImageNoThumbnailRowHeight() : theme->listRowHeight();
}

// Collections.

namespace {

// Shared by menuItem and the height method, so that the rows built without an image are also the
// ones given the plain list height.
std::vector<pf::Ref<GXMediaCollectionType>> folderItemTypes() {
    return {GXMediaCollectionType::lumoraArtist(), GXMediaCollectionType::compoundLumoraArtist(),
            GXMediaCollectionType::genre(), GXMediaCollectionType::composer()};
}

// Returns 0 when the type has no mark of its own; the caller then adds no second accessory.
int32_t playlistAccessory(const pf::Ref<GXMediaCollectionType>& type) {
    auto is = [&](const pf::Ref<GXMediaCollectionType>& other) { return type.get() == other.get(); };
    if (is(GXMediaCollectionType::lumoraSmartPlaylist())) return kGXMenuItemAccessorySmartPlaylist;
    if (is(GXMediaCollectionType::lumoraFolderPlaylist())) return kGXMenuItemAccessoryFolder;
    if (is(GXMediaCollectionType::lumoraPurchasesPlaylist())) return kGXMenuItemAccessoryPurchasedPlaylist;
    if (is(GXMediaCollectionType::lumoraMainMerrowPlaylist()) || is(GXMediaCollectionType::lumoraSavedMerrowPlaylist()))
        return kGXMenuItemAccessoryMerrowPlaylist;
    if (is(GXMediaCollectionType::lumoraPlaylist())) return kGXMenuItemAccessoryPlaylist;
    return 0;
}

}  // namespace

bool GXCollectionMenuItemPopulator::canHandleObject(const pf::Value& object) { return collectionOf(object) != nullptr; }

pf::Ref<GXMenuItem> GXCollectionMenuItemPopulator::menuItem() {
    auto row = GXMenuItem::control();
    GXMediaCollection* collection = collectionOf(object());
    if (!collection) return row;
    pf::Ref<GXMediaCollectionType> type = collection->collectionType();
    std::optional<std::string> title = collection->title();
    // The types are tested from playlists to folder-like types to everything else, and the last
    // branch alone sets an image and looks for digital extras. A playlist without a title gets no
    // menu arrow, while the other two branches add it regardless.
    if (contains(GXMediaCollectionType::playlistCollectionTypes(), type)) {
        if (title) row->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
        row->setText(title);
        row->setDetailedText(numItemsString());
        if (int32_t accessory = playlistAccessory(type)) row->addAccessoryOfType(accessory);
    } else if (contains(folderItemTypes(), type)) {
        row->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
        row->setText(title);
    } else {
        row->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
        row->setText(title);
        bool count = delegate() && delegate()->shouldShowNumItemsInsteadOfArtist().value_or(false);
        // The count replaces the artist only if the delegate answers true; no delegate or no
        // answer keeps the artist.
        row->setDetailedText(count ? numItemsString() : collection->artist());
        if (!GXMediaAssetDigitalExtraInfo::digitalExtraForObject(object()).isNull())
            row->addAccessoryOfType(kGXMenuItemAccessoryDigitalExtras);
        row->setImageProxyShouldCropAndFill(collection->imageProxy(), true);
    }
    return row;
}

float GXCollectionMenuItemPopulator::menuItemHeightForObjectDelegate(const pf::Value& object,
                                                                     GXMenuItemLayerPopulatorDelegate*) {
    auto theme = GXThemeInfo::sharedTheme();
    GXMediaCollection* collection = collectionOf(object);
    // Playlists are not in this list, so they get the image row height although menuItem sets no
    // image for them. So does a datum that is not a collection.
    if (collection && contains(folderItemTypes(), collection->collectionType())) return theme->listRowHeight();
    return theme->textImageRowHeight();
}

std::function<bool(const GXMediaAsset&)> GXCollectionMenuItemPopulator::allowedTypesPredicate() {
    std::vector<pf::Ref<GXMediaType>> types;
    if (delegate())
        if (auto asked = delegate()->mediaTypes()) types = *asked;
    // An empty list from the delegate is treated like no answer: the general music predicate
    // applies instead of one that would reject every asset.
    if (types.empty()) {
        pf::Ref<GXMediaTypesPredicate> music = GXMediaAccessUtilities::allowedMusicMediaTypesPredicate();
        return [music](const GXMediaAsset& asset) { return music->evaluateWithObject(asset); };
    }
    // Captures the list by value, because the returned function outlives this call's local
    // variables.
    return [types](const GXMediaAsset& asset) { return contains(types, asset.mediaType()); };
}

// What is counted depends on the collection: child collections for a playlist that has them,
// otherwise allowed assets. hasOnlySongs may be null.
int32_t GXCollectionMenuItemPopulator::numItemsInCollectionHasOnlySongs(const GXMediaCollection& collection,
                                                                       bool* hasOnlySongs) {
    auto allowed = allowedTypesPredicate();
    auto isSong = [](const GXMediaAsset& asset) { return sameType(asset.mediaType(), GXMediaType::song()); };
    if (contains(GXMediaCollectionType::playlistCollectionTypes(), collection.collectionType())) {
        auto children = collection.childCollections();
        if (!children.empty()) {
            int32_t n = 0;
            for (const auto& child : children) {
                auto assets = child->mediaAssets();
                // Adds 1 for a child with at least one allowed asset and 0 otherwise. Three
                // children, one of them holding nothing allowed, give 2, however many assets the
                // others have.
                n += std::any_of(assets.begin(), assets.end(), [&](const auto& a) { return a && allowed(*a); });
            }
            if (hasOnlySongs) *hasOnlySongs = false;
            return n;
        }
        int32_t n = 0;
        // Starts as true, so a playlist with no allowed assets yields a count of 0 and reports
        // only songs.
        bool allSongs = true;
        for (const auto& asset : collection.mediaAssets()) {
            if (!asset || !allowed(*asset)) continue;
            ++n;
            allSongs = allSongs && isSong(*asset);
        }
        if (hasOnlySongs) *hasOnlySongs = allSongs;
        return n;
    }
    std::optional<std::function<bool(const GXMediaAsset&)>> extra;
    // The delegate's extra filter narrows this branch only; playlists have returned above without
    // consulting it.
    if (delegate()) extra = delegate()->filterPredicate();
    int32_t n = 0;
    bool someNotSongs = false;
    for (const auto& asset : collection.mediaAssets()) {
        // The null test must come first because the predicates take references. An empty
        // std::function is skipped as well, since calling one throws.
        if (!asset || !allowed(*asset) || (extra && *extra && !(*extra)(*asset))) continue;
        ++n;
        someNotSongs = someNotSongs || !isSong(*asset);
    }
    // Here the flag is only ever lowered to false, so a caller that reads it has to set it to true
    // beforehand.
    if (hasOnlySongs && someNotSongs) *hasOnlySongs = false;
    return n;
}

std::optional<std::string> GXCollectionMenuItemPopulator::numItemsString() {
    GXMediaCollection* collection = collectionOf(object());
    if (!collection) return std::nullopt;
    // The stored count decides the path: 1 gives the single-item text at once, 49 is counted again
    // through the predicates, and 50 is shown as stored. The recount consults delegate(), so its
    // result can depend on the request being served.
    int32_t n = collection->count();
    if (n == 1) return GXLocalizedString("MusicSingleItem");
    // Large collections are not counted again: the stored count is close enough to show.
    if (n <= 49) n = numItemsInCollectionHasOnlySongs(*collection, nullptr);
    return pf::format(GXLocalizedString("MusicNumberOfItemsFormat"), int64_t(n));
}
