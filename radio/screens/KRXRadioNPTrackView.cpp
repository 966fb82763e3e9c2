/*
 * Shows the track a radio player is on as a large artwork with a transport view, next to a
 * carousel of earlier tracks. setHistory replaces the list and from it drives the carousel, the
 * selection, the spinner and the artwork. The carousel calls back for its items, then for the
 * row's positions, kept in _positions, and then for the placing of each item, which reads them.
 * setPlayer registers for notifications that keep the elapsed time, spinner and artwork current.
 * The player is held weakly, so methods take a strong reference before using it.
 */
#include "radio/screens/KRXRadioNPTrackView.h"

#include "media/model/GXKRXDataImageProxy.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/images/GXURLImageProxy.h"
#include "media/playback-ui/GXMusicNowPlayingTransportLayer.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "radio/screens/KRXRadioNPSupport.h"
#include "radio/screens/KRXRadioNPTransportView.h"
#include "radio/screens/KRXRadioNPView.h"
#include "radio/service/KRXRadioDataClient.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/controls/GXFadeMaskLayer.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/controls/GXInvocationAnimationDelegate.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"
#include "ui/widgets/KRXChainedAnimationGroup.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <cmath>

namespace {

constexpr const char* kSelectedIndexKey = "selectedIndex";
constexpr const char* kFadeInKey = "fadeInAnimation";
constexpr const char* kFadeOutKey = "fadeOutAnimation";
constexpr double kHintFade = 0.3;
// Seconds the press-down hint stays before it starts to fade; the arrow's fade-in waits equally
// long.
constexpr double kHintShows = 6.0;
// The spinner shows only when loading lasts this long.
constexpr double kSpinnerDelay = 2.0;
// The next track's artwork is fetched into the cache this long after the history changed.
constexpr double kLoadAheadDelay = 3.0;

// The fill mode decides what is seen outside the fade itself: Backwards shows the first value
// while the delay runs, Forwards keeps the last one after the end.
pf::Ref<PFBasicAnimation> opacityFade(double from, double to, bool easeIn, double delay, pf::FillMode fill) {
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(from);
    fade->setToValue(to);
    fade->setDuration(kHintFade);
    fade->setTimingFunction(easeIn ? pf::TimingFunction::easeIn() : pf::TimingFunction::easeOut());
    fade->setFillMode(fill);
    // The begin time is absolute on the graphics clock, so the delay is added to now; without a
    // delay it is left unset.
    if (delay > 0) fade->setBeginTime(pf::graphicsNow() + delay);
    return fade;
}

// A null object gives an empty string, so callers can pass the current item without checking it.
std::string text(const KRXDataObject* object, const char* property) {
    return object ? object->valueForProperty(property).stringValue() : std::string();
}

pf::Ref<KRXDataCollection> playingStation() {
    auto client = KRXRadioDataClient::radioDataClient();
    return client ? client->currentPlayingStation() : nullptr;
}

}  // namespace

KRXRadioNPTrackView::KRXRadioNPTrackView() {
    setAcceptsFocus(true);
    _carousel = KRXRadioNPMakeHistoryCarousel(*this);
    addSubview(_carousel);
    // Added after the carousel, so that it lies over the posters at the left edge.
    _leftFade = pf::make<KRXFadeLayer>(2);
    addSubview(_leftFade);
    _transportView = pf::make<KRXRadioNPTransportView>();
    addSubview(_transportView);
    _downArrow = GXImageControl::imageControl();
    _downArrow->setImageProxyAsContents(
        pf::IRef<GXImageProxy>(KRXResourceImageProxy::imageProxyWithImageNameImageType("RadioNPDownArrow", "png")));
    // Arrow and hint start hidden; gaining focus shows them through _displayPressDownInstructions.
    _downArrow->setHidden(true);
    addSubview(_downArrow);
    _downInstructionsView = GXTextControl::textControl();
    _downInstructionsView->setTextWithAttributes(GXLocalizedString("RadioNPDownInstruction"),
                                                 GXTextAttributesForFontStyle(20, 1, GXColorGray68(), 2, 1));
    _downInstructionsView->setHidden(true);
    addSubview(_downInstructionsView);
    _spinner = pf::make<GXWaitSpinnerControl>();
    addSubview(_spinner);
    _showSpinner(false);
    // The carousel callbacks divide by these sizes, so they are set before any layout can take
    // place.
    _updateCachedArtworkAndMetrics();
}

KRXRadioNPTrackView::~KRXRadioNPTrackView() {
    // The timers' blocks hold the view weakly and don't keep it alive, so both timers are stopped
    // here rather than left to run on.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_spinnerTimer) _spinnerTimer->invalidate();
    if (_loadNextArtworkTimer) _loadNextArtworkTimer->invalidate();
}

// The strong reference ends with this statement: the pointer is good only while someone else owns
// the player.
GXMediaPlayer* KRXRadioNPTrackView::player() const { return _player.strongRef().get(); }

// The will/did pair announces the change to the carousel, which is bound to this key in both
// directions.
void KRXRadioNPTrackView::setSelectedIndex(uint32_t index) {
    // Also when equal: a reload may have moved the carousel's selection.
    willChangeValueForKey(kSelectedIndexKey);
    _selectedIndex = index;
    didChangeValueForKey(kSelectedIndexKey);
}

pf::Value KRXRadioNPTrackView::valueForKey(const std::string& key) const {
    if (key == kSelectedIndexKey) return int64_t(_selectedIndex);
    return GXControl::valueForKey(key);
}

void KRXRadioNPTrackView::setValueForKey(const pf::Value& value, const std::string& key) {
    // An index coming from the carousel takes the same path as one set in code, so observers hear
    // of it too.
    if (key == kSelectedIndexKey) return setSelectedIndex(uint32_t(value.intValue()));
    GXControl::setValueForKey(value, key);
}

bool KRXRadioNPTrackView::gxEventAction(GXEvent&) { return false; }

// Metrics and layout.

void KRXRadioNPTrackView::_updateCachedArtworkAndMetrics() {
    _posterWidth = GXScaleWidthToScreen(236);
    // The height includes the reflection: a picture 236 high needs 236 / 0.74, about 318.9, of
    // which 26 percent, about 82.9, is reflection.
    _posterHeight = std::floor(GXScaleHeightToScreen(236) / (1 - kKRXRadioNPReflection));
    // The posters keep the size above as their bounds; this smaller size is reached by a scale
    // transform in the carousel callback.
    _posterDisplayedWidth = KRXRadioNPWidth(172);
    _posterDisplayedHeight = KRXRadioNPHeight(172 / (1 - kKRXRadioNPReflection));
}

void KRXRadioNPTrackView::windowMaxBoundsChanged() {
    GXControl::windowMaxBoundsChanged();
    // The cached sizes follow the screen scale and must be renewed before the layout requested
    // next reads them.
    _updateCachedArtworkAndMetrics();
    setNeedsLayout();
}

pf::Rect KRXRadioNPTrackView::_artworkPosterFrame() const {
    // Of the 892 units of height 74 percent, about 660, is picture, which makes it square; the
    // lower 232 or so hold the reflection.
    return {KRXRadioNPWidth(1082), 0, KRXRadioNPWidth(660), KRXRadioNPHeight(892)};
}

void KRXRadioNPTrackView::layoutSubcontrols() {
    pf::Rect bounds = this->bounds();
    if (bounds.size.width == 0 || bounds.size.height == 0) return;
    _carousel->setFrame({0, KRXRadioNPHeight(541), KRXRadioNPWidth(1920), KRXRadioNPHeight(172)});
    // The fade covers a small poster with its reflection and 10 units to spare at both ends. In
    // design units the poster is about 232.4 high with 60.4 of reflection, so the fade starts near
    // 471 and ends near 723, while the poster spans about 481 to 713.
    _leftFade->setFrame({0, KRXRadioNPHeight(541) - std::floor(_posterDisplayedHeight * kKRXRadioNPReflection) - KRXRadioNPHeight(10),
                         KRXRadioNPWidth(105), _posterDisplayedHeight + KRXRadioNPHeight(20)});
    pf::Rect artwork = _artworkPosterFrame();
    if (_currentPlayingAssetArtwork) _currentPlayingAssetArtwork->setFrame(artwork);
    pf::Rect transport{KRXRadioNPWidth(170), KRXRadioNPHeight(234), KRXRadioNPWidth(864), KRXRadioNPHeight(230)};
    _transportView->setFrame(transport);
    pf::Size arrow = _downArrow->pixelBounds();
    pf::Point arrowOrigin{artwork.origin.x + std::floor((artwork.size.width - arrow.width) / 2), KRXRadioNPHeight(152)};
    _downArrow->setFrame({arrowOrigin.x, arrowOrigin.y, arrow.width, arrow.height});
    // These lengths belong to the 720 design: 39 there equals 58.5 in the 1080 one.
    pf::Size spinner{KRXRadioNPWidth720(39), KRXRadioNPHeight720(39)};
    _spinner->setFrame({transport.origin.x + std::floor((transport.size.width - spinner.width) / 2), KRXRadioNPHeight(147),
                        spinner.width, spinner.height});
    // The hint is null once it has faded out completely or the view has been deactivated.
    if (_downInstructionsView) {
        pf::Size hint = _downInstructionsView->renderedSize();
        // Hint and arrow share one place, since the arrow fades in as the hint fades out.
        _downInstructionsView->setFrame({std::floor(artwork.origin.x + artwork.size.width / 2 - hint.width / 2), arrowOrigin.y,
                                         hint.width, hint.height});
    }
}

// The history.

void KRXRadioNPTrackView::setHistory(const Items& items, KRXRadioNPHistoryEvent event) {
    // The list runs from oldest to newest, so its last entry stands for the current track
    // throughout this method.
    _historyItems = items;
    const uint32_t count = uint32_t(_historyItems.size());
    switch (event) {
        case KRXRadioNPHistoryEventStart:
        case KRXRadioNPHistoryEventHistoryLoaded:
            _carousel->reload();
            // An empty list leaves the selection as it was, because count - 1 would wrap round in
            // an unsigned number.
            if (count) setSelectedIndex(count - 1);
            if (event == KRXRadioNPHistoryEventStart) _scheduleLoadNextArtwork();
            return;
        case KRXRadioNPHistoryEventHistoryCleared:
            _carousel->reload();
            // Index 0 stands for "nothing selected yet" when the cleared list has no entry left.
            setSelectedIndex(count ? count - 1 : 0);
            return;
        case KRXRadioNPHistoryEventTrackReplaced:
        case KRXRadioNPHistoryEventTrackAdded: break;
    }
    if (!count) return;
    _scheduleLoadNextArtwork();
    _showSpinner(false);
    // A track that arrives while the player is loading restarts the delay before the spinner; in
    // any other state a pending delay is cancelled.
    auto player = _player.strongRef();
    if (player && player->playerState() == kGXMediaPlayerStateLoading)
        _startSpinnerTimer();
    else
        _setSpinnerTimer(nullptr);
    _updateElapsedTime();
    _updateTrackInfo();
    const bool added = event == KRXRadioNPHistoryEventTrackAdded;
    const bool animate = added && active();
    if (count >= 2) {
        if (auto* poster = dynamic_cast<GXPosterControl*>(_carousel->selectedItem())) {
            // The carousel has not moved yet. When a fifth track is added, index 3 is still
            // selected, and its poster takes the picture of entry 3, the track just ended. When
            // the last track is replaced, the selected poster takes the picture of the
            // replacement.
            const auto& shown = added ? _historyItems[count - 2] : _historyItems[count - 1];
            poster->setImageProxy(pf::IRef<GXImageProxy>(GXKRXDataImageProxy::imageProxyWithMediaObject(shown)));
        }
        // The carousel is moved as if by the user before setSelectedIndex below; the other way
        // round the binding would bring it the new index first, with no simulated event.
        if (animate) _carousel->setSelectedIndexSimulatingEvent(int32_t(count - 1));
    }
    setSelectedIndex(count - 1);
    // With animation the former artwork is added as well; it goes at the latest when the carousel
    // next asks for its items configuration after that.
    _updateArtworkAndStorePrevious(animate);
    setNeedsLayout();
}

// The carousel.

uint32_t KRXRadioNPTrackView::numberOfItemsForCarouselView(KRXCarouselView&) { return uint32_t(_historyItems.size()); }

pf::Ref<GXControl> KRXRadioNPTrackView::carouselViewItemAtIndex(KRXCarouselView&, uint32_t index) {
    // An index past the end of the list gets no item.
    if (index >= _historyItems.size()) return nullptr;
    return KRXRadioNPView::posterWithDataItem(_historyItems[index]);
}

KRXCarouselViewItemsConfig KRXRadioNPTrackView::carouselViewItemsConfigForContext(KRXCarouselView& carousel,
                                                                                  KRXCarouselViewUIOpContext& context) {
    // The positions are designed for a row 1920 wide; a carousel 200 pixels wider than that shifts
    // each of them by 100 to stay centred.
    const double offset = std::floor((carousel.bounds().size.width - KRXRadioNPWidth(1920)) / 2);
    // The last position coincides with the big artwork: 1412 is 1082 + 660 / 2, and 310 below the
    // row's 541 is 231, about where the artwork's picture meets its reflection.
    std::vector<pf::Point> positions{{offset + KRXRadioNPWidth(1412), -KRXRadioNPHeight(310)}};
    const double step = KRXRadioNPWidth(18) + _posterDisplayedWidth;
    double x = KRXRadioNPWidth(1022);
    int32_t next = -1;
    // Small posters are laid from right to left, 18 + 172 = 190 units apart: 1022, 832, 642, 452,
    // 262 and 72, after which x is -118 and the loop ends. It ends sooner when there is no older
    // item. Inserting at the front keeps the positions in order from left to right.
    while (x > 0 && context.itemAtOffset(next)) {
        positions.insert(positions.begin(), {offset + x, 0});
        x -= step;
        --next;
    }
    const bool outOfRoom = x <= 0;
    const int32_t type = context.type();
    if ((type == KRXCarouselViewUIOpTypeEvent || type == KRXCarouselViewUIOpTypeTrickle) &&
        context.direction() == KRXCarouselViewUIOpDirectionForward && outOfRoom) {
        // The loop left `next` on the first item that found no room, which is the one being pushed
        // out by a forward move.
        pf::Ref<GXControl> leaving = context.itemAtOffset(next);
        // The poster leaving on the left gets somewhere to go.
        if (leaving && leaving->active())
            positions.insert(positions.begin(), {positions.front().x - _posterWidth - KRXRadioNPWidth(18), 0});
    }
    // The former artwork only stood in for the carousel's own poster, which takes over from here.
    if (_previousPlayingAssetArtwork) {
        _previousPlayingAssetArtwork->removeFromSuperview();
        _previousPlayingAssetArtwork = nullptr;
    }
    // Kept for the callback that places the items: it looks up its position index in this list.
    _positions = positions;
    const uint32_t count = uint32_t(positions.size());
    // The range names a single position, the last one: with seven positions it is {6, 1}. The list
    // begins with one entry, so count - 1 cannot wrap below zero.
    _rangeOfFocusablePositions = {count - 1, 1};
    // A duration of 0 makes the placing callback return no animation, so just moves of the Event
    // type are animated.
    return {count, _rangeOfFocusablePositions, type == KRXCarouselViewUIOpTypeEvent ? 0.3 : 0.0};
}

pf::Ref<pf::Animation> KRXRadioNPTrackView::carouselViewSetPositionOfItemToPositionAtIndexContext(
    KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) {
    if (position >= _positions.size()) return nullptr;
    const pf::Point target = _positions[position];
    // The old centre, opacity and transform are read before they are overwritten, as the
    // animations start from them.
    const pf::Point oldCenter = item.center();
    const double oldAlpha = item.alpha();
    const pf::Transform3D oldTransform = item.layer()->transform();
    const bool last = position + 1 == _positions.size();
    double sx, sy, alpha;
    if (last) {
        // The big artwork shows the current track in this view; the transition's row shows it.
        item.setHidden(&carousel == _carousel.get());
        // The poster's bounds stay the same in each position and the scale alone sets its size, so
        // one transform animation can grow or shrink it.
        sx = KRXRadioNPWidth(660) / _posterWidth;
        sy = KRXRadioNPHeight(892) / _posterHeight;
        alpha = 1.0;
    } else {
        item.setHidden(false);
        sx = _posterDisplayedWidth / _posterWidth;
        sy = _posterDisplayedHeight / _posterHeight;
        alpha = 0.3;
    }
    const pf::Rect bounds{0, 0, _posterWidth, _posterHeight};
    item.setBounds(bounds);
    // The anchor lies where the picture meets its reflection. Positions therefore name that base
    // line, and posters of different scale stand on the same one.
    item.setAnchorPoint({0.5, kKRXRadioNPReflection});
    item.setCenter(GXPixelAlignedPosition(target, bounds, {0.5, kKRXRadioNPReflection}));
    const pf::Transform3D transform = pf::Transform3D::makeScale(sx, sy, 1);
    item.layer()->setTransform(transform);
    item.setAlpha(alpha);
    if (context.itemsConfig().animationDuration <= 0) return nullptr;
    // A poster already on screen travels from its old values to the new ones, which are set on it
    // above.
    if (item.active()) {
        auto group = pf::AnimationGroup::animation();
        group->setAnimations({KRXRadioNPAnimation("position", pf::valueWithPoint(oldCenter), pf::valueWithPoint(item.center())),
                              KRXRadioNPAnimation("opacity", oldAlpha, alpha),
                              KRXRadioNPAnimation("transform", pf::valueWithTransform(oldTransform), pf::valueWithTransform(transform))});
        group->setTimingFunction(pf::TimingFunction::easeInEaseOut());
        return group;
    }
    // A poster entering the row stays hidden while the new big artwork slides in from the right.
    auto hidden = PFBasicAnimation::animationWithKeyPath("hidden");
    // Both ends are true, so the poster is not seen while the animation runs; afterwards the
    // values set above show through.
    hidden->setFromValue(true);
    hidden->setToValue(true);
    if (_currentPlayingAssetArtwork && context.chainedAnimationGroup()) {
        const pf::Rect frame = _currentPlayingAssetArtwork->frame();
        const double centerX = _currentPlayingAssetArtwork->center().x;
        // The start is shifted by the distance from the artwork's left edge to the view's right
        // edge. In design units that is 1920 - 1082 + 1412 = 2250, which puts the left edge at
        // 1920, just out of sight.
        auto slide = KRXRadioNPAnimation("position.x", this->bounds().size.width - frame.origin.x + centerX, centerX);
        // The slide lasts as long as the carousel's own move, so both end together.
        slide->setDuration(context.itemsConfig().animationDuration);
        context.chainedAnimationGroup()->addChainedAnimationForKeyInView(slide.get(), "ArtworkAnimation",
                                                                       _currentPlayingAssetArtwork.get());
    }
    return hidden;
}

// The big artwork.

void KRXRadioNPTrackView::_updateArtworkAndStorePrevious(bool animate) {
    auto player = _player.strongRef();
    pf::Ref<KRXDataItem> current = KRXRadioNPCurrentItem(player.get());
    // During an ad, or with no radio item, the artwork already shown stays in place.
    if (!current || KRXRadioNPFlag(current.get(), kKRXDataPropertyRadioAssetIsAd)) return;
    pf::Ref<GXPosterControl> artwork = KRXRadioNPView::posterWithDataItem(current);
    pf::Ref<GXPosterControl> previous;
    // The entry before the last is the track that was playing until now; a history of one has
    // none.
    if (_historyItems.size() >= 2) previous = KRXRadioNPView::posterWithDataItem(_historyItems[_historyItems.size() - 2]);
    if (_previousPlayingAssetArtwork) _previousPlayingAssetArtwork->removeFromSuperview();
    _previousPlayingAssetArtwork = nullptr;
    if (_currentPlayingAssetArtwork) _currentPlayingAssetArtwork->removeFromSuperview();
    // The former artwork is added before the new one and so lies beneath it while the new one
    // slides in.
    if (animate && previous) {
        previous->setFrame(_artworkPosterFrame());
        addSubview(previous);
        _previousPlayingAssetArtwork = previous;
    }
    artwork->setFrame(_artworkPosterFrame());
    addSubview(artwork);
    _currentPlayingAssetArtwork = artwork;
    // Removing and adding again brings the arrow, and then the hint, in front of the new artwork.
    _downArrow->removeFromSuperview();
    addSubview(_downArrow);
    if (_downInstructionsView) {
        _downInstructionsView->removeFromSuperview();
        addSubview(_downInstructionsView);
    }
}

void KRXRadioNPTrackView::_setArtworkURL(const std::string& url) {
    auto player = _player.strongRef();
    if (!_currentPlayingAssetArtwork) return;
    pf::IRef<GXImageProxy> proxy;
    // A URL takes precedence; without one the picture comes from the current item, and with
    // neither the poster keeps the picture it has.
    if (!url.empty())
        proxy = pf::IRef<GXImageProxy>(GXURLImageProxy::proxyWithURL(pf::URL::URLWithString(url)));
    else if (auto current = KRXRadioNPCurrentItem(player.get()))
        proxy = pf::IRef<GXImageProxy>(GXKRXDataImageProxy::imageProxyWithMediaObject(current));
    if (proxy) _currentPlayingAssetArtwork->setImageProxy(proxy);
}

void KRXRadioNPTrackView::_scheduleLoadNextArtwork() {
    // Each call starts the wait afresh, so several history changes in quick succession lead to one
    // fetch, three seconds after the last.
    if (_loadNextArtworkTimer) _loadNextArtworkTimer->invalidate();
    // The view holds the timer, so the block holds the view weakly to avoid a cycle.
    pf::Weak<KRXRadioNPTrackView> weak(this);
    _loadNextArtworkTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kLoadAheadDelay, false, [weak](pf::Timer*) {
        if (auto view = weak.strongRef()) {
            view->_loadNextArtworkTimer = nullptr;
            view->_loadNextArtwork();
        }
    });
}

void KRXRadioNPTrackView::_loadNextArtwork() {
    auto player = _player.strongRef();
    if (!player) return;
    const int64_t next = player->mediaIndex() + 1;
    auto list = player->trackList();
    // On the last track of a list of 5, next is 5 and there is nothing to load; an index of -1
    // makes the first track the next one.
    if (next < 0 || next >= int64_t(list.size())) return;
    // Null entries and entries of another kind both end up as a null item and are passed over
    // below.
    auto* wrapper = list[size_t(next)] ? dynamic_cast<GXKRXMediaItem*>(list[size_t(next)].get()) : nullptr;
    pf::Ref<KRXDataItem> item = wrapper ? wrapper->mediaItemRef() : nullptr;
    if (!item || KRXRadioNPFlag(item.get(), kKRXDataPropertyRadioAssetIsAd)) return;
    // This poster is never added to the view. It has the reflection and size of the big artwork
    // and is loaded just to fill the cache.
    auto poster = GXPosterControl::posterButtonWithImageProxyTitle(
        pf::IRef<GXImageProxy>(GXKRXDataImageProxy::imageProxyWithMediaObject(item)), nullptr);
    poster->setEnableDecoratedImageCache(true);
    poster->setDrawsFakeAntialiasTopLine(false);
    poster->setIgnoreLoadAndDisplayOnDemandDisableAnimations(true);
    poster->setReflectionAmount(kKRXRadioNPReflection);
    poster->setReflectionGradientFactor(kKRXRadioNPReflectionGradient);
    poster->setBounds({0, 0, KRXRadioNPWidth(660), KRXRadioNPHeight(892)});
    poster->loadWithCompletionBlock(nullptr);
    // Holding the poster keeps it alive while it loads; the next fetch replaces it.
    _loadingAssetArtworkPoster = poster;
}

// The spinner, the elapsed time and the transport.

bool KRXRadioNPTrackView::_spinnerShown() const { return _spinner->alpha() == 1.0; }

void KRXRadioNPTrackView::_showSpinner(bool show) {
    _spinner->setSpins(show);
    _spinner->setAlpha(show ? 1.0 : 0.0);
}

void KRXRadioNPTrackView::_setSpinnerTimer(pf::Ref<pf::Timer> timer) {
    // Storing another timer, or null, stops the one before it, so at most one is pending.
    if (_spinnerTimer && _spinnerTimer != timer) _spinnerTimer->invalidate();
    _spinnerTimer = std::move(timer);
}

void KRXRadioNPTrackView::_startSpinnerTimer() {
    pf::Weak<KRXRadioNPTrackView> weak(this);
    _setSpinnerTimer(pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kSpinnerDelay, false, [weak](pf::Timer*) {
        if (auto view = weak.strongRef()) {
            // Cleared on firing, so that a timer held here means a delay still running; the
            // notification handlers rely on that.
            view->_spinnerTimer = nullptr;
            view->_showSpinner(true);
        }
    }));
}

void KRXRadioNPTrackView::_updateElapsedTime() {
    auto player = _player.strongRef();
    if (!player) return;
    const double duration = player->duration();
    const double elapsed = player->elapsedTime();
    const bool known = !std::isnan(duration);
    // Elapsed time is capped at a known duration: 181.2 of 180 is passed on as 180. An unknown
    // duration, NaN, is passed as 0 and leaves the elapsed time uncapped.
    _transportView->transportBar()->setElapsedTimeAndDuration(float(known && duration < elapsed ? duration : elapsed),
                                                              float(known ? duration : 0));
}

void KRXRadioNPTrackView::_updateTrackInfo() {
    pf::Ref<KRXDataItem> current = KRXRadioNPCurrentItem(_player.strongRef().get());
    if (!current) return;
    pf::Ref<pf::Object> type = current->valueForProperty(kKRXDataPropertyMediaType).objectValue();
    // The type is compared by identity with the shared song type; for anything else the transport
    // view keeps its last track and station.
    if (!type || type.get() != kKRXDataTypeSong.get()) return;
    _transportView->setRadioTrack(current);
    _transportView->setStation(playingStation());
}

bool KRXRadioNPTrackView::_isCurrentItemStreaming() const {
    pf::Ref<KRXDataItem> current = KRXRadioNPCurrentItem(_player.strongRef().get());
    return KRXRadioNPFlag(current.get(), kKRXDataPropertyIsStreaming);
}

bool KRXRadioNPTrackView::_canSwitchToHistoryView() const {
    // Track and station come from the transport view, not the player, so the answer is as recent
    // as the last _updateTrackInfo that got through.
    KRXDataItem* track = _transportView->radioTrack();
    KRXDataCollection* station = _transportView->station();
    if (!KRXRadioNPFlag(track, kKRXDataPropertyIsStreaming)) return true;
    if (KRXRadioNPFlag(track, kKRXDataPropertyRadioAssetSupportsStationCreation)) return true;
    // A streamed track that can't start a station still qualifies on a preview station, unless
    // that station is preview-only.
    return KRXRadioNPFlag(station, kKRXDataPropertyStationIsPreview) &&
           !KRXRadioNPFlag(station, kKRXDataPropertyStationIsPreviewOnly);
}

// The hint under the artwork.

void KRXRadioNPTrackView::_displayPressDownInstructions(bool show) {
    // Once the hint is gone for good, the arrow alone follows the focus.
    if (!_downInstructionsView) {
        _downArrow->setHidden(!show);
        return;
    }
    if (!show) {
        _downInstructionsView->setHidden(true);
        // Removing the fade-out before its end reports it as unfinished, so the completion handler
        // leaves the hint in place for the next focus.
        _downInstructionsView->removeAllAnimations();
        _downArrow->setHidden(true);
        _downArrow->removeAllAnimations();
        return;
    }
    // The hint fades in during the first 0.3 seconds, stays until 6.0 and is gone at 6.3; the
    // arrow fades in over that same last stretch.
    _downInstructionsView->layer()->addAnimationForKey(opacityFade(0, 1, true, 0, pf::FillMode::Backwards), kFadeInKey);
    auto fadeOut = opacityFade(1, 0, false, kHintShows, pf::FillMode::Forwards);
    // The ended fade stays on the layer and holds the opacity at 0; otherwise the hint could flash
    // up again before the handler removes it.
    fadeOut->setRemovedOnCompletion(false);
    pf::Weak<KRXRadioNPTrackView> weak(this);
    fadeOut->setDelegate(pf::IRef<pf::AnimationDelegate>(
        GXInvocationAnimationDelegate::delegateWithEndInvocation([weak](pf::Animation& animation, bool finished) {
            if (auto view = weak.strongRef()) view->_fadeOutAnimationCompleted(animation, finished);
        })));
    _downInstructionsView->layer()->addAnimationForKey(fadeOut, kFadeOutKey);
    _downArrow->layer()->addAnimationForKey(opacityFade(0, 1, true, kHintShows, pf::FillMode::Backwards), kFadeInKey);
    // The arrow is unhidden at once, but the backward fill of its delayed fade keeps it
    // transparent for the first six seconds.
    _downArrow->setHidden(false);
    _downInstructionsView->setHidden(false);
}

void KRXRadioNPTrackView::_fadeOutAnimationCompleted(pf::Animation&, bool finished) {
    // A fade that ran to its end means the hint has been shown in full. It is then dropped for the
    // rest of the view's life, and the null pointer tells layout, focus and speech so.
    if (!finished || !_downInstructionsView) return;
    _downInstructionsView->removeFromSuperview();
    _downInstructionsView = nullptr;
}

// The screen reader.

float KRXRadioNPTrackView::accessibilityDelayForScreenContent() const {
    GXSayline* sayline = GXSayline::shared();
    // Notes when a reread began; accessibilityScreenContent speaks only if it is asked soon after
    // this.
    if (sayline && sayline->inRereadMode()) _axPressAndHoldTimeStamp = pf::Clock::currentUptime();
    return GXControl::accessibilityDelayForScreenContent();
}

std::string KRXRadioNPTrackView::accessibilityScreenContent() const {
    if (!_axPressAndHoldTimeStamp || pf::Clock::currentUptime() - *_axPressAndHoldTimeStamp > 1.0) return {};
    // The stamp is used up here, so one reread yields the content once.
    _axPressAndHoldTimeStamp.reset();
    pf::Ref<KRXDataItem> current = KRXRadioNPCurrentItem(_player.strongRef().get());
    // Escape sequences for the speech engine that put a shorter and a longer pause between the
    // labels.
    const std::string pause100 = " \x1b\\pause=100\\ ";
    const std::string pause450 = " \x1b\\pause=450\\ ";
    return GXAXJoinLabels({_transportView->stationName(), pause100, GXLocalizedString("MusicNowPlayingMenuItem"),
                           text(current.get(), kKRXDataPropertyName), text(current.get(), kKRXDataPropertyArtistName),
                           text(current.get(), kKRXDataPropertyCollectionName),
                           text(current.get(), kKRXDataPropertyFormattedPrice), pause450,
                           // The hint is read only while it is still there to be shown.
                           _downInstructionsView ? _downInstructionsView->text() : std::string()});
}

// Life cycle and the player.

void KRXRadioNPTrackView::controlWasActivated() {
    GXControl::controlWasActivated();
    auto player = _player.strongRef();
    // Deactivation cancelled the delay, so a player still loading starts a new one.
    if (player && player->playerState() == kGXMediaPlayerStateLoading) _startSpinnerTimer();
    _updateTrackInfo();
    _updateElapsedTime();
    // Nothing slides in here: the artwork is simply brought up to date with the player.
    _updateArtworkAndStorePrevious(false);
}

void KRXRadioNPTrackView::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    _showSpinner(false);
    _setSpinnerTimer(nullptr);
    // Leaving the view ends the hint even if its fade had not finished.
    if (_downInstructionsView) {
        _downInstructionsView->removeFromSuperview();
        _downInstructionsView = nullptr;
        // Without this the delayed fade-in could go on holding the arrow transparent.
        _downArrow->removeAllAnimations();
        _downArrow->setHidden(false);
    }
    if (_previousPlayingAssetArtwork) {
        _previousPlayingAssetArtwork->removeFromSuperview();
        _previousPlayingAssetArtwork = nullptr;
    }
}

void KRXRadioNPTrackView::controlWasFocused() {
    if (_canSwitchToHistoryView()) _displayPressDownInstructions(true);
}

void KRXRadioNPTrackView::controlWasUnfocused() { _displayPressDownInstructions(false); }

void KRXRadioNPTrackView::setPlayer(const pf::Ref<GXMediaPlayer>& player) {
    auto center = pf::NotificationCenter::defaultCenter();
    if (auto old = _player.strongRef()) center->removeObserverNameObject(this, "", old.get());
    // Registrations for the new player are cleared as well, so setting the same player twice
    // doesn't deliver each notification twice.
    if (player) center->removeObserverNameObject(this, "", player.get());
    // This observer is registered without a particular object, so removing it by player would not
    // reach it.
    center->removeObserverNameObject(this, kKRXDataItemPropertySetNotification, nullptr);
    _player = player;
    if (!_canSwitchToHistoryView()) {
        if (_downInstructionsView) _downInstructionsView->setHidden(true);
        _downArrow->setHidden(true);
    }
    if (!player) return;
    // The choice is made once, for the item current at this moment: a streamed one is watched for
    // changed properties, any other for playback progress. State changes are observed in both
    // cases.
    if (_isCurrentItemStreaming())
        center->addObserverSelectorNameObject(this, &KRXRadioNPTrackView::_itemDidChange, kKRXDataItemPropertySetNotification,
                                              nullptr);
    else
        center->addObserverSelectorNameObject(this, &KRXRadioNPTrackView::_playbackProgressChanged,
                                              GXMPPlaybackProgressChanged, player.get());
    center->addObserverSelectorNameObject(this, &KRXRadioNPTrackView::_playerStateChanged, GXMPStateChanged, player.get());
}

void KRXRadioNPTrackView::_itemDidChange(pf::Notification* notification) {
    pf::Ref<KRXDataItem> current = KRXRadioNPCurrentItem(_player.strongRef().get());
    // The observer hears of changes to any data item, so those that don't concern the current one
    // are dropped here.
    if (!current || !notification->object() || !notification->object()->isEqual(*current)) return;
    if (_downInstructionsView) _downInstructionsView->setHidden(true);
    // Changed properties can alter whether the history view is reachable, so the arrow is decided
    // again.
    _downArrow->setHidden(!_canSwitchToHistoryView());
    _setArtworkURL(text(current.get(), kKRXDataPropertyArtworkURL));
}

void KRXRadioNPTrackView::_playerStateChanged(pf::Notification*) {
    auto player = _player.strongRef();
    if (!player) return;
    const int32_t state = player->playerState();
    if (state == kGXMediaPlayerStatePlaying) {
        // A return to playing matters only if the spinner is up or still waiting; the elapsed
        // time, held back during that wait, is then caught up.
        if (_spinnerShown() || _spinnerTimer) {
            _showSpinner(false);
            _setSpinnerTimer(nullptr);
            _updateElapsedTime();
        }
    } else if (state == kGXMediaPlayerStateLoading) {
        // The spinner comes up at once here, unless a pending timer is going to show it.
        if (!_spinnerTimer && !_spinnerShown()) _showSpinner(true);
    }
}

void KRXRadioNPTrackView::_playbackProgressChanged(pf::Notification*) {
    // While the spinner's delay runs the time display stands still; the change to playing
    // refreshes it.
    if (!_spinnerTimer) _updateElapsedTime();
}
