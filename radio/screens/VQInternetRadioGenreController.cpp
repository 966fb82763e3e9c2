/*
 * Shows the stations of one radio category as a list and hands the chosen one to the shared media
 * player manager. The category and station list arrive through the factory and are held as
 * members, and the code here runs no query of its own. List callbacks turn an index path into an
 * entry of the station list after a shared range check, so row numbers and list positions must
 * stay the same. Player notifications reload the list, because the now-playing mark is worked out
 * only while a row is being built.
 */
#include "radio/screens/VQInternetRadioGenreController.h"

#include "media/images/GXInternetRadioImageProxy.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXMusicContextMenuUtility.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLog.h"
#include "ui/controls/GXMetadataControl.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/lists/GXMetadataPreviewControl.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

constexpr const char* kLog = "InternetRadio";
constexpr uint32_t kInternetRadioClientType = 8;

GXMediaPlayerManager* manager() { return GXMediaPlayerManager::sharedInstance().get(); }

}  // namespace

// Returns null when there is no category, so callers must check the result before pushing it. An
// empty station list is accepted and gives a screen with zero rows.
pf::Ref<VQInternetRadioGenreController> VQInternetRadioGenreController::menuForRadioCategoryStations(
    pf::Ref<KRXDataCollection> category, std::vector<pf::Ref<KRXDataItem>> stations) {
    if (!category) return nullptr;
    return pf::make<VQInternetRadioGenreController>(std::move(category), std::move(stations));
}

VQInternetRadioGenreController::VQInternetRadioGenreController(pf::Ref<KRXDataCollection> category,
                                                               std::vector<pf::Ref<KRXDataItem>> stations)
    : GXDataQueryController(KRXDataServer::defaultServer()->dataClientOfType(kInternetRadioClientType),
                            kInternetRadioClientType),
      _radioCategory(std::move(category)),
      _stations(std::move(stations)) {
    mediaMenuView()->setTitle(_categoryName());
    // Both registrations are limited to this audio player object, so notifications posted by other
    // players don't reach the screen. Without an audio player at construction, nothing is
    // registered.
    if (pf::Ref<GXMediaPlayer> audio = manager()->audioPlayer()) {
        pf::Ref<pf::NotificationCenter> center = pf::NotificationCenter::defaultCenter();
        center->addObserverSelectorNameObject(this, &VQInternetRadioGenreController::_playerStateChanged,
                                              GXMPStateChanged, audio.get());
        center->addObserverSelectorNameObject(this, &VQInternetRadioGenreController::_playerStateChanged,
                                              GXMPCurrentAssetChanged, audio.get());
    }
}

VQInternetRadioGenreController::~VQInternetRadioGenreController() {
    // Names no notification, so this one call covers both registrations made in the constructor.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

// Gives an empty string for a null category, which the factory refuses but the constructor itself
// doesn't check.
std::string VQInternetRadioGenreController::_categoryName() const {
    return _radioCategory ? _radioCategory->valueForProperty(kKRXDataPropertyName).stringValue() : std::string();
}

// The one guard before indexing the station list. The null test must come first, since the rest
// reads through the pointer. With three stations, rows 0 to 2 pass while -1 and 3 fail; with none,
// every row fails. The section is not looked at.
bool VQInternetRadioGenreController::_inRange(const pf::IndexPath* path) const {
    return path && path->row() >= 0 && path->row() < int32_t(_stations.size());
}

pf::Ref<KRXDataItem> VQInternetRadioGenreController::dataItemAtIndexPath(const pf::IndexPath& path) {
    return _inRange(&path) ? _stations[size_t(path.row())] : nullptr;
}

std::optional<int32_t> VQInternetRadioGenreController::listNumberOfRowsInSection(GXListView&, int32_t) {
    return int32_t(_stations.size());
}

std::optional<pf::Ref<GXControl>> VQInternetRadioGenreController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    if (!_inRange(&path)) {
        _KRXLog(3, kLog, "Row %ld out of range for radio category %@", int64_t(path.row()), _categoryName());
        // This is a filled optional holding a null control, which is not the same answer as an
        // empty optional.
        return pf::Ref<GXControl>();
    }
    const pf::Ref<KRXDataItem>& station = _stations[size_t(path.row())];
    auto row = GXMenuItem::control();
    row->setText(station->valueForProperty(kKRXDataPropertyName).stringValue());
    row->setObject(pf::Value(pf::Ref<pf::Object>(station)));
    // The mark reflects the player at the moment the row is built, and a paused station keeps it.
    // A later change shows only once the list reloads and asks for the row again.
    if (auto asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(station); asset && asset->isPlayingOrPaused())
        row->addAccessoryOfType(kGXMenuItemAccessoryNowPlaying);
    return pf::Ref<GXControl>(row);
}

// Builds a new preview for each focused row and installs it only after its metadata is filled in.
// A bad or null path returns false and leaves the current preview in place.
bool VQInternetRadioGenreController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!_inRange(path)) {
        _KRXLog(3, kLog, "InternetRadio: Focused row %ld out of range for radio category %@",
                int64_t(path ? path->row() : -1), _categoryName());
        return false;
    }
    const pf::Ref<KRXDataItem>& station = _stations[size_t(path->row())];
    auto preview = pf::make<GXMetadataPreviewControl>();
    preview->setShowsMetadataImmediately(true);
    // The image is requested by category name, not by station, so all rows of this screen pass the
    // same name.
    preview->setImageProxy(pf::IRef<GXImageProxy>(pf::make<GXInternetRadioImageProxy>(_categoryName())));
    if (GXMetadataControl* metadata = preview->metadataControl()) {
        metadata->setTitle(station->valueForProperty(kKRXDataPropertyName).stringValue());
        const pf::Value summary = station->valueForProperty(kKRXDataPropertyDescription);
        if (!summary.isNull()) metadata->setSummary(summary.stringValue());
        // Labels and values are matched by position, so each append to one needs an append to the
        // other. A station with the genre "Jazz" gets two pairs, genre then duration; one with an
        // empty genre gets just the duration pair, whose value is a fixed localized text.
        pf::Value labels = pf::Value::array();
        pf::Value values = pf::Value::array();
        const std::string genre = station->valueForProperty(kKRXDataPropertyGenre).stringValue();
        if (!genre.empty()) {
            labels.append(pf::Value(localizedStoreString("MetadataGenre")));
            values.append(pf::Value(genre));
        }
        labels.append(pf::Value(localizedStoreString("MetadataDuration")));
        values.append(pf::Value(localizedStoreString("MetadataContinuousDuration")));
        metadata->setMetadataWithLabels(values, labels);
    }
    mediaMenuView()->setPreview(preview);
    return true;
}

bool VQInternetRadioGenreController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!_inRange(path)) {
        _KRXLog(3, kLog, "InternetRadio: Focused row %ld out of range for radio category %@",
                int64_t(path ? path->row() : -1), _categoryName());
        return false;
    }
    GXSoundHandler::playSound(1);
    // Passes the whole station list along with the row, so the index is relative to that list.
    // Choosing the third of five stations sends index 2 and all five items.
    manager()->presentKRXMediaAssetAtIndexInItemList(path->row(), _stations);
    return true;
}

bool VQInternetRadioGenreController::listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    return listDidSelectItemAtIndexPath(list, path);
}

std::string VQInternetRadioGenreController::accessibilityScreenContent() const {
    // The cast gives null both when no preview is set and when it is of another type; either way
    // the result is an empty string.
    auto* preview = dynamic_cast<GXMetadataPreviewControl*>(mediaMenuView()->preview());
    if (!preview || !preview->metadataControl()) return std::string();
    return preview->metadataControl()->accessibilityScreenContent();
}

std::vector<pf::IRef<GXProvider>> VQInternetRadioGenreController::providersForContextMenu() {
    GXListView* list = mediaMenuView()->list();
    pf::Ref<pf::IndexPath> path = list ? list->selectedIndexPath() : nullptr;
    pf::Ref<KRXDataItem> station = path ? dataItemAtIndexPath(*path) : nullptr;
    if (!station) return {};
    // The callback holds a weak reference, so an open menu doesn't keep the screen alive, and a
    // choice made after the screen is gone does nothing.
    pf::Weak<VQInternetRadioGenreController> weak(this);
    pf::IRef<GXProvider> provider = GXMusicContextMenuUtility::utility()->contextMenuProviderForObject(
        pf::Value(pf::Ref<pf::Object>(station)), [weak](const pf::Value& sender) {
            if (auto self = weak.strongRef()) self->_handleContextMenuSelection(sender);
        });
    if (!provider) return {};
    return {provider};
}

void VQInternetRadioGenreController::_handleContextMenuSelection(const pf::Value& sender) {
    GXSoundHandler::playSound(1);
    GXListView* list = mediaMenuView()->list();
    // The selected row is looked up again here, not carried over from when the menu was built, so
    // the action applies to the station selected now. If nothing valid is selected, the choice is
    // dropped after the sound has played.
    pf::Ref<pf::IndexPath> path = list ? list->selectedIndexPath() : nullptr;
    pf::Ref<KRXDataItem> station = path ? dataItemAtIndexPath(*path) : nullptr;
    if (!station) return;
    GXMusicContextMenuUtility::utility()->handleSelectionForObjectSenderContext(
        pf::Value(pf::Ref<pf::Object>(station)), sender.objectValue(), pf::Value(pf::Ref<pf::Object>(this)));
}

void VQInternetRadioGenreController::_playerStateChanged(pf::Notification* notification) {
    // An inactive screen skips plain state changes but still reloads when the current asset
    // changes. A null notification counts as a state change, and the null test comes before its
    // name is read.
    if (!active() && !(notification && notification->name() == GXMPCurrentAssetChanged)) return;
    if (GXListView* list = mediaMenuView()->list()) list->reload();
}
