/*
 * Fills the main menu's top shelf for the radio from a stations data source and a now-playing
 * provider. Status changes of the data source or the data client go through
 * _configureTopShelfView, which picks the view's state; changes of content go through
 * _reloadShelf. The shelf then calls back with section and row paths, and stationAt turns these
 * into stations for tiles, identifiers and selection alike. The view is made on first request, so
 * the handlers have to cope with having none until then.
 */
#include "radio/screens/KRXRadioTopShelfController.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaType.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXNowPlayingProvider.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "radio/screens/KRXRadioStationControl.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "radio/service/KRXRadioStationsDataSource.h"
#include "radio/service/KRXRadioUtilites.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <cmath>

namespace {

// The hash is a station's identity on the shelf: it serves as the item's identifier and as the key
// by which a station is found again after its column has changed.
std::string hashOf(const KRXDataCollection& station) {
    return station.valueForProperty(kKRXDataPropertyStationHash).stringValue();
}

}  // namespace

// The logo panel.

pf::Rect KRXRadioTopShelfLogoView::imageFrame() const {
    // The origin is given in the 1080 reference resolution and carried to the actual screen
    // through normalised coordinates, while the size is the picture's own in pixels. integral()
    // then moves the edges to whole units, so the picture isn't drawn across pixel boundaries.
    pf::Point origin = KRXNormToPoint(KRXNormFromPoint({447, -11}, kKRXReferenceResolution1080));
    pf::Size image = imageControl()->pixelBounds();
    return pf::Rect(origin.x, origin.y, image.width, image.height).integral();
}

// The controller.

KRXRadioTopShelfController::KRXRadioTopShelfController(pf::IRef<GXAppliance> appliance) : _appliance(std::move(appliance)) {
    // Passed weakly because this object owns the data source; a strong observer would make the two
    // keep each other alive.
    _dataSource = KRXRadioStationsDataSource::stationsDataSourceWithObserver(pf::IWeak<KRXRadioStationsChangeObserver>(this));
    auto center = pf::NotificationCenter::defaultCenter();
    // The last argument names the sender, so status changes of data clients other than the radio's
    // don't reach the handler.
    center->addObserverSelectorNameObject(this, &KRXRadioTopShelfController::_dataClientStatusDidChange,
                                          kKRXDataClientStatusDidChangeNotification,
                                          KRXRadioDataClient::radioDataClient().get());
    _nowPlayingProvider = GXNowPlayingProvider::providerForTypes(
        {GXMediaType::song(), GXMediaType::musicVideo(), GXMediaType::audioBook(), GXMediaType::melvira(),
         GXMediaType::radioStation(), GXMediaType::podcast(), GXMediaType::streamingPodcast()});
    // A new set of items and a change within the set lead to the same full reload, so both
    // notifications share one handler.
    center->addObserverSelectorNameObject(this, &KRXRadioTopShelfController::_nowPlayingProviderUpdated,
                                          GXProviderDataSetChangedNotification, _nowPlayingProvider.get());
    center->addObserverSelectorNameObject(this, &KRXRadioTopShelfController::_nowPlayingProviderUpdated,
                                          GXProviderItemsModifiedNotification, _nowPlayingProvider.get());
}

// The notification centre was given this object as observer, so the registrations have to go
// before the object does.
KRXRadioTopShelfController::~KRXRadioTopShelfController() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

GXTopShelfView* KRXRadioTopShelfController::mainMenuShelfView() {
    if (!_topShelfView) {
        _topShelfView = pf::make<GXTopShelfView>();
        // The view is owned by this controller and refers back to it weakly, which avoids a cycle
        // between them.
        _topShelfView->shelf()->setDataSource(pf::IWeak<GXMediaShelfViewDataSource>(this));
        _topShelfView->shelf()->setDelegate(pf::IWeak<GXMediaShelfViewDelegate>(this));
        auto logo = pf::make<KRXRadioTopShelfLogoView>();
        logo->setTitle(localizedStoreString("RadioLumoraRadioTitle"));
        logo->setMessage(localizedStoreString("RadioMainMenuShelfDescription"));
        _topShelfView->setCustomLogoControl(logo);
        // Comes last, when the logo panel is in place. It takes up the statuses as they already
        // stand, since a change notification may not follow for them.
        _configureTopShelfView();
    }
    return _topShelfView.get();
}

void KRXRadioTopShelfController::willBeShown() {
    // A failed load is tried again whenever the shelf is about to be shown. Other statuses are
    // left alone, so a load under way isn't restarted.
    if (_dataSource->status() == KRXRadioStationsDataSource::kStatusFailed) _dataSource->reloadData();
    if (_topShelfView) _topShelfView->shelf()->setNeedsLayout();
    // Reported from here as well, because _configureTopShelfView reports nothing when the shelf
    // comes back with its state unchanged.
    _reportPageView();
}

int32_t KRXRadioTopShelfController::viewStateFor(int32_t clientStatus, uint32_t dataSourceStatus) {
    // The data source decides first, and the client can overrule it. Loaded stations with a
    // connected client give the shelf; stations not loaded with a connecting client give the
    // product logo; loaded stations with a client that is neither connected nor connecting still
    // give the custom logo.
    int32_t state = dataSourceStatus == KRXRadioStationsDataSource::kStatusLoaded ? GXTopShelfView::kStateShelf
                                                                                  : GXTopShelfView::kStateProductLogo;
    if (clientStatus != kKRXDataClientStatusConnected && clientStatus != kKRXDataClientStatusConnecting)
        state = GXTopShelfView::kStateCustomLogo;
    return state;
}

void KRXRadioTopShelfController::_configureTopShelfView() {
    if (!_topShelfView) return;
    int32_t state = viewStateFor(KRXRadioDataClient::radioDataClient()->status(), _dataSource->status());
    // Stops a status change that leads to the same picture from setting the view again and
    // counting as another page view.
    if (state == _topShelfView->state()) return;
    _topShelfView->setState(state);
    _reportPageView();
}

void KRXRadioTopShelfController::_reportPageView() {
    // A view that doesn't exist yet or isn't active has not been seen, so it isn't reported. The
    // product logo has no report of its own and passes through below without one.
    if (!_topShelfView || !_topShelfView->active()) return;
    auto metrics = KRXRadioDataClient::radioDataClient()->metricsController();
    if (!metrics) return;
    if (_topShelfView->state() == GXTopShelfView::kStateShelf) metrics->reportViewedTopShelfPostersPage();
    else if (_topShelfView->state() == GXTopShelfView::kStateCustomLogo) metrics->reportViewedTopShelfWelcomePage();
}

void KRXRadioTopShelfController::_reloadShelf() {
    if (!_topShelfView) return;
    // The reload comes first, so the saved selection is restored against the new tiles and not
    // against columns that may have moved.
    _topShelfView->shelf()->reloadData();
    _topShelfView->shelf()->restorePersistentSavedSelection();
}

void KRXRadioTopShelfController::radioStationsDataSourceDidChangeStations(KRXRadioStationsDataSource&) { _reloadShelf(); }
void KRXRadioTopShelfController::_nowPlayingProviderUpdated(pf::Notification*) { _reloadShelf(); }
void KRXRadioTopShelfController::radioStationsDataSourceDidChangeStatus(KRXRadioStationsDataSource&) { _configureTopShelfView(); }
void KRXRadioTopShelfController::_dataClientStatusDidChange(pf::Notification*) { _configureTopShelfView(); }

std::vector<pf::Ref<KRXDataCollection>> KRXRadioTopShelfController::shownPersonalStations() const {
    // A data source without a list counts as one with no stations. value_or returns a vector of
    // its own, so the cut below leaves the data source's list whole.
    auto stations = _dataSource->personalStations().value_or(KRXRadioStationsDataSource::Stations{});
    // Cuts only when there are too many: five stations become two, while a single one stays
    // single. An unconditional resize would pad a short list with null references.
    if (stations.size() > kMaximumPersonalStations) stations.resize(kMaximumPersonalStations);
    return stations;
}

std::vector<pf::Ref<KRXDataCollection>> KRXRadioTopShelfController::featuredStations() const {
    return _dataSource->featuredStations().value_or(KRXRadioStationsDataSource::Stations{});
}

pf::Ref<KRXDataCollection> KRXRadioTopShelfController::stationAt(const pf::IndexPath& path) const {
    // The list stays empty for the now-playing section and for unknown sections, so these end in
    // null through the same range check as a bad row. With two personal stations shown, row 2
    // gives null even when the data source has more.
    std::vector<pf::Ref<KRXDataCollection>> stations;
    if (path.section() == kSectionPersonal) stations = shownPersonalStations();
    else if (path.section() == kSectionFeatured) stations = featuredStations();
    if (path.row() < 0 || size_t(path.row()) >= stations.size()) return nullptr;
    return stations[size_t(path.row())];
}

std::optional<size_t> KRXRadioTopShelfController::_indexOfPersonalStationWithHash(const std::string& hash) const {
    // Searches the stations as shown, so a personal station past the cut isn't found here, though
    // it may still turn up among the featured ones.
    auto stations = shownPersonalStations();
    for (size_t index = 0; index < stations.size(); ++index)
        if (hashOf(*stations[index]) == hash) return index;
    return std::nullopt;
}

std::optional<size_t> KRXRadioTopShelfController::_indexOfFeaturedStationWithHash(const std::string& hash) const {
    auto stations = featuredStations();
    for (size_t index = 0; index < stations.size(); ++index)
        if (hashOf(*stations[index]) == hash) return index;
    return std::nullopt;
}

std::optional<double> KRXRadioTopShelfController::horizontalGapForMediaShelf(GXMediaShelfView&) {
    return GXScaleWidthToScreen(39);
}

std::optional<int32_t> KRXRadioTopShelfController::mediaShelfNumberOfColumnsInSection(GXMediaShelfView&, int32_t section) {
    switch (section) {
        case kSectionNowPlaying: return _nowPlayingProvider->dataCount();
        // Counts the same shortened list that stationAt indexes, so the shelf isn't promised a
        // column that has no station.
        case kSectionPersonal: return int32_t(shownPersonalStations().size());
        case kSectionFeatured: return int32_t(featuredStations().size());
        default: return 0;
    }
}

std::optional<pf::Ref<GXControl>> KRXRadioTopShelfController::mediaShelfItemAtIndexPath(GXMediaShelfView& shelf,
                                                                                       const pf::IndexPath& path) {
    if (path.section() == kSectionNowPlaying) {
        pf::IRef<GXControlFactory> factory = _nowPlayingProvider->controlFactory();
        // The answer is an optional that holds a null control, not an empty optional. Stations
        // missing at their path are answered the same way below.
        if (!factory) return pf::Ref<GXControl>();
        pf::Ref<GXControl> control = factory->controlForData(_nowPlayingProvider->dataAtIndex(path.row()), nullptr, &shelf);
        // The look is set only when the factory made a poster. Another kind of control, or null,
        // fails the cast and is returned as it came.
        if (auto* poster = dynamic_cast<GXPosterControl*>(control.get())) {
            poster->setReflectionAmount(0.18);
            poster->setTitleVerticalOffset(0.16);
            poster->setShowsPuddleShadow(true);
        }
        return control;
    }
    pf::Ref<KRXDataCollection> station = stationAt(path);
    if (!station) return pf::Ref<GXControl>();
    auto tile = pf::make<KRXRadioStationControl>(station, KRXStackAttributes::kStyleTopShelf);
    // The tiles are given the same target view and vanishing point, so they share one perspective
    // instead of each having its own.
    tile->setPerspectiveTargetView(&shelf);
    tile->setVanishingPoint({960, 259});
    return pf::Ref<GXControl>(tile);
}

std::optional<std::string> KRXRadioTopShelfController::mediaShelfItemIDForIndexPath(GXMediaShelfView&, const pf::IndexPath& path) {
    // The identifier doesn't depend on what is playing, so a selection on this tile still holds
    // when the track changes.
    if (path.section() == kSectionNowPlaying) return std::string(kNowPlayingItemIdentifier);
    pf::Ref<KRXDataCollection> station = stationAt(path);
    if (!station) return std::nullopt;
    return hashOf(*station);
}

std::optional<pf::Ref<pf::IndexPath>> KRXRadioTopShelfController::mediaShelfIndexPathForItemID(GXMediaShelfView&,
                                                                                              const std::string& identifier) {
    if (identifier == kNowPlayingItemIdentifier) return pf::IndexPath::make(kSectionNowPlaying, 0);
    // Personal stations are searched before featured ones, so a station in both lists resolves to
    // its personal tile: a hash found at personal column 1 and featured column 4 gives section 1,
    // column 1.
    if (auto index = _indexOfPersonalStationWithHash(identifier)) return pf::IndexPath::make(kSectionPersonal, int32_t(*index));
    if (auto index = _indexOfFeaturedStationWithHash(identifier)) return pf::IndexPath::make(kSectionFeatured, int32_t(*index));
    // A station that has left both lists gives a null path.
    return pf::Ref<pf::IndexPath>();
}

std::optional<pf::Ref<GXControl>> KRXRadioTopShelfController::mediaShelfSectionHeaderForSection(GXMediaShelfView& shelf,
                                                                                               int32_t section) {
    return dividerBeforeFilledSection(shelf, section);
}

std::optional<pf::Ref<GXControl>> KRXRadioTopShelfController::mediaShelfTitleForSectionAtIndex(GXMediaShelfView&, int32_t section) {
    // Indexed by section number, so the order has to follow the kSection constants. A new section
    // needs a title here and a wider bound in the test below.
    static const char* const kTitles[] = {"MusicNowPlayingMenuItem", "RadioPersonalizedStationsTitle", "RadioFeaturedStations"};
    if (section < 0 || section > kSectionFeatured) return pf::Ref<GXControl>();
    auto title = pf::make<GXTextControl>();
    title->setTextWithAttributes(localizedStoreString(kTitles[section]), GXThemeInfo::sharedTheme()->topShelfSectionTitleAttributes());
    return pf::Ref<GXControl>(title);
}

std::optional<bool> KRXRadioTopShelfController::mediaShelfDidSelectItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) {
    if (path.section() == kSectionNowPlaying) {
        GXSoundHandler::playSound(1);
        // Opens the audio player that is already active; no station is started on this branch.
        GXMediaPlayerManager::sharedInstance()->presentActiveAudioPlayer();
        return true;
    }
    pf::Ref<KRXDataCollection> station = stationAt(path);
    if (!station) return false;
    KRXRadioUtilites::playbackStationInitialTracks(station, std::nullopt);
    return true;
}

std::optional<bool> KRXRadioTopShelfController::mediaShelfDidPlayItemAtIndexPath(GXMediaShelfView& shelf, const pf::IndexPath& path) {
    // Play and select mean the same on this shelf, so a change to selecting changes the Play
    // button too.
    return mediaShelfDidSelectItemAtIndexPath(shelf, path);
}

void KRXRadioTopShelfController::mediaShelfDidFocusItemAtIndexPath(GXMediaShelfView& shelf, const pf::IndexPath&) {
    // Saved as the focus moves, so that _reloadShelf has the current tile to go back to and not
    // one the user has already left.
    shelf.updatePersistentSavedSelection();
}
