/*
 * Loads the genre groups with one query to the radio data client and shows them in a media menu
 * below a fixed first row. A load starts when the screen is pushed, or when the window's bounds
 * change while it is active, and a one-shot timer puts up the loading prompt if the answer is
 * slow. The answer fills _genreSections, and _setupStoreView then builds either the menu or an
 * alert. The list callbacks all read _genreSections through the same index helpers, in which list
 * section 0 is the fixed row and section n is group n - 1. Queries, timers and views are meant for
 * the main thread, where the completion also runs.
 */
#include "radio/screens/KRXRadioAddController.h"

#include "media/model/GXKRXDataImageProxy.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "radio/screens/KRXRadioCreateStationController.h"
#include "radio/screens/KRXRadioScreenParts.h"
#include "radio/screens/KRXRadioStoreGenreController.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMediaPreviewControlFactory.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <cstdlib>

namespace {
constexpr int32_t kGenresPriority = 1;
constexpr int32_t kAccessoryMenuArrow = 1;
// A design height; listHeightForItemAtIndexPath scales it to the screen before the list uses it.
constexpr float kRowHeight = 52;
constexpr int32_t kDesign1080p = 2;
constexpr int32_t kUnavailableAlertType = 2;
}  // namespace

// The data client is looked up once, here, and may be null, so the code that uses it checks it
// first.
KRXRadioAddController::KRXRadioAddController()
    : _dataClient(KRXDataServer::defaultServer()->dataClientOfType(kKRXDataClientTypeRadio)) {
    setTitle(localizedStoreString("RadioAddStationTitle"));
    setIdentifier("RadioAddStationTitle");
    setShowsHeader(true);
}

// The timer's block holds the controller only weakly, so the timer can outlive it and has to be
// stopped here.
KRXRadioAddController::~KRXRadioAddController() {
    if (auto timer = _spinnerTimer.strongRef()) timer->invalidate();
    if (_pendingQuery) _pendingQuery->cancelProcessing();
}

// ---- Loading ----------------------------------------------------------------------------------

void KRXRadioAddController::_executeDataQuery() {
    // At most one load is current: an earlier one is cancelled and forgotten before the new query
    // takes its place in _pendingQuery.
    if (_pendingQuery) _pendingQuery->cancelProcessing();
    _pendingQuery = nullptr;
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyGenre, kKRXDataQueryFilterOpEqual, pf::Value(true)));
    // Stored before the query is submitted, because the completion accepts an answer only if its
    // query is still the one in this field.
    _pendingQuery = query;
    if (!_dataClient) return;
    pf::Ref<KRXRadioAddController> self(this);
    // The block holds the controller strongly, so the controller lives at least as long as the
    // client keeps the handler. It runs on the main queue, which lets it touch the views directly.
    _dataClient->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, kGenresPriority, pf::DispatchQueue::main(), [self, query] {
        if (auto timer = self->_spinnerTimer.strongRef()) timer->invalidate();
        self->_spinnerTimer = nullptr;
        // A cancelled or replaced load keeps the screen as it is.
        if (query->status() == kKRXDataQueryStatusCancelled || query != self->_pendingQuery) return;
        // The results must be in place before _setupStoreView runs, since that method and the
        // list's data source callbacks read them from this field.
        self->_genreSections = query->results();
        self->_setupStoreView();
        self->_pendingQuery = nullptr;
    });
}

// The timer fires once, kSpinnerDelay seconds after the start. An answer that comes sooner
// invalidates it, so a quick load goes straight to the menu without flashing the prompt.
void KRXRadioAddController::_startQueryThenShowSpinnerIfNeeded() {
    _executeDataQuery();
    if (auto timer = _spinnerTimer.strongRef()) timer->invalidate();
    pf::Weak<KRXRadioAddController> weak(this);
    auto timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kSpinnerDelay, false, [weak](pf::Timer*) {
        if (auto self = weak.strongRef()) self->_showSpinner();
    });
    // The field is a weak reference, so hasSpinnerTimer() turns false by itself once the timer
    // object is gone.
    _spinnerTimer = timer;
}

// The prompt replaces the whole view and stays until _setupStoreView, a deactivation or a change
// of bounds sets another one.
void KRXRadioAddController::_showSpinner() {
    _spinnerTimer = nullptr;
    setView(KRXRadioLoadingPrompt());
}

void KRXRadioAddController::_setupStoreView() {
    // An answer without groups is a finished load too: the alert is shown and no menu is built.
    if (_genreSections.count() == 0) {
        setView(GXAlertControl::alertOfTypeTitledPrimaryTextSecondaryText(kUnavailableAlertType, std::nullopt,
                                                                          localizedStoreString("RadioUnavailable"),
                                                                          localizedStoreString("RadioUnavailableDescription")));
        return;
    }
    auto menu = pf::make<GXMediaMenuView>();
    auto header = pf::make<GXHeaderControl>();
    header->setTitle(localizedStoreString("RadioAddStationTitle"));
    menu->setListHeader(header);
    menu->setHeaderSpaceAbove(float(KRXNormFromHeight(18, kDesign1080p)));
    menu->setHeaderSpaceBelow(float(KRXNormFromHeight(45, kDesign1080p)));
    // The menu is set up completely, data source and delegate included, before setView puts it on
    // the screen. Both links are weak, so the list does not keep its controller alive.
    menu->list()->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    menu->list()->setDelegate(pf::IWeak<GXListViewDelegate>(this));
    _mediaMenuView = menu;
    setView(menu);
}

// ---- Lifecycle --------------------------------------------------------------------------------

void KRXRadioAddController::wasPushed() {
    GXViewController::wasPushed();
    // Loads only when nothing was loaded before and the client is already connected. A loaded but
    // empty answer is not null and does not start another load here.
    if (_genreSections.isNull() && _dataClient && _dataClient->status() == kKRXDataClientStatusConnected)
        _startQueryThenShowSpinnerIfNeeded();
}

void KRXRadioAddController::controlWasActivated() {
    GXViewController::controlWasActivated();
    if (auto client = KRXRadioDataClient::radioDataClient())
        if (auto metrics = client->metricsController()) metrics->reportViewedAddStationPage();
}

void KRXRadioAddController::controlWasDeactivated() {
    GXViewController::controlWasDeactivated();
    // Without a pending load there is nothing to undo, and a menu that was already built stays.
    // Otherwise the load is cancelled, its timer stopped and a loading prompt that may be showing
    // is removed.
    if (!_pendingQuery) return;
    _pendingQuery->cancelProcessing();
    _pendingQuery = nullptr;
    if (auto timer = _spinnerTimer.strongRef()) timer->invalidate();
    _spinnerTimer = nullptr;
    setView(nullptr);
}

void KRXRadioAddController::windowMaxBoundsChanged() {
    GXViewController::windowMaxBoundsChanged();
    // The menu's header spacing was computed when it was built, so the menu is dropped and not
    // resized. The genres go with it, and an active screen loads them again at once.
    setView(nullptr);
    _genreSections = pf::Value();
    if (active()) _startQueryThenShowSpinnerIfNeeded();
}

// ---- The list ---------------------------------------------------------------------------------

pf::Value KRXRadioAddController::_genresForSectionAtIndex(int32_t section) const {
    // List sections are one ahead of the groups. With three groups, sections 1 to 3 give groups 0
    // to 2, while sections 0 and 4 give an empty array, which callers see as a section without
    // rows.
    if (section < 1 || size_t(section) > _genreSections.count()) return pf::Value::array();
    return _genreSections[size_t(section - 1)];
}

// Returns the genre collection of a row. The first row and any path out of range give null,
// because _genresForSectionAtIndex answers section 0 with an empty array.
pf::Ref<KRXDataCollection> KRXRadioAddController::_stationForRowAtIndexPath(const pf::IndexPath& path) const {
    pf::Value genres = _genresForSectionAtIndex(path.section());
    if (path.row() < 0 || size_t(path.row()) >= genres.count()) return nullptr;
    return genres[size_t(path.row())].objectValueAs<KRXDataCollection>();
}

std::string KRXRadioAddController::_titleForRowAtIndexPath(const pf::IndexPath& path) const {
    if (path.section() == 0) return localizedStoreString("RadioCreateStationMenu");
    pf::Ref<KRXDataCollection> genre = _stationForRowAtIndexPath(path);
    return genre ? genre->valueForProperty(kKRXDataPropertyName).stringValue() : std::string();
}

// One more than the groups, for the fixed row; before a load has finished this is 1.
std::optional<int32_t> KRXRadioAddController::numberOfSectionsInList(GXListView&) { return int32_t(_genreSections.count()) + 1; }

std::optional<int32_t> KRXRadioAddController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    if (section == 0) return 1;
    return int32_t(_genresForSectionAtIndex(section).count());
}

std::optional<pf::Ref<GXControl>> KRXRadioAddController::listSectionHeaderForSection(GXListView&, int32_t section) {
    // A null control inside a filled optional is an answer, namely no header, and differs from
    // returning nullopt. Only the first genre section's divider carries a label; the later ones
    // are plain lines.
    if (section == 0) return pf::Ref<GXControl>();
    auto divider = pf::make<GXHorizontalDividerControl>();
    if (section == 1) divider->setLabel(localizedStoreString("RadioNewStationGenre"));
    return pf::Ref<GXControl>(divider);
}

std::optional<pf::Ref<GXControl>> KRXRadioAddController::listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) {
    auto item = GXMenuItem::control();
    item->setText(_titleForRowAtIndexPath(path));
    item->addAccessoryOfType(kAccessoryMenuArrow);
    return pf::Ref<GXControl>(item);
}

// The ID is the genre's number in decimal, so it names the same genre even if a reload moves it to
// another row. listIndexPathForItemID turns it back into a path.
std::optional<std::string> KRXRadioAddController::listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) {
    if (path.section() == 0) return std::string(kCreationItemIdentifier);
    pf::Ref<KRXDataCollection> genre = _stationForRowAtIndexPath(path);
    if (!genre) return std::nullopt;
    return std::to_string(genre->valueForProperty(kKRXDataPropertyID).intValue());
}

std::optional<pf::Ref<pf::IndexPath>> KRXRadioAddController::listIndexPathForItemID(GXListView&, const std::string& itemID) {
    if (itemID == kCreationItemIdentifier) return pf::IndexPath::make(0, 0);
    // Text that is no number becomes 0 here and so finds a row only if a genre has the ID 0.
    long long wanted = std::atoll(itemID.c_str());
    for (size_t group = 0; group < _genreSections.count(); ++group) {
        const pf::Value& genres = _genreSections[group];
        for (size_t row = 0; row < genres.count(); ++row) {
            auto genre = genres[row].objectValueAs<KRXDataCollection>();
            // The first match wins. If the genre with ID 42 is row 2 of group 0, the item ID "42"
            // gives section 1, row 2, the group index being raised by one for the fixed section.
            if (genre && genre->valueForProperty(kKRXDataPropertyID).intValue() == wanted)
                return pf::IndexPath::make(int32_t(group + 1), int32_t(row));
        }
    }
    // An unknown ID gives a filled optional with a null path.
    return pf::Ref<pf::IndexPath>();
}

std::optional<float> KRXRadioAddController::listHeightForSectionHeader(GXListView&, int32_t) {
    return GXThemeInfo::sharedTheme()->dividerRowHeight();
}

std::optional<float> KRXRadioAddController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    return GXScaleHeightToScreen(kRowHeight);
}

void KRXRadioAddController::_showPreviewForIndexPath(const pf::IndexPath* path) {
    // Without a menu or a path the current preview is left alone. A path that leads to no genre
    // does go on, and clears the preview by setting null.
    GXMediaMenuView* menu = mediaMenuView();
    if (!menu || !path) return;
    pf::Ref<GXControl> preview;
    if (path->section() == 0) {
        preview = KRXRadioIconPreviewWithInstruction(localizedStoreString("RadioCreateStationDescription"));
    } else if (pf::Ref<KRXDataCollection> genre = _stationForRowAtIndexPath(*path)) {
        preview = GXMediaPreviewControlFactory::factory()->previewControlForImageProxy(
            pf::IRef<GXImageProxy>(GXKRXDataImageProxy::imageProxyWithMediaObject(genre)));
    }
    menu->setPreview(preview);
}

bool KRXRadioAddController::listWasActivated(GXListView& list) {
    // Coming back to the list brings no new focus event of its own here, so the preview is set
    // from the row that is selected.
    pf::Ref<pf::IndexPath> selected = list.selectedIndexPath();
    _showPreviewForIndexPath(selected.get());
    return true;
}

bool KRXRadioAddController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    _showPreviewForIndexPath(path);
    return true;
}

bool KRXRadioAddController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    // False tells the list that nothing was opened: no path, no controller stack, or a row whose
    // genre cannot be found.
    if (!path) return false;
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    if (!stack) return false;
    if (path->section() == 0) {
        stack->pushController(pf::make<KRXRadioCreateStationController>());
        return true;
    }
    pf::Ref<KRXDataCollection> genre = _stationForRowAtIndexPath(*path);
    if (!genre) return false;
    stack->pushController(pf::make<KRXRadioStoreGenreController>(genre));
    return true;
}

// The play button does the same as selecting: it opens the row's screen and starts no playback.
bool KRXRadioAddController::listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    return listDidSelectItemAtIndexPath(list, path);
}
