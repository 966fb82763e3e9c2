/*
 * Shows the user's personal radio stations below a switch for explicit content, and lets each
 * station be opened for editing or deleted. A stations data source supplies the rows and drives
 * the view: its status decides between the loading prompt, the list and an alert, and its change
 * callbacks reload the list. Both the list and the data source reach the controller through weak
 * references. Flipping the switch changes the shared setting at once, while the purge of cached
 * tracks waits for a short timer or for the screen to be deactivated, whichever comes first.
 */
#include "radio/screens/KRXRadioEditViewController.h"

#include "media/images/GXURLImageProxy.h"
#include "media/model/GXKRXDataImageProxy.h"
#include "media/model/GXMediaType.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXNormalization.h"
#include "radio/screens/KRXRadioScreenParts.h"
#include "radio/screens/KRXRadioStationEditController.h"
#include "radio/service/KRXRadioAdditions.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "radio/service/KRXRadioStationsDataSource.h"
#include "radio/service/KRXRadioUtilites.h"
#include "settings/parental/GXParentalControlManager.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMediaPreviewControlFactory.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXActionButtonMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <cstdlib>

namespace {
constexpr const char* kExplicitSettingNotification = "RadioExplicitContentAllowed";
constexpr int32_t kAccessoryMenuArrow = 1;
constexpr float kRowHeight = 75;
constexpr int32_t kDesign1080p = 2;
constexpr int32_t kUnavailableAlertType = 2;
// The explicit section keeps index 0 even when its row is hidden, so the stations are section 1 in
// either case and paths need no shifting.
constexpr int32_t kExplicitSection = 0;
constexpr int32_t kStationsSection = 1;

// Null when the list gives no row for the path or the row is a plain menu item, as the explicit
// row is. Callers must test the result.
KRXActionButtonMenuItem* rowOf(GXListView& list, const pf::IndexPath& path) {
    return dynamic_cast<KRXActionButtonMenuItem*>(list.visibleRowAtIndexPath(path));
}
}  // namespace

KRXRadioEditViewController::KRXRadioEditViewController() {
    setTitle(localizedStoreString("RadioEditStations"));
    setIdentifier("RadioEditStations");
    setShowsHeader(true);
    _loadImages();
    _dataSource = KRXRadioStationsDataSource::stationsDataSourceWithObserver(
        pf::IWeak<KRXRadioStationsChangeObserver>(pf::Ref<KRXRadioEditViewController>(this)));
    // The baseline that _updateExplicitSetting compares with. Cached tracks are purged only once
    // the setting differs from it.
    _lastExplicitContentSetting = KRXSettingsFacade::sharedInstance()->isExplicitRadioContentAllowed();
    // The null object asks for the notification from every sender, so changes made outside this
    // screen redraw the row too.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXRadioEditViewController::_explicitSettingChanged, kExplicitSettingNotification, nullptr);
}

// The pending commit is only cancelled here, not carried out; that is left to
// controlWasDeactivated.
KRXRadioEditViewController::~KRXRadioEditViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _stopSpinnerTimer();
    if (auto timer = _explicitSettingChangedTimer.strongRef()) timer->invalidate();
}

// Runs again when the window bounds change. Rows already built keep the image they were given, so
// the list has to be reloaded afterwards.
void KRXRadioEditViewController::_loadImages() {
    _trashCanImage = imageFromPrimaryBundle("DeleteTrashcan", "png");
    _menuDefaultImage = imageFromPrimaryBundle("MusicPlaceholder", "png");
}

// ---- Stations ---------------------------------------------------------------------------------

size_t KRXRadioEditViewController::_numberOfStations() const {
    // The data source may have no station list at all, which counts as zero stations.
    const auto& stations = _dataSource->personalStations();
    return stations ? stations->size() : 0;
}

pf::Ref<KRXDataCollection> KRXRadioEditViewController::_stationForRowAtIndexPath(const pf::IndexPath& path) const {
    // A missing list has a count of 0, so this range check also protects the dereference below.
    // With 3 stations, rows 0 to 2 give a station and row 3 gives null.
    if (path.section() != kStationsSection || path.row() < 0 || size_t(path.row()) >= _numberOfStations()) return nullptr;
    return (*_dataSource->personalStations())[size_t(path.row())];
}

// The inverse of listItemIDForIndexPath for stations. It is a linear search, and null means that
// no station now has the ID.
pf::Ref<pf::IndexPath> KRXRadioEditViewController::_indexPathForStationWithIdentifier(const std::string& identifier) const {
    const auto& stations = _dataSource->personalStations();
    if (!stations || identifier.empty()) return nullptr;
    // IDs are compared as numbers, so "42" finds the station whose ID property is 42.
    long long wanted = std::atoll(identifier.c_str());
    for (size_t row = 0; row < stations->size(); ++row) {
        const pf::Ref<KRXDataCollection>& station = (*stations)[row];
        // A null station or one without a numeric ID is passed over but still counts as a row,
        // which keeps the returned row in step with the list.
        pf::Value stationID = station ? station->valueForProperty(kKRXDataPropertyID) : pf::Value();
        if (stationID.isNumber() && stationID.intValue() == wanted) return pf::IndexPath::make(kStationsSection, int32_t(row));
    }
    return nullptr;
}

bool KRXRadioEditViewController::showsExplicitRow() const {
    // Where parental controls decide about explicit songs, this switch would only mislead.
    auto parental = GXParentalControlManager::sharedInstance();
    if (parental->accessControlEnabled() && parental->explicitAccessModeForMediaType(*GXMediaType::song()) != 0) return false;
    // The service can hide the row as well. Without a client there is nobody to object, and the
    // row stays.
    auto client = KRXRadioDataClient::radioDataClient();
    return !(client && client->shouldHideExplicitContentControls());
}

// ---- The list ---------------------------------------------------------------------------------

std::optional<int32_t> KRXRadioEditViewController::numberOfSectionsInList(GXListView&) {
    // Without stations their section is dropped, and its divider with it. The explicit section is
    // counted even when it has no row.
    return _numberOfStations() > 0 ? 2 : 1;
}

std::optional<int32_t> KRXRadioEditViewController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    if (section == kExplicitSection) return showsExplicitRow() ? 1 : 0;
    if (section == kStationsSection) return int32_t(_numberOfStations());
    return 0;
}

std::optional<pf::Ref<GXControl>> KRXRadioEditViewController::listSectionHeaderForSection(GXListView&, int32_t section) {
    // A null control, not an empty optional: the question is answered, and the answer is that this
    // section has no header.
    if (section != kStationsSection) return pf::Ref<GXControl>();
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setLabel(localizedStoreString("RadioPersonalizedStationsTitle"));
    return pf::Ref<GXControl>(divider);
}

std::string KRXRadioEditViewController::_stringValueForCurrentExplicitnessOption() const {
    // Reads the live setting and not _lastExplicitContentSetting, so the row shows a toggle before
    // it has been committed.
    return localizedStoreString(KRXSettingsFacade::sharedInstance()->isExplicitRadioContentAllowed() ? "RadioExplicitContentEnabled"
                                                                                                     : "RadioExplicitContentDisabled");
}

pf::Ref<GXControl> KRXRadioEditViewController::_explicitRow() const {
    auto item = GXMenuItem::control();
    item->setText(localizedStoreString("RadioEditExplicitContentSettingName"));
    item->setRightJustifiedText(_stringValueForCurrentExplicitnessOption());
    return item;
}

// Wraps a normal menu item in a row that also holds a delete button. The two share one index path,
// and listDidSelectItemAtIndexPath tells them apart by the row's active control.
pf::Ref<GXControl> KRXRadioEditViewController::_menuItemForStation(const KRXDataCollection& station) const {
    auto item = GXMenuItem::control();
    pf::Value name = station.valueForProperty(kKRXDataPropertyName);
    if (name.isString()) item->setText(name.stringValue());
    item->setDetailedText(stationFollowersStringValue(station));
    item->setBackgroundColor(pf::Ref<PFColor>(GXColorTranslucentGray10()));
    item->setDefaultImage(_menuDefaultImage);
    pf::Value artwork = station.valueForProperty(kKRXDataPropertyArtworkURL);
    // With no artwork URL, or an empty one, the item keeps just the default image set above.
    if (artwork.isString() && !artwork.stringValue().empty())
        item->setImageProxy(pf::IRef<GXImageProxy>(GXURLImageProxy::proxyWithURL(pf::URL::URLWithString(artwork.stringValue()))));
    item->addAccessoryOfType(kAccessoryMenuArrow);
    auto row = pf::make<KRXActionButtonMenuItem>();
    row->setMenuItem(item);
    auto button = GXButtonControl::actionButtonWithImageSubtitleBadge(_trashCanImage, nullptr, nullptr);
    button->setAccessibilityLabel(localizedStoreString("RadioStationDeleteButton"));
    button->setCenterImage(true);
    // Shown only while its row has the focus.
    button->setAlpha(0);
    row->setActionButton(button);
    return row;
}

std::optional<pf::Ref<GXControl>> KRXRadioEditViewController::listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) {
    if (path.section() == kExplicitSection) return _explicitRow();
    if (pf::Ref<KRXDataCollection> station = _stationForRowAtIndexPath(path)) return _menuItemForStation(*station);
    // A path that no longer matches a station gets a blank item, so the list is handed a control
    // for any path it asks about.
    return pf::Ref<GXControl>(GXMenuItem::control());
}

// Gives a row an identity that does not depend on its position: a station with ID 42 is "42"
// wherever it stands in the list. A station without a numeric ID has none.
std::optional<std::string> KRXRadioEditViewController::listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) {
    if (path.section() == kExplicitSection) return std::string(kExplicitItemIdentifier);
    pf::Ref<KRXDataCollection> station = _stationForRowAtIndexPath(path);
    if (!station) return std::nullopt;
    pf::Value stationID = station->valueForProperty(kKRXDataPropertyID);
    if (!stationID.isNumber()) return std::nullopt;
    return std::to_string(stationID.intValue());
}

std::optional<pf::Ref<pf::IndexPath>> KRXRadioEditViewController::listIndexPathForItemID(GXListView&, const std::string& itemID) {
    // While the switch is hidden its section has no rows, so its identifier must not resolve to
    // row 0.
    if (itemID == kExplicitItemIdentifier) return showsExplicitRow() ? pf::IndexPath::make(kExplicitSection, 0) : pf::Ref<pf::IndexPath>();
    return _indexPathForStationWithIdentifier(itemID);
}

std::optional<float> KRXRadioEditViewController::listHeightForSectionHeader(GXListView&, int32_t) {
    return GXThemeInfo::sharedTheme()->dividerRowHeight();
}

std::optional<float> KRXRadioEditViewController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    return GXScaleHeightToScreen(kRowHeight);
}

// ---- Focus and preview ------------------------------------------------------------------------

bool KRXRadioEditViewController::listWillFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    // The list's selection is taken here as the row being left, and its delete button is dealt
    // with before the focus moves on. The explicit row has no such button and is skipped by rowOf.
    if (pf::Ref<pf::IndexPath> focused = list.selectedIndexPath())
        if (KRXActionButtonMenuItem* row = rowOf(list, *focused)) KRXRadioActionButtonRowWillLoseFocus(*row);
    // False for a null path; any real path may take the focus.
    return path != nullptr;
}

bool KRXRadioEditViewController::listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path) return false;
    // Rows are built with the button at alpha 0, so this step is what brings it into view.
    if (KRXActionButtonMenuItem* row = rowOf(list, *path)) KRXRadioActionButtonRowDidTakeFocus(*row, kTrashCanFadeDuration);
    _updatePreviewForItemAtIndexPath(path);
    return true;
}

// Repeats the focus step for the row already selected, so its button and preview are brought up to
// date when the list becomes active. With no selection the path is null and the result is false.
bool KRXRadioEditViewController::listWasActivated(GXListView& list) {
    pf::Ref<pf::IndexPath> selected = list.selectedIndexPath();
    return listDidFocusItemAtIndexPath(list, selected.get());
}

void KRXRadioEditViewController::_updatePreviewForItemAtIndexPath(const pf::IndexPath* path) {
    // A null path leaves the current preview alone, whereas a path without a station goes on to
    // clear it with a null preview.
    if (!_mediaMenuView || !path) return;
    pf::Ref<GXControl> preview;
    if (path->section() == kExplicitSection) {
        preview = KRXRadioIconPreviewWithInstruction(localizedStoreString("RadioExplictSettingDescription"));
    } else if (pf::Ref<KRXDataCollection> station = _stationForRowAtIndexPath(*path)) {
        preview = GXMediaPreviewControlFactory::factory()->previewControlForImageProxy(
            pf::IRef<GXImageProxy>(GXKRXDataImageProxy::imageProxyWithMediaObject(station)));
    }
    _mediaMenuView->setPreview(preview);
}

// ---- Selection --------------------------------------------------------------------------------

bool KRXRadioEditViewController::listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path) return false;
    if (path->section() == kExplicitSection) {
        _toggleExplicitContentAllowed();
        return true;
    }
    pf::Ref<KRXDataCollection> station = _stationForRowAtIndexPath(*path);
    if (!station) return false;
    KRXActionButtonMenuItem* row = rowOf(list, *path);
    // Selecting deletes only while the delete button is the active control inside the row;
    // otherwise the station's edit screen opens. If the row is not visible, the test fails and
    // selection falls through to editing.
    if (row && row->actionButton() && row->activeControl() == row->actionButton()) {
        // No row is removed here. The list changes when the data source reports that its stations
        // did.
        KRXRadioUtilites::deletePersonalStationRequiringConfirmation(station, true);
        return true;
    }
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    if (!stack) return false;
    stack->pushController(pf::make<KRXRadioStationEditController>(station));
    return true;
}

// Play acts exactly as select does, also on the switch and on the delete button.
bool KRXRadioEditViewController::listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    return listDidSelectItemAtIndexPath(list, path);
}

// ---- The explicit-content setting -------------------------------------------------------------

void KRXRadioEditViewController::_toggleExplicitContentAllowed() {
    auto settings = KRXSettingsFacade::sharedInstance();
    // The setting itself takes effect immediately; only the purge is delayed.
    settings->setExplicitRadioContentAllowed(!settings->isExplicitRadioContentAllowed());
    // Each toggle restarts the delay, so a quick run of toggles leads to one commit. Going from
    // off to on and back to off within kExplicitCommitDelay ends at the baseline and purges
    // nothing.
    if (auto timer = _explicitSettingChangedTimer.strongRef()) timer->invalidate();
    pf::Weak<KRXRadioEditViewController> weak(this);
    // A pop deactivates the screen, which commits at once, so the timer need not keep it.
    _explicitSettingChangedTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kExplicitCommitDelay, false, [weak](pf::Timer*) {
            auto self = weak.strongRef();
            if (!self) return;
            // Cleared before the commit, so that no finished timer is left to be cancelled later.
            self->_explicitSettingChangedTimer = nullptr;
            self->_updateExplicitSetting();
        });
    _reloadExplicitRow();
}

void KRXRadioEditViewController::_reloadExplicitRow() {
    // With the row hidden, section 0 has no row 0 to reload.
    if (!_mediaMenuView || !showsExplicitRow()) return;
    _mediaMenuView->list()->reloadItemAtIndexPath(*pf::IndexPath::make(kExplicitSection, 0));
}

void KRXRadioEditViewController::_explicitSettingChanged(pf::Notification*) {
    // Held weakly because the block may run after the controller is gone.
    pf::Weak<KRXRadioEditViewController> weak(this);
    // The setting may be changed from any thread; the row is redrawn on the main one.
    KRXPerformBlockOnMainThread([weak] {
        if (auto self = weak.strongRef()) self->_reloadExplicitRow();
    });
}

void KRXRadioEditViewController::_updateExplicitSetting() {
    bool current = KRXSettingsFacade::sharedInstance()->isExplicitRadioContentAllowed();
    // Makes repeated calls harmless: the timer and the deactivation may both get here, and the
    // second finds nothing changed.
    if (current == _lastExplicitContentSetting) return;
    // Recorded whether or not there is a client to purge, so the same change is not handled twice.
    _lastExplicitContentSetting = current;
    // Tracks fetched under the old setting are not played, on any station.
    if (auto client = KRXRadioDataClient::radioDataClient()) client->purgeCachedTracksForStation(nullptr);
}

// ---- Loading state ----------------------------------------------------------------------------

void KRXRadioEditViewController::_startSpinnerTimer() {
    // Keeps at most one spinner timer pending, since both wasPushed and controlWasActivated can
    // start one.
    _stopSpinnerTimer();
    pf::Weak<KRXRadioEditViewController> weak(this);
    // The prompt appears only if loading outlasts kSpinnerDelay. A load that ends sooner stops the
    // timer and goes straight to the list or the alert.
    _spinnerTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kSpinnerDelay, false, [weak](pf::Timer*) {
        if (auto self = weak.strongRef()) self->_showSpinner();
    });
}

void KRXRadioEditViewController::_stopSpinnerTimer() {
    if (auto timer = _spinnerTimer.strongRef()) timer->invalidate();
    _spinnerTimer = nullptr;
}

void KRXRadioEditViewController::_showSpinner() {
    _spinnerTimer = nullptr;
    setView(KRXRadioLoadingPrompt());
}

// Only creates the menu and stores it; the callers decide when it becomes the view. They check
// _mediaMenuView first, so one menu, with its selection, serves the whole life of the screen.
void KRXRadioEditViewController::_buildMediaMenuView() {
    auto menu = pf::make<GXMediaMenuView>();
    menu->list()->setIdentifier(kListIdentifier);
    auto header = pf::make<GXHeaderControl>();
    header->setTitle(localizedStoreString("RadioEditStationsHeader"));
    menu->setListHeader(header);
    menu->setHeaderSpaceAbove(float(KRXNormFromHeight(18, kDesign1080p)));
    menu->setHeaderSpaceBelow(float(KRXNormFromHeight(45, kDesign1080p)));
    menu->list()->setDataSource(pf::IWeak<GXListViewDataSource>(pf::Ref<KRXRadioEditViewController>(this)));
    menu->list()->setDelegate(pf::IWeak<GXListViewDelegate>(pf::Ref<KRXRadioEditViewController>(this)));
    _mediaMenuView = menu;
}

// ---- Lifecycle --------------------------------------------------------------------------------

void KRXRadioEditViewController::wasPushed() {
    GXViewController::wasPushed();
    // Built whatever the status is, so that station changes reported during loading already have a
    // list to work on.
    if (!_mediaMenuView) _buildMediaMenuView();
    switch (_dataSource->status()) {
        case KRXRadioStationsDataSource::kStatusLoaded: setView(_mediaMenuView); break;
        case KRXRadioStationsDataSource::kStatusIdle:
        case KRXRadioStationsDataSource::kStatusLoading: _startSpinnerTimer(); break;
        // A load that has failed is not handled here, because controlWasActivated starts it again.
        default: break;
    }
}

void KRXRadioEditViewController::controlWasActivated() {
    GXViewController::controlWasActivated();
    // Coming back to the screen tries a failed load again.
    if (_dataSource->status() == KRXRadioStationsDataSource::kStatusFailed) {
        // Started before the reload, so that a status change reported during reloadData finds the
        // timer and can stop it.
        _startSpinnerTimer();
        _dataSource->reloadData();
    }
    // Reported on every activation, so returning from a station's edit screen counts as another
    // view.
    if (auto client = KRXRadioDataClient::radioDataClient())
        if (auto metrics = client->metricsController()) metrics->reportViewedEditStationsPage();
}

void KRXRadioEditViewController::controlWasDeactivated() {
    GXViewController::controlWasDeactivated();
    // The timer is cancelled and its work done now, so tracks fetched under the old setting do not
    // outlast the visit to this screen.
    if (auto timer = _explicitSettingChangedTimer.strongRef()) timer->invalidate();
    _explicitSettingChangedTimer = nullptr;
    _updateExplicitSetting();
}

void KRXRadioEditViewController::windowMaxBoundsChanged() {
    GXViewController::windowMaxBoundsChanged();
    // Must come before the reload below, which builds the rows again from these images.
    _loadImages();
    if (!_mediaMenuView) return;
    GXListView& list = *_mediaMenuView->list();
    list.reload();
    pf::Ref<pf::IndexPath> selected = list.selectedIndexPath();
    // The preview is not part of the list, so it is rebuilt separately for the selected row.
    _updatePreviewForItemAtIndexPath(selected.get());
}

void KRXRadioEditViewController::radioStationsDataSourceDidChangeStatus(KRXRadioStationsDataSource& dataSource) {
    switch (dataSource.status()) {
        case KRXRadioStationsDataSource::kStatusLoaded:
            // Has to stop the timer first: one still pending would later replace the list with the
            // loading prompt.
            _stopSpinnerTimer();
            if (!_mediaMenuView) _buildMediaMenuView();
            setView(_mediaMenuView);
            break;
        case KRXRadioStationsDataSource::kStatusFailed:
            _stopSpinnerTimer();
            setView(GXAlertControl::alertOfTypeTitledPrimaryTextSecondaryText(kUnavailableAlertType, std::nullopt,
                                                                              localizedStoreString("RadioUnavailable"),
                                                                              localizedStoreString("RadioUnavailableDescription")));
            break;
        // Other statuses leave the view as it is. The spinner timer started by wasPushed or
        // controlWasActivated covers the wait.
        default: break;
    }
}

void KRXRadioEditViewController::radioStationsDataSourceWillChangeStations(KRXRadioStationsDataSource&) {
    // Must run while the list still matches the old stations. Its counterpart is the restore in
    // radioStationsDataSourceDidChangeStations.
    if (_mediaMenuView) _mediaMenuView->list()->updatePersistentSavedSelection();
}

void KRXRadioEditViewController::radioStationsDataSourceDidChangeStations(KRXRadioStationsDataSource&) {
    if (!_mediaMenuView) return;
    GXListView& list = *_mediaMenuView->list();
    // Reload first, then restore, because the saved selection has to be looked up among the new
    // rows. If the station in row 0 is removed, the one selected in row 1 is now in row 0, so the
    // old position would point to the wrong station.
    list.reload();
    list.restorePersistentSavedSelection();
}
