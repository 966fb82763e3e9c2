/*
 * Runs the page of one radio genre: it queries the genre's stations, lists them by section and
 * plays a short preview of a chosen one. Pushing the page starts the query and a delayed spinner;
 * the completion stores the sections and replaces the view with the list or an alert. The list
 * then pulls its rows from those stored sections. Focusing a row fills the preview pane, and
 * playing it adds the station, toggles the running preview or starts a new one. The preview
 * controller reports back through handlers that update the row's progress and the pane, so both
 * follow one shared preview.
 */
#include "radio/screens/KRXRadioStoreGenreController.h"

#include "media/model/GXKRXDataImageProxy.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "radio/screens/KRXRadioScreenParts.h"
#include "radio/screens/KRXRadioStationPreviewView.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "radio/service/KRXRadioUtilites.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXActionButtonMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {
constexpr int32_t kStationsPriority = 1;
// Unscaled height; it goes through GXScaleHeightToScreen before the list gets it.
constexpr float kRowHeight = 52;
constexpr int32_t kNothingToPreviewSound = 18;
constexpr int32_t kNoStationsError = 300;

pf::IRef<GXImageProxy> proxyOf(const pf::Ref<KRXDataObject>& object) {
    return pf::IRef<GXImageProxy>(GXKRXDataImageProxy::imageProxyWithMediaObject(object));
}

// Gives null when no row is visible at the path or the row is of another type, so each caller
// tests the result.
KRXActionButtonMenuItem* rowOf(GXListView& list, const pf::IndexPath& path) {
    return dynamic_cast<KRXActionButtonMenuItem*>(list.visibleRowAtIndexPath(path));
}

GXMenuItem* menuItemOf(GXListView& list, const pf::IndexPath& path) {
    KRXActionButtonMenuItem* row = rowOf(list, path);
    return row ? row->menuItem() : nullptr;
}
}  // namespace

KRXRadioStoreGenreController::KRXRadioStoreGenreController(pf::Ref<KRXDataCollection> genreNode)
    : _parentNode(std::move(genreNode)), _dataClient(KRXRadioDataClient::radioDataClient()) {}

// The timer would otherwise outlive the page and fire for nothing, and an unfinished query would
// go on working for a page that is gone.
KRXRadioStoreGenreController::~KRXRadioStoreGenreController() {
    if (auto timer = _spinnerTimer.strongRef()) timer->invalidate();
    if (_subgenreQuery) _subgenreQuery->cancelProcessing();
}

GXMediaMenuView* KRXRadioStoreGenreController::mediaMenuView() const { return dynamic_cast<GXMediaMenuView*>(view()); }

// The list reads its rows back from this controller, so _sections has to be filled before this
// runs. Without a genre node the title is empty.
void KRXRadioStoreGenreController::_buildList() {
    auto menu = pf::make<GXMediaMenuView>();
    menu->setTitle(_parentNode ? _parentNode->valueForProperty(kKRXDataPropertyName).stringValue() : std::string());
    menu->list()->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    menu->list()->setDelegate(pf::IWeak<GXListViewDelegate>(this));
    setView(menu);
}

void KRXRadioStoreGenreController::wasPushed() {
    GXViewController::wasPushed();
    // Sections survive a pop, so pushing the page again shows them without a new query. An
    // existing menu is kept as it is.
    if (_sections.count()) {
        if (!mediaMenuView()) _buildList();
        return;
    }
    // At most one query is current; an earlier one is cancelled before it is replaced.
    if (_subgenreQuery) _subgenreQuery->cancelProcessing();
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypePlaylists);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
        kKRXDataPropertyGenre, kKRXDataQueryFilterOpEqual, _parentNode ? _parentNode->valueForProperty(kKRXDataPropertyID) : pf::Value()));
    // Must be stored before submitting, because the completion compares its own query with this
    // member to tell whether it is still wanted.
    _subgenreQuery = query;
    setView(nullptr);
    if (auto timer = _spinnerTimer.strongRef()) timer->invalidate();
    pf::Weak<KRXRadioStoreGenreController> weak(this);
    // Fires once, and shows the spinner only if the answer takes longer than the delay, so a quick
    // reply doesn't make it flash. The weak capture keeps the timer from holding the page alive.
    auto timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kSpinnerDelay, false, [weak](pf::Timer*) {
        if (auto self = weak.strongRef()) self->_spinnerTimerHandler();
    });
    _spinnerTimer = timer;
    if (!_dataClient) return;
    // Unlike the timer, the completion holds the controller strongly, so it stays valid until that
    // block is released. The main queue is used because the block changes views.
    pf::Ref<KRXRadioStoreGenreController> self(this);
    _dataClient->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, kStationsPriority, pf::DispatchQueue::main(), [self, query] {
        // Only the query still in flight fills the list; a cancelled or replaced one does nothing.
        if (query != self->_subgenreQuery || query->status() == kKRXDataQueryStatusCancelled) return;
        // Stored before the list is built, since both the section count tested below and the rows
        // come from it.
        self->_sections = query->results();
        self->_subgenreQuery = nullptr;
        // A timer still pending would later put the wait prompt over the finished list or the
        // alert.
        if (auto pending = self->_spinnerTimer.strongRef()) pending->invalidate();
        self->_spinnerTimer = nullptr;
        // With no sections an alert takes the list's place. As _sections stays empty, the next
        // push queries again instead of reusing a result.
        if (self->_numberOfSections() > 0)
            self->_buildList();
        else
            self->setView(GXAlertControl::alertForError(*errorWithGXError(kNoStationsError)));
    });
}

void KRXRadioStoreGenreController::_spinnerTimerHandler() {
    // The timer has fired and has nothing left to cancel. The prompt stays until the completion
    // sets another view.
    _spinnerTimer = nullptr;
    setView(pf::make<GXWaitPromptControl>());
}

void KRXRadioStoreGenreController::wasPopped() {
    GXViewController::wasPopped();
    // Clearing the member after cancelling makes the completion's identity test fail too, so a
    // late reply can't fill a page that was popped. The sections already loaded are kept for the
    // next push.
    if (_subgenreQuery) _subgenreQuery->cancelProcessing();
    _subgenreQuery = nullptr;
    _releasePreview();
}

// The controller is moved out of the member before it is stopped, so a stop handler that runs
// during the call finds no current preview and the pane falls back to the station's own artwork.
void KRXRadioStoreGenreController::_releasePreview() {
    // Stopped here rather than left to its release: whoever else still holds it, its sound ends.
    if (pf::Ref<KRXRadioStationPreviewController> old = std::move(_stationPreviewController)) old->stop();
    _stationPreviewController = nullptr;
}

// Reports on each activation, not just on the first push.
void KRXRadioStoreGenreController::controlWasActivated() {
    GXViewController::controlWasActivated();
    if (auto client = KRXRadioDataClient::radioDataClient())
        if (auto metrics = client->metricsController()) metrics->reportViewedGenrePageForGenre(_parentNode);
}

// ---- Sections ---------------------------------------------------------------------------------

int32_t KRXRadioStoreGenreController::_numberOfSections() const { return int32_t(_sections.count()); }

// Each section is itself an array of stations. An index out of range gives an empty array, so
// counts come out as 0 and row lookups as null: with 2 sections, both -1 and 2 end up there.
pf::Value KRXRadioStoreGenreController::_stationsForSectionAtIndex(int32_t section) const {
    if (section < 0 || section >= _numberOfSections()) return pf::Value::array();
    return _sections[size_t(section)];
}

int32_t KRXRadioStoreGenreController::_numberOfStationsInSectionAtIndex(int32_t section) const {
    return int32_t(_stationsForSectionAtIndex(section).count());
}

// Null for a path outside the sections or rows, for instance one kept from before the list
// changed. Callers test for it.
pf::Ref<KRXDataCollection> KRXRadioStoreGenreController::_stationForRowAtIndexPath(const pf::IndexPath& path) const {
    pf::Value stations = _stationsForSectionAtIndex(path.section());
    if (path.row() < 0 || size_t(path.row()) >= stations.count()) return nullptr;
    return stations[size_t(path.row())].objectValueAs<KRXDataCollection>();
}

// Compares stations by equality rather than by pointer, as the same station may be represented by
// another object. It stays true after the preview has stopped, which is why callers that need
// sound also ask isRunning().
bool KRXRadioStoreGenreController::_previewsStation(const KRXDataCollection& station) const {
    return _stationPreviewController && _stationPreviewController->collection() &&
           _stationPreviewController->collection()->isEqual(station);
}

// ---- The list ---------------------------------------------------------------------------------

std::optional<int32_t> KRXRadioStoreGenreController::numberOfSectionsInList(GXListView&) { return _numberOfSections(); }

std::optional<int32_t> KRXRadioStoreGenreController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return _numberOfStationsInSectionAtIndex(section);
}

std::optional<pf::Ref<GXControl>> KRXRadioStoreGenreController::listSectionHeaderForSection(GXListView&, int32_t section) {
    // Dividers go between sections, not above the first: with 3 sections, sections 1 and 2 get
    // one, and a single section gets none.
    if (_numberOfSections() < 2 || section == 0) return pf::Ref<GXControl>();
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setDrawsLine(true);
    return pf::Ref<GXControl>(divider);
}

// Builds a fresh row on each call, so whatever the row should show of playback has to be restored
// here from the current state.
std::optional<pf::Ref<GXControl>> KRXRadioStoreGenreController::listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) {
    auto row = pf::make<KRXActionButtonMenuItem>();
    auto item = GXMenuItem::control();
    pf::Ref<KRXDataCollection> station = _stationForRowAtIndexPath(path);
    if (station) item->setText(station->valueForProperty(kKRXDataPropertyName).stringValue());
    row->setMenuItem(item);
    auto button = GXButtonControl::actionButtonWithTitleSubtitleBadge(nullptr, nullptr, nullptr);
    button->setImage(imageFromPrimaryBundle("ButtonAddGlyph", "png"));
    button->setHighlightedImage(imageFromPrimaryBundle("ButtonAddGlyphActive", "png"));
    button->setAccessibilityLabel(GXLocalizedStringManager::accessibilityLocalizedStringForKey("addStation"));
    button->setCenterImage(true);
    // Starts out invisible; the focus handlers below reveal and hide it.
    button->setAlpha(0);
    row->setActionButton(button);
    row->setActionButtonPreferredSize(KRXNormFromSize({53, 53}, 1));
    if (!station) return pf::Ref<GXControl>(row);
    auto radio = pf::dynamicCast<KRXRadioDataClient>(_dataClient);
    // The playing mark needs both the preview flag and an equal station hash. Otherwise a row
    // whose station is being previewed by this page gets the progress mark back at the
    // controller's current value, so a row rebuilt in mid-preview doesn't start from nothing.
    pf::Ref<KRXDataCollection> playing = radio ? radio->currentPlayingStation() : nullptr;
    if (playing && playing->valueForProperty(kKRXDataPropertyStationIsPreview).boolValue() &&
        playing->valueForProperty(kKRXDataPropertyStationHash) == station->valueForProperty(kKRXDataPropertyStationHash)) {
        item->addAccessoryOfType(kAccessoryNowPlaying);
    } else if (_previewsStation(*station) && _stationPreviewController->isRunning()) {
        item->addAccessoryOfType(kAccessoryProgress);
        item->setProgressRemoveOnCompletion(_stationPreviewController->subProgress(), false);
    }
    return pf::Ref<GXControl>(row);
}

std::optional<float> KRXRadioStoreGenreController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    return GXScaleHeightToScreen(kRowHeight);
}

bool KRXRadioStoreGenreController::listWillFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    // The row losing the focus hides its add button again.
    if (pf::Ref<pf::IndexPath> focused = list.selectedIndexPath())
        if (KRXActionButtonMenuItem* row = rowOf(list, *focused)) KRXRadioActionButtonRowWillLoseFocus(*row);
    return path != nullptr;
}

// Runs after the selection has changed, which the pane update relies on because it reads the
// selected path from the list.
bool KRXRadioStoreGenreController::listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path) return false;
    if (KRXActionButtonMenuItem* row = rowOf(list, *path)) KRXRadioActionButtonRowDidTakeFocus(*row, kAddButtonFadeDuration);
    _updatePreviewWithStation(_stationForRowAtIndexPath(*path));
    return true;
}

bool KRXRadioStoreGenreController::listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    return listDidPlayItemAtIndexPath(list, path);
}

// Hands over the artwork of the track after the current one ahead of time. Nothing happens when
// there is no next track or the pane isn't showing.
void KRXRadioStoreGenreController::_loadNextTrackArtwork(KRXRadioStationPreviewController& controller) {
    GXMediaMenuView* menu = mediaMenuView();
    auto* pane = menu ? dynamic_cast<KRXRadioStationPreviewView*>(menu->preview()) : nullptr;
    if (pf::Ref<KRXDataItem> next = controller.nextTrack(); next && pane) pane->loadPosterWithImageProxy(proxyOf(next));
}

// Has three outcomes: the focused add button adds the station, a station already held for preview
// is stopped or restarted, and any other station replaces the preview.
bool KRXRadioStoreGenreController::listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path) return false;
    pf::Ref<KRXDataCollection> station = _stationForRowAtIndexPath(*path);
    if (!station) return false;
    pf::Ref<pf::IndexPath> selected = list.selectedIndexPath();
    pf::Ref<KRXActionButtonMenuItem> row(selected ? rowOf(list, *selected) : nullptr);
    // The first test of activeControl() matters: without it, a row with neither an active control
    // nor a button would compare null with null and count as an add.
    if (row && row->activeControl() && row->activeControl() == row->actionButton()) {
        KRXRadioUtilites::playbackAddingStation(station);
        if (row->menuItem()) row->menuItem()->removeAccessoryOfType(kAccessoryNowPlaying);
        // Adding the station ends its preview, or that of whichever station was held.
        _releasePreview();
        return true;
    }
    // Reuses the controller, whose handlers are still attached, instead of building another for
    // the same station.
    if (_previewsStation(*station)) {
        if (_stationPreviewController->isRunning())
            _stationPreviewController->stop();
        else
            _stationPreviewController->start();
        return true;
    }
    // The old preview is stopped before the new one is stored, so this page doesn't run two at
    // once.
    _releasePreview();
    auto preview = pf::make<KRXRadioStationPreviewController>(station, _dataClient);
    _stationPreviewController = preview;
    // The handlers run after this call has returned, so they keep the list alive and use their own
    // copy of the path rather than the caller's pointer. The controller itself is captured weakly:
    // it owns the preview, and a strong capture would close a cycle.
    pf::Ref<GXListView> keptList(&list);
    pf::Ref<pf::IndexPath> keptPath = pf::IndexPath::make(path->section(), path->row());
    pf::Weak<KRXRadioStoreGenreController> weak(this);
    preview->setOnStart([row](KRXRadioStationPreviewController&) {
        if (row && row->menuItem()) row->menuItem()->addAccessoryOfType(kAccessoryProgress);
    });
    // Progress goes to whichever row is visible at the path now, since rows can be rebuilt while
    // scrolling. The pane and the next artwork are refreshed only while the overall progress is 0,
    // not on each later update.
    preview->setOnProgressUpdate([weak, keptList, keptPath](KRXRadioStationPreviewController& controller) {
        if (GXMenuItem* item = menuItemOf(*keptList, *keptPath)) item->setProgressRemoveOnCompletion(controller.subProgress(), false);
        auto self = weak.strongRef();
        if (!self || controller.progress() != 0) return;
        self->_updatePreviewStationMetadata();
        self->_loadNextTrackArtwork(controller);
    });
    preview->setOnTrackChanged([weak, keptList, keptPath](KRXRadioStationPreviewController& controller) {
        // The new track starts from zero. Passing false keeps the accessory in place between
        // tracks.
        if (GXMenuItem* item = menuItemOf(*keptList, *keptPath)) item->setProgressRemoveOnCompletion(0, false);
        auto self = weak.strongRef();
        if (!self) return;
        self->_updatePreviewStationMetadata();
        self->_loadNextTrackArtwork(controller);
    });
    // A total of 0 means nothing was played, and a sound says so. Reaching exactly 1 shows the
    // progress as complete, while stopping early, say at 0.4, removes the mark at once.
    preview->setOnStop([weak, keptList, keptPath](KRXRadioStationPreviewController&, double total, float progress) {
        if (total == 0) GXSoundHandler::playSound(kNothingToPreviewSound);
        if (GXMenuItem* item = menuItemOf(*keptList, *keptPath)) {
            if (progress == 1)
                item->setProgress(1.0f);
            else
                item->removeAccessoryOfType(kAccessoryProgress);
        }
        if (auto self = weak.strongRef()) self->_updatePreviewStationMetadata();
    });
    // Started last, so that handlers for the first events are already in place.
    preview->start();
    return true;
}

// ---- The preview pane ---------------------------------------------------------------------------

void KRXRadioStoreGenreController::_updatePreviewWithStation(const pf::Ref<KRXDataCollection>& station) {
    GXMediaMenuView* menu = mediaMenuView();
    if (!menu) return;
    // Stays null when the path has no station, and setting that below clears the preview pane.
    pf::Ref<KRXRadioStationPreviewView> pane;
    if (station) {
        // An existing pane is reused as focus moves from row to row; a new one is made when the
        // menu has none of this type.
        pane = pf::Ref<KRXRadioStationPreviewView>(dynamic_cast<KRXRadioStationPreviewView*>(menu->preview()));
        if (!pane) pane = pf::make<KRXRadioStationPreviewView>();
        // While the focused station is being previewed, the pane shows the artwork of the current
        // track; otherwise it shows the station's.
        pf::Ref<KRXDataItem> track = _previewsStation(*station) && _stationPreviewController->isRunning()
                                         ? _stationPreviewController->currentTrack()
                                         : nullptr;
        pane->setImageProxy(track ? proxyOf(track) : proxyOf(station));
    }
    menu->setPreview(pane);
    _updatePreviewStationMetadata();
}

// Follows the selected row, not the previewed station. If station A is playing while the focus is
// on B, the preview handlers that call this leave B's artwork in the pane and show no track text.
void KRXRadioStoreGenreController::_updatePreviewStationMetadata() {
    GXMediaMenuView* menu = mediaMenuView();
    auto* pane = menu ? dynamic_cast<KRXRadioStationPreviewView*>(menu->preview()) : nullptr;
    if (!pane) return;
    pf::Ref<pf::IndexPath> selected = menu->list()->selectedIndexPath();
    pf::Ref<KRXDataCollection> station = selected ? _stationForRowAtIndexPath(*selected) : nullptr;
    if (!station) return;
    if (_previewsStation(*station) && _stationPreviewController->isRunning()) {
        // The metadata view is made once and updated from then on, until the branch below takes it
        // away.
        pf::Ref<KRXRadioStationPreviewMetadataView> metadata(dynamic_cast<KRXRadioStationPreviewMetadataView*>(pane->metadataControl().get()));
        if (!metadata) {
            metadata = pf::make<KRXRadioStationPreviewMetadataView>();
            pane->setMetadataControl(metadata);
        }
        metadata->setTitle(station->valueForProperty(kKRXDataPropertyName).stringValue());
        if (pf::Ref<KRXDataItem> track = _stationPreviewController->currentTrack()) {
            std::string name = track->valueForProperty(kKRXDataPropertyName).stringValue();
            std::string artist = track->valueForProperty(kKRXDataPropertyArtistName).stringValue();
            if (!name.empty()) {
                // The artist decides which text is used: a track without one takes the key without
                // the WithArtist ending. Both values are passed to the format either way.
                std::string format = localizedStoreString(artist.empty() ? "RadioGenrePreviewFeaturedTrack"
                                                                         : "RadioGenrePreviewFeaturedTrackWithArtist");
                metadata->setDescription(pf::format(format, name, artist));
            }
            pane->setImageProxy(proxyOf(track));
        } else {
            pane->setImageProxy(proxyOf(station));
        }
        // Comes after the title, description and image are set, so the pane is told once about the
        // whole change.
        pane->metadataUpdated();
    } else {
        // Without a running preview the pane goes back to the station's image and loses its track
        // text.
        pane->setImageProxy(proxyOf(station));
        pane->setMetadataControl(nullptr);
    }
}
