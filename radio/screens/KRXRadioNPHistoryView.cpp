/*
 * Shows the station's played tracks as a strip of posters, with a title line and a list of options
 * for the selected one and the station's name and followers. _selectedIndex, an index into
 * _historyItems, ties the parts together: setting it refreshes the title line and rebuilds
 * _trackOptions, from which the list makes its rows. A chosen row goes to _perform, which acts on
 * the selected entry. Requests to the radio client complete on the main queue and hold the view
 * weakly, so it may go away before they end. Previews run in _headlessPlayer, separate from the
 * main player, one at a time.
 */
#include "radio/screens/KRXRadioNPHistoryView.h"

#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/player/GXMediaPlayerManager.h"
#include "merchants/GXMerchant.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVURLRequestProperties.h"
#include "radio/screens/KRXRadioAlbumPage.h"
#include "radio/screens/KRXRadioNPSupport.h"
#include "radio/screens/KRXRadioNPTrackInfoView.h"
#include "radio/screens/KRXRadioNPView.h"
#include "radio/service/KRXRadioAdditions.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioPlayer.h"
#include "radio/service/KRXRadioUtilites.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXFadeMaskLayer.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXSelectionLozengeLayer.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <cmath>

namespace {

constexpr const char* kSelectedIndexKey = "selectedIndex";
constexpr const char* kProgressBinding = "progress";
// Goes with a song bought from the options; an album page's reporting is built on kStoreReporting
// instead.
constexpr const char* kNowPlayingReporting = "reporting=quenbynowplaying";
constexpr const char* kStoreReporting = "reporting=quenbystore";
constexpr int32_t kSoundLimit = 17;
constexpr int32_t kAccessorySpinner = 6;
constexpr int32_t kAccessoryProgress = 7;
constexpr int32_t kAccessoryCheckMark = 22;
constexpr int32_t kAccessoryStar = 23;
constexpr int kAddStationPriority = 1;
constexpr int kUpdatePriority = 2;
constexpr int kCreateStationPriority = 1;
constexpr int32_t kQueryAddStation = 13;
constexpr int32_t kQueryUpdate = 15;
// A ban within this long before the next track began is what made the player skip.
constexpr double kBanSkipWindow = 1.0;
// The strip rests on the banned track this long; _followBanSkip then checks the selection again
// before it moves.
constexpr double kFollowBanSkipDelay = 0.5;

// A null object reads as an empty string, so callers can pass an entry or station without testing
// it first.
std::string text(const KRXDataObject* object, const char* property) {
    return object ? object->valueForProperty(property).stringValue() : std::string();
}

// Asked for anew at each use and not stored, so the options follow whichever station is playing at
// that moment. Null without a radio client.
pf::Ref<KRXDataCollection> playingStation() {
    auto client = KRXRadioDataClient::radioDataClient();
    return client ? client->currentPlayingStation() : nullptr;
}

pf::Ref<KRXDataQueryFilter> equals(const char* property, pf::Value value) {
    return KRXDataQueryFilter::filterWithPropertyOpValue(property, kKRXDataQueryFilterOpEqual, std::move(value));
}

pf::Value objectValue(const pf::Ref<KRXDataObject>& object) { return pf::Value(pf::Ref<pf::Object>(object)); }

bool isLeft(const GXEvent& event) {
    return event.remoteAction() == kGXRemoteLeftButton || event.remoteAction() == kGXRemoteTouchLeft;
}

// The price is required too because it becomes part of the buy row's title.
bool isBuyable(const KRXDataItem* item) {
    return text(item, kKRXDataPropertyOfferType) == kKRXDataPropertyOfferTypeBuy &&
           !text(item, kKRXDataPropertyFormattedPrice).empty();
}

// Fills a spoken text that takes one argument; the buy row needs name and price and formats its
// own.
std::string axText(const char* key, const std::string& argument) {
    return pf::format(GXLocalizedStringManager::accessibilityLocalizedStringForKey(key), argument);
}

}  // namespace

KRXRadioNPHistoryView::KRXRadioNPHistoryView() {
    _carousel = KRXRadioNPMakeHistoryCarousel(*this);
    addSubview(_carousel);
    // Added after the carousel so that they lie over its two ends.
    _leftFade = pf::make<KRXFadeLayer>(2);
    _rightFade = pf::make<KRXFadeLayer>(3);
    addSubview(_leftFade);
    addSubview(_rightFade);
    _stationNameView = GXTextControl::textControl();
    _stationFollowersView = GXTextControl::textControl();
    _trackInfoView = pf::make<KRXRadioNPTrackInfoView>();
    addSubview(_stationNameView);
    addSubview(_stationFollowersView);
    addSubview(_trackInfoView);
    _optionsList = pf::make<GXListView>();
    _optionsList->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    _optionsList->setDelegate(pf::IWeak<GXListViewDelegate>(this));
    _optionsList->setCursor(pf::make<GXBlueGlowSelectionLozengeLayer>());
    _optionsList->setBackingCursor(pf::make<GXBlueGlowSelectionLozengeLayerBacking>());
    _optionsList->setAcceptsFocus(true);
    // The cursor layers belong to this view and not to the scroller's panel, which keeps them out
    // of the scroller's masked content.
    addSubview(pf::Ref<GXControl>(_optionsList->backingCursor()));
    addSubview(pf::Ref<GXControl>(_optionsList->cursor()));
    setAcceptsFocus(true);
    _menuTextAttributes = GXTextAttributesForFontStyle(24, 0, nullptr, 2, 3);
    auto panel = pf::make<GXPanelControl>();
    panel->setPanelMode(GXPanelModeVerticalFlow);
    panel->setAcceptsFocus(true);
    panel->setAvoidsCursor(true);
    panel->addSubview(_optionsList);
    _listScroller = pf::make<GXScrollControl>();
    _listScroller->setContent(panel);
    _listScroller->setFollowsFocus(false);
    _listScroller->setUseRealMasks(true);
    addSubview(_listScroller);
    _posterWidth = GXScaleWidthToScreen(236);
    // The height includes the reflection, so the picture itself keeps the height of 236. Were the
    // reflection's share 0.2, the poster would be 295 high: 236 of picture and 59 of reflection.
    _posterHeight = std::floor(GXScaleHeightToScreen(236) / (1 - kKRXRadioNPReflection));
    _selectedPosterWidth = GXScaleWidthToScreen(283);
    _selectedPosterHeight = std::floor(GXScaleHeightToScreen(283) / (1 - kKRXRadioNPReflection));
    // Registered for data items in general; the handler picks out the entry that is selected.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXRadioNPHistoryView::_dataItemPropertySet, kKRXDataItemPropertySetNotification, nullptr);
}

// Cancels a pending request to add the station and releases the progress binding, since both
// outlast a single option row.
KRXRadioNPHistoryView::~KRXRadioNPHistoryView() {
    if (_addStationQuery) _addStationQuery->cancelProcessing();
    if (_progressBinding) _progressBinding->releaseBindingAdaptor();
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

GXMediaPlayer* KRXRadioNPHistoryView::player() const { return _player.strongRef().get(); }
void KRXRadioNPHistoryView::setPlayer(const pf::Ref<GXMediaPlayer>& player) { _player = player; }

// The playing track is the last entry, as the history runs from oldest to newest: of five entries,
// index 4 is current.
bool KRXRadioNPHistoryView::_isOnCurrentTrack() const {
    return !_historyItems.empty() && _selectedIndex + 1 == _historyItems.size();
}

// Null when the index lies outside the history, as index 0 does while the history is empty;
// callers test for it.
pf::Ref<KRXDataItem> KRXRadioNPHistoryView::_selectedItem() const {
    return _selectedIndex < _historyItems.size() ? _historyItems[_selectedIndex] : nullptr;
}

pf::Value KRXRadioNPHistoryView::valueForKey(const std::string& key) const {
    if (key == kSelectedIndexKey) return int64_t(_selectedIndex);
    return GXControl::valueForKey(key);
}

// A write through the key takes the same path as a direct call, so the title line and the options
// follow a selection set by key.
void KRXRadioNPHistoryView::setValueForKey(const pf::Value& value, const std::string& key) {
    if (key == kSelectedIndexKey) return setSelectedIndex(uint32_t(value.intValue()));
    GXControl::setValueForKey(value, key);
}

// The index is stored unchecked; one past the end selects no entry and leaves the option list
// empty. The refresh comes last because it reads the new index.
void KRXRadioNPHistoryView::setSelectedIndex(uint32_t index) {
    willChangeValueForKey(kSelectedIndexKey);
    _selectedIndex = index;
    didChangeValueForKey(kSelectedIndexKey);
    _updateViewForSelectedIndex();
}

// The history and the selection.

void KRXRadioNPHistoryView::setHistory(const Items& items, KRXRadioNPHistoryEvent event) {
    // Stored before the reload, since the carousel reads its count and posters from this list.
    _historyItems = items;
    _carousel->reload();
    const uint32_t count = uint32_t(_historyItems.size());
    // Both events shift or remove entries, so the old index no longer names the same track. With
    // one entry and 20 earlier ones put in front, the selection goes from 0 to 20, the playing
    // track again.
    if (event == KRXRadioNPHistoryEventHistoryLoaded || event == KRXRadioNPHistoryEventHistoryCleared) {
        setSelectedIndex(count ? count - 1 : 0);
        return;
    }
    // In these cases the title line and the options wait for the next setSelectedIndex, for
    // instance through resetSelection.
    if (!active() || event == KRXRadioNPHistoryEventStart) return;
    // The user may be browsing: the selection stays where it is.
    pf::Ref<KRXDataItem> shown = _selectedItem();
    // True if the selected track was the current one until now and is banned. With three tracks
    // and index 2 selected, a fourth makes the count 4, and 2 + 2 matches.
    if (event == KRXRadioNPHistoryEventTrackAdded && shown && _selectedIndex + 2 == count &&
        shown->valueForProperty(kKRXDataPropertyLiked).intValue() == -1) {
        // Empty when no time of a ban is known for the track; the strip then stays put as for an
        // ordinary new track.
        std::optional<double> sinceBan = KRXRadioUtilites::secondsSinceBanOfTrack(*shown);
        if (sinceBan && *sinceBan <= kBanSkipWindow) {
            // The timer must not keep the view alive while it waits.
            pf::Weak<KRXRadioNPHistoryView> weak(this);
            pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kFollowBanSkipDelay, false, [weak](pf::Timer*) {
                if (auto view = weak.strongRef()) view->_followBanSkip();
            });
            // The title line and options stay those of the banned track until the timer fires; if
            // the user moves meanwhile, that selection refreshes them.
            return;
        }
    }
    // The index is unchanged, but its meaning may not be: a track that has just stopped being the
    // last gains a right arrow and may offer a preview or playback.
    _refreshTitleLine();
    _updateTrackOptions();
    setNeedsLayout();
}

// The strip follows the skip its ban caused, unless the user moved on meanwhile.
void KRXRadioNPHistoryView::_followBanSkip() {
    // Counted again because the history may have grown during the delay. If the selection is no
    // longer last but one, through the user or through another new track, nothing moves.
    const uint32_t count = uint32_t(_historyItems.size());
    if (_selectedIndex + 2 != count) return;
    // The carousel is moved as though by the remote, and the view's own index is then set to
    // match.
    _carousel->setSelectedIndexSimulatingEvent(int32_t(count - 1));
    setSelectedIndex(count - 1);
}

void KRXRadioNPHistoryView::_refreshTitleLine() {
    _trackInfoView->setRadioTrack(_selectedItem());
    // The arrows tell whether there are entries on either side; a single entry at index 0 shows
    // neither.
    _trackInfoView->setLeftArrowState(_selectedIndex != 0);
    _trackInfoView->setRightArrowState(_selectedIndex + 1 != _historyItems.size());
}

void KRXRadioNPHistoryView::_updateViewForSelectedIndex() {
    _refreshTitleLine();
    _updateTrackOptions();
    // The title line is sized to its text and centred, so a new track needs a new layout.
    setNeedsLayout();
}

// Returns to the playing track and the first option. The index comes first, because setting it
// rebuilds the options whose first row is then selected.
void KRXRadioNPHistoryView::resetSelection() {
    setSelectedIndex(_historyItems.empty() ? 0 : uint32_t(_historyItems.size() - 1));
    if (!_trackOptions.empty()) _optionsList->selectRowAtIndexPath(*pf::IndexPath::make(0, 0));
}

// Steps from the playing track to the one before it, whatever was selected: with five entries it
// goes to index 3. Events other than left, and a history of fewer than two entries, do nothing.
void KRXRadioNPHistoryView::simulateEvent(const GXEvent& event) {
    if (!isLeft(event) || _historyItems.size() < 2) return;
    const uint32_t index = uint32_t(_historyItems.size() - 2);
    _carousel->setSelectedIndexSimulatingEvent(int32_t(index));
    setSelectedIndex(index);
}

// Refreshes the view when a property of the selected entry changes, such as its liked state. Items
// of other clients and entries that are not selected are passed over.
void KRXRadioNPHistoryView::_dataItemPropertySet(pf::Notification* notification) {
    auto* item = dynamic_cast<KRXDataItem*>(notification->object());
    if (!item) return;
    pf::Ref<KRXDataClient> client = item->dataClient();
    pf::Ref<KRXDataItem> shown = _selectedItem();
    if (client && client->clientType() == kKRXDataClientTypeRadio && shown && shown.get() == item) _updateViewForSelectedIndex();
}

bool KRXRadioNPHistoryView::gxEventAction(GXEvent& event) {
    // The carousel comes first so that it can move the selection; a left press that gets past it
    // and the base class has nowhere to go.
    if (_carousel->gxEventAction(event)) return true;
    if (GXControl::gxEventAction(event)) return true;
    if (isLeft(event)) {
        // The user is on the oldest entry.
        GXSoundHandler::playSound(kSoundLimit);
        return true;
    }
    return false;
}

// Life cycle and layout.

void KRXRadioNPHistoryView::controlWasActivated() {
    GXControl::controlWasActivated();
    if (auto handler = KRXMusicStoreCatalogAgent::catalogHandler()) handler->setApplicationContext(pf::Value());
    pf::Ref<KRXDataCollection> station = playingStation();
    // Without a playing station the two labels keep their texts.
    if (!station) return;
    _stationNameView->setAttributedString(attributedStationNameWithBaseAttributesSuffixAttributes(
        *station, GXTextAttributesForFontStyle(21, 0, GXColorWhite(), 2, 3),
        GXTextAttributesForFontStyle(21, 1, GXColorGray68(), 2, 3)));
    // A station without a followers text shows an empty line.
    _stationFollowersView->setTextWithAttributes(stationFollowersStringValue(*station).value_or(std::string()),
                                                 GXTextAttributesForFontStyle(17, 1, GXColorGray68(), 2, 3));
    setNeedsLayout();
}

// Ends a running preview, so that it does not play on behind another screen.
void KRXRadioNPHistoryView::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    _stopPreviewingOrPlaying();
}

void KRXRadioNPHistoryView::layoutSubcontrols() {
    const double width = bounds().size.width;
    if (width == 0 || bounds().size.height == 0) return;
    // The frame covers the height of the pictures without the reflection's share.
    _carousel->setFrame({0, KRXRadioNPHeight(541), width, std::floor(_posterHeight * (1 - kKRXRadioNPReflection))});
    const double fadeWidth = KRXRadioNPWidth720(70);
    // The fades begin above the carousel by the reflection's share of a poster and end a scaled 15
    // below it: they are a full poster plus 15 high, and the carousel is a poster less that share.
    const double fadeY = KRXRadioNPHeight(541) - std::floor(kKRXRadioNPReflection * _posterHeight);
    const double fadeHeight = _posterHeight + KRXRadioNPHeight(15);
    _leftFade->setFrame({0, fadeY, fadeWidth, fadeHeight});
    _rightFade->setFrame({width - fadeWidth, fadeY, fadeWidth, fadeHeight});
    const pf::Size header{KRXRadioNPWidth(604), KRXRadioNPHeight(44)};
    // Each label is measured first and given a frame of that size, which is then centred.
    pf::Size name = _stationNameView->renderedSizeWithMaxSize(header);
    _stationNameView->setFrame({std::floor((width - name.width) / 2), KRXRadioNPHeight(980), name.width, name.height});
    pf::Size followers = _stationFollowersView->renderedSizeWithMaxSize(header);
    _stationFollowersView->setFrame(
        {std::floor((width - followers.width) / 2), KRXRadioNPHeight(950), followers.width, followers.height});
    pf::Size info = _trackInfoView->sizeThatFits({KRXRadioNPWidth(1100), KRXRadioNPHeight(98)});
    _trackInfoView->setFrame({std::floor((width - info.width) / 2), KRXRadioNPHeight(370), info.width, info.height});
    const double listWidth = KRXRadioNPWidth(804);
    // Leaves room for 2.8 rows of 52, so the third is cut off at the edge: unscaled, 145.6 rounded
    // down to 145.
    _listScroller->setFrame({std::floor((width - listWidth) / 2), KRXRadioNPHeight(74), listWidth,
                             std::floor(GXScaleHeightToScreen(52) * 2.8)});
}

// The carousel.

uint32_t KRXRadioNPHistoryView::numberOfItemsForCarouselView(KRXCarouselView&) { return uint32_t(_historyItems.size()); }

pf::Ref<GXControl> KRXRadioNPHistoryView::carouselViewItemAtIndex(KRXCarouselView&, uint32_t index) {
    if (index >= _historyItems.size()) return nullptr;
    return KRXRadioNPView::posterWithDataItem(_historyItems[index]);
}

// Works out where posters can stand: the selected one in the centre, then others outward on both
// sides while there is room and an item. On a strip 1920 wide with unscaled sizes the centres are
// 94, 375, 656, 960, 1264, 1545 and 1826, so three stand on the left and the range of focusable
// positions is {3, 1}.
KRXCarouselViewItemsConfig KRXRadioNPHistoryView::carouselViewItemsConfigForContext(KRXCarouselView& carousel,
                                                                                    KRXCarouselViewUIOpContext& context) {
    constexpr double y = -25;
    const double gap = KRXRadioNPWidth(45);
    const double centre = carousel.bounds().size.width / 2;
    const double step = gap + _posterWidth;
    std::vector<pf::Point> positions{{centre, y}};
    uint32_t left = 0;
    // x is the near edge of the next poster; its centre lies half a poster further out. Unscaled,
    // the first edge is 960 - (45 + 141) = 774 and the centre 774 - 118 = 656.
    double x = centre - (gap + std::floor(_selectedPosterWidth / 2));
    int32_t offset = -1;
    while (x > 0 && context.itemAtOffset(offset)) {
        // Inserted in front so that the positions run from left to right; left counts them and
        // thereby becomes the index of the centre.
        positions.insert(positions.begin(), {x - std::floor(_posterWidth / 2), y});
        x -= step;
        --offset;
        ++left;
    }
    // Tells a side that ran out of room from one that ran out of items; only the first can have a
    // poster that must slide off the edge.
    const bool leftOutOfRoom = !(x > 0);
    const int32_t leftNext = offset;
    x = centre + gap + std::floor(_selectedPosterWidth / 2);
    offset = 1;
    while (carousel.bounds().size.width > x && context.itemAtOffset(offset)) {
        positions.push_back({x + std::floor(_posterWidth / 2), y});
        x += step;
        ++offset;
    }
    const bool rightOutOfRoom = !(carousel.bounds().size.width > x);
    const int32_t type = context.type();
    pf::Ref<GXControl> selected = context.itemAtOffset(0);
    _displacement = 0;
    // During a move the outermost poster still on screen needs a place beyond the edge to travel
    // to. A selected item that is not active has no earlier position to measure from.
    if ((type == KRXCarouselViewUIOpTypeEvent || type == KRXCarouselViewUIOpTypeTrickle) && selected && selected->active()) {
        pf::Ref<GXControl> leftItem = context.itemAtOffset(leftNext);
        pf::Ref<GXControl> rightItem = context.itemAtOffset(offset);
        if (leftOutOfRoom && context.direction() == KRXCarouselViewUIOpDirectionForward && leftItem && leftItem->active()) {
            positions.insert(positions.begin(), {positions.front().x - _posterWidth - gap, y});
            // The extra position in front pushes the centre one place along, so its index has to
            // follow.
            ++left;
        } else if (rightOutOfRoom && context.direction() == KRXCarouselViewUIOpDirectionBackward && rightItem &&
                   rightItem->active()) {
            positions.push_back({positions.back().x + _posterWidth + gap, y});
        }
        // How far the row has to travel: a poster at 1264 that becomes the selected one at 960
        // gives 304. New posters start off by the same distance.
        _displacement = selected->center().x - centre;
    }
    // Kept for the placing method below, which is handed just an index into these positions.
    _positions = positions;
    _rangeOfFocusablePositions = {left, 1};
    // The range has length 1, so the centre alone can take the focus. Moves caused by an event
    // take 0.35 seconds; other layouts take effect at once.
    return {uint32_t(positions.size()), _rangeOfFocusablePositions, type == KRXCarouselViewUIOpTypeEvent ? 0.35 : 0.0};
}

// Puts an item in its final place immediately and returns an animation that covers the way there,
// or null when the layout is not animated.
pf::Ref<pf::Animation> KRXRadioNPHistoryView::carouselViewSetPositionOfItemToPositionAtIndexContext(
    KRXCarouselView&, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) {
    if (position >= _positions.size()) return nullptr;
    const pf::Point target = _positions[position];
    // The old centre and transform must be read before the lines below overwrite them.
    pf::Point from = item.center();
    const bool wasPlain = item.layer()->transform().isIdentity();
    const bool selected = position == _rangeOfFocusablePositions.location;
    const double sx = _selectedPosterWidth / _posterWidth;
    const double sy = _selectedPosterHeight / _posterHeight;
    const pf::Transform3D scale = pf::Transform3D::makeScale(sx, sy, 1);
    const pf::Rect bounds{0, 0, _posterWidth, _posterHeight};
    item.setBounds(bounds);
    // Scaling happens about this point, so the selected poster grows around it and not around its
    // middle.
    item.setAnchorPoint({0.5, kKRXRadioNPReflection});
    item.setCenter(GXPixelAlignedPosition(target, bounds, {0.5, kKRXRadioNPReflection}));
    item.setAlpha(1.0);
    item.layer()->setTransform(selected ? scale : pf::Transform3D::identity());
    if (context.itemsConfig().animationDuration <= 0) return nullptr;
    // Read back after pixel alignment, so that the animation ends exactly where the item lies. A
    // former centre of 0, 0 marks an item not yet placed: with a displacement of 304, one bound
    // for 1826 starts at 2130.
    const pf::Point to = item.center();
    // New items come in with the row.
    if (from.x == 0 && from.y == 0) from = {to.x + _displacement, to.y};
    pf::Transform3D fromTransform = pf::Transform3D::identity(), toTransform = pf::Transform3D::identity();
    // A poster that becomes selected grows from its plain size by 283 / 236, about 1.2; one that
    // loses the selection shrinks back from it.
    if (wasPlain && selected)
        toTransform = scale;
    else if (!wasPlain && !selected)
        fromTransform = scale;
    auto group = pf::AnimationGroup::animation();
    group->setAnimations({KRXRadioNPAnimation("position", pf::valueWithPoint(from), pf::valueWithPoint(to)),
                          KRXRadioNPAnimation("transform", pf::valueWithTransform(fromTransform), pf::valueWithTransform(toTransform))});
    group->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    group->setDuration(context.itemsConfig().animationDuration);
    return group;
}

// The options.

void KRXRadioNPHistoryView::_updateTrackOptions() {
    // The order in which options are added is the order of the rows, and resetSelection selects
    // the first.
    std::vector<std::string> options;
    pf::Ref<KRXDataItem> entry = _selectedItem();
    pf::Ref<KRXDataCollection> station = playingStation();
    if (entry) {
        const KRXDataItem* e = entry.get();
        const bool buyable = isBuyable(e);
        const bool hasCollectionURL = !text(e, kKRXDataPropertyCollectionURL).empty();
        const bool collectionOffer = e->valueForProperty(kKRXDataPropertyCollectionOfferType).intValue() != 0;
        if (buyable) options.push_back(kBuySong);
        // An album with an offer gets its page entry right below the offer; without one, the entry
        // comes last. The two conditions exclude each other, so it appears once at most.
        if (collectionOffer) {
            options.push_back(kAdditionalAlbumOffer);
            if (hasCollectionURL) options.push_back(kViewAlbum);
        }
        // The playing track needs no playback option. It offers to add the station instead, if
        // that is a preview the user may keep and not preview-only.
        if (_isOnCurrentTrack()) {
            if (KRXRadioNPFlag(station.get(), kKRXDataPropertyStationIsPreview) &&
                !KRXRadioNPFlag(station.get(), kKRXDataPropertyStationIsPreviewOnly))
                options.push_back(kAddStation);
        } else if (text(e, kKRXDataPropertyOfferType) == kKRXDataPropertyOfferTypeRedownload) {
            // An entry that can be downloaded again is offered as the song, with no need for a
            // preview address; others need one to be offered as a preview.
            options.push_back(kPlaySong);
        } else if (!text(e, kKRXDataPropertyPreviewURL).empty()) {
            options.push_back(kPreview);
        }
        // Follows the entry's present state, so the one row switches between adding and removing.
        if (buyable) options.push_back(KRXRadioNPFlag(e, kKRXDataPropertyInWishList) ? kRemoveFromWishList : kAddToWishList);
        // Whether tracks can be liked or banned depends on the station, not on the entry.
        if (KRXRadioNPFlag(station.get(), kKRXDataPropertyLikesEnabled)) {
            options.push_back(kLikeSong);
            options.push_back(kBanSong);
        }
        if (KRXRadioNPFlag(e, kKRXDataPropertyRadioAssetSupportsStationCreation)) {
            options.push_back(kCreateStationArtist);
            options.push_back(kCreateStation);
        }
        if (!collectionOffer && hasCollectionURL) options.push_back(kViewAlbum);
    }
    // Set before the reload, because the list reads the row count and the rows from it.
    _trackOptions = std::move(options);
    _optionsList->reload();
}

std::optional<int32_t> KRXRadioNPHistoryView::listNumberOfRowsInSection(GXListView&, int32_t) {
    return int32_t(_trackOptions.size());
}

std::optional<float> KRXRadioNPHistoryView::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    // The same 52 from which layoutSubcontrols works out the height of the visible part; the two
    // have to change together.
    return GXScaleHeightToScreen(52);
}

// Turns an option into a row with a title and a separate spoken text. The spoken one mostly names
// the track or artist, which the short title leaves out.
std::optional<pf::Ref<GXControl>> KRXRadioNPHistoryView::listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) {
    const int32_t row = path.row();
    // A row outside the current options gets no menu item.
    if (row < 0 || size_t(row) >= _trackOptions.size()) return std::nullopt;
    const std::string& option = _trackOptions[size_t(row)];
    pf::Ref<KRXDataItem> entry = _selectedItem();
    const KRXDataItem* e = entry.get();
    const std::string name = text(e, kKRXDataPropertyName);
    std::string title, spoken;
    if (option == kBuySong) {
        const std::string price = text(e, kKRXDataPropertyFormattedPrice);
        title = pf::format(localizedStoreString("RadioNPBuySong"), price);
        spoken = pf::format(GXLocalizedStringManager::accessibilityLocalizedStringForKey("RadioNPBuySongAX"), name, price);
    } else if (option == kAdditionalAlbumOffer) {
        // The store supplies this text, so it is both shown and spoken unchanged.
        title = spoken = text(e, kKRXDataPropertyCollectionOfferText);
    } else if (option == kPlaySong) {
        title = localizedStoreString("RadioNPPlaySong");
        spoken = axText("RadioNPPlaySongAX", name);
    } else if (option == kPreview) {
        title = localizedStoreString("RadioNPPreviewSong");
        spoken = axText("RadioNPPreviewSongAX", name);
    } else if (option == kAddStation) {
        pf::Ref<KRXDataCollection> station = playingStation();
        title = spoken = pf::format(localizedStoreString("RadioNPAddStation"), text(station.get(), kKRXDataPropertyName));
    } else if (option == kAddToWishList) {
        title = localizedStoreString("RadioAddToWishList");
        spoken = axText("RadioAddToWishListAX", name);
    } else if (option == kRemoveFromWishList) {
        title = localizedStoreString("RadioRemoveFromWishList");
        spoken = axText("RadioRemoveFromWishListAX", name);
    } else if (option == kLikeSong) {
        title = localizedStoreString("RadioNPLikeSong");
        spoken = axText("RadioNPLikeSongAX", name);
    } else if (option == kBanSong) {
        title = localizedStoreString("RadioNPBanSong");
        spoken = axText("RadioNPBanSongAX", name);
    } else if (option == kCreateStationArtist) {
        title = localizedStoreString("RadioCreateStationArtist");
        spoken = axText("RadioCreateStationArtistAX", text(e, kKRXDataPropertyArtistName));
    } else if (option == kCreateStation) {
        title = localizedStoreString("RadioCreateStation");
        spoken = axText("RadioCreateStationAX", name);
    } else if (option == kViewAlbum) {
        title = localizedStoreString("RadioViewAlbum");
        spoken = axText("RadioViewAlbumAX", text(e, kKRXDataPropertyCollectionName));
    }
    auto item = GXMenuItem::control();
    item->setAttributedText(pf::AttributedString::withString(title, _menuTextAttributes));
    item->setAccessibilityText(spoken);
    item->setObject(objectValue(entry));
    // Just the row whose own track is in the headless player shows progress; selecting another
    // entry leaves the preview running without it.
    if ((option == kPlaySong || option == kPreview) && _headlessPlayer && _headlessPlayer->radioDataItem() == entry) {
        item->addAccessoryOfType(kAccessoryProgress);
        // Rows are made anew at each reload, so the present progress is set directly and the
        // binding takes care of later changes.
        item->setProgressRemoveOnCompletion(_headlessPlayer->progress(), false);
        if (!_progressBinding) _progressBinding = pf::make<KRXBindingAdaptor>();
        // The block is held by the adaptor, so a strong reference to the adaptor inside it would
        // keep both alive for good.
        pf::Weak<GXMenuItem> row(item);
        pf::Weak<KRXBindingAdaptor> binding(_progressBinding);
        _progressBinding->establishBinding(kProgressBinding, *_headlessPlayer, kProgressBinding, pf::Value(), [row, binding] {
            auto menuItem = row.strongRef();
            auto adaptor = binding.strongRef();
            if (menuItem && adaptor)
                menuItem->setProgressRemoveOnCompletion(float(adaptor->valueForBinding(kProgressBinding).doubleValue()), false);
        });
    } else if (option == kAddStation) {
        item->setPreferTextScroller(true);
        // A reload replaces the row that _setRowSpinner marked; the pending query lets the new row
        // show the spinner again.
        if (_addStationQuery) item->addAccessoryOfType(kAccessorySpinner);
    } else if (option == kLikeSong) {
        // The liked state is 1 for liked, marked with a star, and -1 for banned, marked with a
        // check mark; 0 shows neither.
        if (e->valueForProperty(kKRXDataPropertyLiked).intValue() == 1) item->addAccessoryOfType(kAccessoryStar);
    } else if (option == kBanSong) {
        if (e->valueForProperty(kKRXDataPropertyLiked).intValue() == -1) item->addAccessoryOfType(kAccessoryCheckMark);
    }
    return pf::Ref<GXControl>(item);
}

bool KRXRadioNPHistoryView::listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    return listDidSelectItemAtIndexPath(list, path);
}

// False for a missing path or a row beyond the options; otherwise true, whatever comes of the
// action.
bool KRXRadioNPHistoryView::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->row() < 0 || size_t(path->row()) >= _trackOptions.size()) return false;
    _perform(_trackOptions[size_t(path->row())], *path);
    return true;
}

// Does nothing if the row is not visible at the moment or is not a menu item.
void KRXRadioNPHistoryView::_setRowSpinner(const pf::IndexPath& path, bool shown) {
    auto* row = dynamic_cast<GXMenuItem*>(_optionsList->visibleRowAtIndexPath(path));
    if (!row) return;
    if (shown)
        row->addAccessoryOfType(kAccessorySpinner);
    else
        row->removeAccessoryOfType(kAccessorySpinner);
}

// Carries out an option for the entry selected at this moment. Options that change what a row
// shows rebuild the list afterwards.
void KRXRadioNPHistoryView::_perform(const std::string& option, const pf::IndexPath& path) {
    pf::Ref<KRXDataItem> entry = _selectedItem();
    if (!entry) return;
    pf::Ref<KRXDataCollection> station = playingStation();
    if (option == kBuySong) {
        KRXRadioDataClient::purchaseRadioTrackReporting(entry, kNowPlayingReporting);
    } else if (option == kAdditionalAlbumOffer || option == kViewAlbum) {
        _openAlbum(option == kAdditionalAlbumOffer);
    } else if (option == kPlaySong || option == kPreview) {
        // Choosing the track that is already playing stops it, so the row works as a switch.
        if (_headlessPlayer && _headlessPlayer->radioDataItem() && _headlessPlayer->radioDataItem()->isEqual(*entry))
            _headlessPlayer->stop();
        else
            _previewOrPlayTrack(entry);
        // Rebuilt so that the progress mark appears on the row of the new preview.
        _updateTrackOptions();
    } else if (option == kAddStation) {
        _addStation(path);
    } else if (option == kLikeSong || option == kBanSong) {
        const int64_t liked = entry->valueForProperty(kKRXDataPropertyLiked).intValue();
        // Choosing the state a track already has takes it back to 0; the opposite choice replaces
        // it. A liked track (1) goes to 0 on like and to -1 on ban.
        int64_t state = 0;
        if (option == kBanSong && liked != -1)
            state = -1;
        else if (option == kLikeSong && liked != 1)
            state = 1;
        // If the request is not submitted, the track is not skipped and the rows stay as they are.
        if (!KRXRadioUtilites::submitLikeQueryForTrackLikedState(entry, state)) return;
        // Banning the playing track moves on to the next one, while an older entry is merely
        // marked. setHistory recognises this skip by the time of the ban.
        if (state == -1 && _isOnCurrentTrack())
            if (auto player = _player.strongRef()) player->nextMedia();
        _updateTrackOptions();
    } else if (option == kAddToWishList || option == kRemoveFromWishList) {
        auto client = KRXRadioDataClient::radioDataClient();
        // This is the state being asked for, the opposite of the present one.
        const bool inWishList = !KRXRadioNPFlag(entry.get(), kKRXDataPropertyInWishList);
        // Set before the answer arrives, so the row can switch at once; the completion handler
        // reverses it if the request does not finish.
        entry->setValueWithoutTransactionForProperty(inWishList, kKRXDataPropertyInWishList);
        auto query = pf::make<KRXDataQuery>(kQueryUpdate);
        query->addDataQueryFilter(equals(kKRXDataPropertyDataItem, objectValue(entry)));
        query->addDataQueryFilter(equals(kKRXDataPropertyStation, objectValue(station)));
        query->setObjectForKey(inWishList, kKRXDataPropertyInWishList);
        if (client) {
            // A refused change is put back; the user sees the entry as it is.
            pf::Weak<KRXRadioNPHistoryView> weak(this);
            pf::Weak<KRXDataItem> weakEntry(entry);
            // The handler goes along with the query, so it refers to it weakly to avoid keeping it
            // alive itself.
            pf::Weak<KRXDataQuery> weakQuery(query);
            client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
                query, kUpdatePriority, pf::DispatchQueue::main(), [weak, weakEntry, weakQuery, inWishList] {
                    auto query = weakQuery.strongRef();
                    auto item = weakEntry.strongRef();
                    if (!query || !item || query->status() == kKRXDataQueryStatusFinished) return;
                    item->setValueWithoutTransactionForProperty(!inWishList, kKRXDataPropertyInWishList);
                    auto view = weak.strongRef();
                    // The options belong to the selected entry; if the user has moved on, there is
                    // no row to correct.
                    if (view && view->_selectedItem() == item) view->_updateTrackOptions();
                });
        }
        _updateTrackOptions();
    } else if (option == kCreateStation || option == kCreateStationArtist) {
        _createStation(option == kCreateStationArtist, path);
    }
}

// The reporting string is built from the station without a track. highlightOffer is true when the
// user came by the album offer and false for plain viewing.
void KRXRadioNPHistoryView::_openAlbum(bool highlightOffer) {
    pf::Ref<KRXDataItem> entry = _selectedItem();
    std::string reporting =
        KRXRadioDataClient::purchaseReportingStringWithTrackStationBaseReportingString(nullptr, playingStation(), kStoreReporting);
    KRXRadioOpenAlbumPage(text(entry.get(), kKRXDataPropertyCollectionURL), reporting, highlightOffer);
}

void KRXRadioNPHistoryView::_addStation(const pf::IndexPath& path) {
    auto client = KRXRadioDataClient::radioDataClient();
    if (!client) return;
    // Marks the visible row directly, which avoids a rebuild of the list; rows made later take the
    // spinner from _addStationQuery.
    _setRowSpinner(path, true);
    auto query = pf::make<KRXDataQuery>(kQueryAddStation);
    query->addDataQueryFilter(equals(kKRXDataPropertyQueryFilterData, objectValue(playingStation())));
    // Kept so that the destructor can cancel it and so that rebuilt rows know a request is under
    // way.
    _addStationQuery = query;
    pf::Weak<KRXRadioNPHistoryView> weak(this);
    pf::Weak<KRXDataQuery> weakQuery(query);
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, kAddStationPriority, pf::DispatchQueue::main(), [weak, weakQuery] {
            auto view = weak.strongRef();
            auto query = weakQuery.strongRef();
            if (!view || !query) return;
            // Cleared before the options are rebuilt, as the new row would otherwise show the
            // spinner again.
            view->_addStationQuery = nullptr;
            view->_updateTrackOptions();
            if (query->status() != kKRXDataQueryStatusFinished) KRXRadioUtilites::displayFailureDialogForError(query->error());
        });
}

// Asks for a station based on the selected track or its artist, then plays it. On success the
// handler works without the view, so the new station starts even if the view has gone.
void KRXRadioNPHistoryView::_createStation(bool fromArtist, const pf::IndexPath& path) {
    auto client = KRXRadioDataClient::radioDataClient();
    pf::Ref<KRXDataItem> entry = _selectedItem();
    if (!client || !entry) return;
    _setRowSpinner(path, true);
    auto query = pf::make<KRXDataQuery>(kQueryAddStation);
    query->addDataQueryFilter(equals(kKRXDataPropertyQueryFilterData, objectValue(entry)));
    // This filter sets the artist request apart from one for the track, which is otherwise the
    // same.
    if (fromArtist) query->addDataQueryFilter(equals(kKRXDataPropertyArtistName, true));
    // Decided now, since another track may be current by the time the answer comes. For an older
    // entry it stays null and nothing is put in front of the new station's tracks.
    pf::Ref<KRXDataItem> seed = _isOnCurrentTrack() ? entry : nullptr;
    pf::Ref<KRXDataCollection> station = playingStation();
    pf::Weak<KRXRadioNPHistoryView> weak(this);
    pf::Weak<KRXDataQuery> weakQuery(query);
    // A copy for the handler; the path passed in is a reference that may not outlive this call.
    auto row = pf::IndexPath::make(path.section(), path.row());
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, kCreateStationPriority, pf::DispatchQueue::main(), [weak, weakQuery, seed, station, row] {
            auto query = weakQuery.strongRef();
            if (!query) return;
            pf::Value results = query->results();
            // The last result holds the new station and its tracks. With no results the value is
            // empty, no station is found in it and nothing is played.
            pf::Value last = results.isArray() && !results.arrayValue().empty() ? results.arrayValue().back() : pf::Value();
            if (query->status() == kKRXDataQueryStatusFinished) {
                auto created = pf::dynamicCast<KRXDataCollection>(last[kKRXDataPropertyStation].objectValue());
                KRXRadioUtilites::Tracks tracks;
                for (const pf::Value& track : last[kKRXDataPropertyDataItems].arrayValue())
                    if (auto item = pf::dynamicCast<KRXDataItem>(track.objectValue())) tracks.push_back(item);
                if (seed) {
                    // The new station starts with the track that is playing, while it still is.
                    pf::Ref<GXMediaPlayer> active = GXMediaPlayerManager::sharedInstance()->activePlayer();
                    pf::IRef<GXMediaAsset> asset = active ? active->media() : nullptr;
                    auto* wrapper = asset ? dynamic_cast<GXKRXMediaItem*>(asset.get()) : nullptr;
                    pf::Ref<KRXDataItem> playing = wrapper ? wrapper->mediaItemRef() : nullptr;
                    // Compared by ID, so a different item object for the same track still matches.
                    // A streaming station's track is not put in front.
                    if (playing && playing->valueForProperty(kKRXDataPropertyID) == seed->valueForProperty(kKRXDataPropertyID) &&
                        !KRXRadioNPFlag(station.get(), kKRXDataPropertyIsStreaming))
                        tracks.insert(tracks.begin(), seed);
                }
                if (created) KRXRadioUtilites::playbackStationInitialTracks(created, tracks);
                return;
            }
            // The spinner needs the view, the failure dialog does not and appears either way.
            if (auto view = weak.strongRef()) view->_setRowSpinner(*row, false);
            KRXRadioUtilites::displayFailureDialogForError(query->error());
        });
}

// Previews.

void KRXRadioNPHistoryView::_previewOrPlayTrack(const pf::Ref<KRXDataItem>& item) {
    // Whether the main player should go on once the preview ends; the new headless player carries
    // this along.
    bool resume = false;
    if (_headlessPlayer) {
        // The main player is already held up by the earlier preview, so its intent is taken over
        // from there. The old preview's flag is cleared before it is stopped, so that its end does
        // not resume the main player just as the next preview begins.
        resume = _headlessPlayer->resumeActivePlayerPlayback();
        _headlessPlayer->setResumeActivePlayerPlayback(false);
        _stopPreviewingOrPlaying();
    } else if (auto player = _player.strongRef()) {
        resume = player->playerState() > 1;
    }
    auto headless = pf::make<KRXRadioPlayer>(item);
    headless->setResumeActivePlayerPlayback(resume);
    // Stored before playback starts, because the completion block compares it to tell whether this
    // preview is still the current one.
    _headlessPlayer = headless;
    pf::Weak<KRXRadioNPHistoryView> weak(this);
    pf::Weak<KRXRadioPlayer> weakPlayer(headless);
    headless->playWithCompletionBlock([weak, weakPlayer](bool) {
        auto view = weak.strongRef();
        if (!view) return;
        // A preview that another replaced leaves the newer one in place.
        if (view->_headlessPlayer && view->_headlessPlayer != weakPlayer.strongRef()) return;
        view->_headlessPlayer = nullptr;
        // The binding is dropped before the options are rebuilt, so the finished player no longer
        // drives a row.
        if (view->_progressBinding) view->_progressBinding->unbind(kProgressBinding);
        view->_updateTrackOptions();
    });
}

// Leaves _headlessPlayer set; the completion block of _previewOrPlayTrack clears it and refreshes
// the rows.
void KRXRadioNPHistoryView::_stopPreviewingOrPlaying() {
    if (_headlessPlayer) _headlessPlayer->stop();
}
