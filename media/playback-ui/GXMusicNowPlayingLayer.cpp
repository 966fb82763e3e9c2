/*
 * Draws the current track on a replaceable front control holding the art, texts, transport and
 * icons. A track transition or a flip builds a new front and fills it from the stored track info;
 * children are then found again by name, so pointers to them must not be kept across a
 * replacement. In a transition the old front lives on under a dummy name until the animation ends,
 * while a flip removes it at once. State setters mostly store a value and request a layout, where
 * positions are computed as fractions of the size, shifted by a random offset and mirrored on the
 * flipped side.
 */
#include "media/playback-ui/GXMusicNowPlayingLayer.h"

#include "media/playback-ui/GXMusicNowPlayingTransportLayer.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "media/player/KRXMelviraNotifications.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AnimationDelegate.h"
#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMarqueeStack.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>
#include <random>

namespace {

constexpr uint32_t kFlexibleWidthAndHeight = 18;
// An outgoing front takes this name so that the cleanup loops can find it and do not touch the
// current front.
constexpr const char* kDummyFrontName = "DummyFrontLayer";

// Allocated once and not freed, so it stays valid during static destruction. An empty function
// means random offsets.
std::function<pf::Point()>& offsetSource() {
    static auto* source = new std::function<pf::Point()>;
    return *source;
}

uint32_t randomNumber() {
    static std::mt19937 generator{std::random_device{}()};
    return generator();
}

pf::Ref<KRXImage> resourceImage(const char* name) {
    return KRXImage::imageWithPath(pathForImageOfType(*primaryResourceBundle(), name, "png"));
}

pf::Ref<PFBasicAnimation> basic(const char* keyPath, pf::Value from, pf::Value to) {
    auto animation = PFBasicAnimation::animationWithKeyPath(keyPath);
    animation->setFromValue(std::move(from));
    animation->setToValue(std::move(to));
    return animation;
}

// Forwards the animations' ends to the layer without keeping it alive.
class LayerAnimationDelegate final : public pf::Object, public pf::AnimationDelegate {
public:
    explicit LayerAnimationDelegate(GXMusicNowPlayingLayer* layer) : _layer(layer) {}
    void animationDidStopFinished(pf::Animation& animation, bool finished) override {
        if (auto layer = _layer.strongRef()) layer->animationDidStopFinished(animation, finished);
    }

private:
    pf::Weak<GXMusicNowPlayingLayer> _layer;
};

// Gives null for a missing front, a missing child or a child of another type, so callers have to
// test the result.
template <typename T> T* named(GXControl* front, const char* name) {
    return front ? dynamic_cast<T*>(front->firstControlNamed(name)) : nullptr;
}

}  // namespace

// The source is shared by all layers of the process and is first read in the constructor, so it
// has to be set before the layer is made. An empty function brings the random offsets back.
void GXMusicNowPlayingLayer::setRandomOffsetSourceForTesting(std::function<pf::Point()> source) {
    offsetSource() = std::move(source);
}

GXMusicNowPlayingLayer::GXMusicNowPlayingLayer() : _animationDelegate(pf::make<LayerAnimationDelegate>(this)) {
    pf::Transform3D perspective;
    // Perspective for the sublayers: without it the zPosition moves of a track transition would
    // not change the fronts' apparent size.
    perspective.m34 = -1.0 / GXScaleWidthToScreen(1000);
    layer()->setSublayerTransform(perspective);
    _updateRandomOffset();
    _front = _createFrontLayer();
    addSubview(_front);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXMusicNowPlayingLayer::_speakerWasSelected, KRXMelviraSpeakerWasSelectedNotification, nullptr);
}

GXMusicNowPlayingLayer::~GXMusicNowPlayingLayer() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

// Looked up on each call because transitions and flips replace the front.
GXMusicNowPlayingTransportLayer* GXMusicNowPlayingLayer::transport() const {
    return named<GXMusicNowPlayingTransportLayer>(_front.get(), "TransportLayer");
}

// Builds a front without track texts or positions: _updateTextStrings fills it and
// layoutSubcontrols places the parts. The names are what the rest of the class searches by, so a
// change here has to be made there too. The caller adds the front to the layer.
pf::Ref<GXFrontControl> GXMusicNowPlayingLayer::_createFrontLayer() {
    auto front = pf::make<GXFrontControl>();
    front->setName("FrontLayer");
    auto coverArt = pf::make<GXControl>();
    coverArt->setName("CoverArtLayer");
    auto art = pf::make<GXReflectedImageControl>();
    art->setImageBorderWidth(1.0f);
    art->setImageBorderColor(PFColor::colorWithRGBA(1, 1, 1, 0.2));
    // The art has to stay the container's first subview, since updateCoverArt and
    // layoutSubcontrols take it from there.
    coverArt->addSubview(art);
    front->addSubview(coverArt);

    auto stack = pf::make<GXMarqueeStack>();
    std::vector<pf::Ref<GXMarqueeTextControl>> marquees;
    for (const char* name : {"TrackNameTextLayer", "ArtistNameTextLayer", "AlbumNameTextLayer"}) {
        auto text = pf::make<GXMarqueeTextControl>();
        text->setName(name);
        text->setAutoresizingMask(kFlexibleWidthAndHeight);
        text->setUseAlphaFadeMask(false);
        front->addSubview(text);
        marquees.push_back(text);
    }
    // Album, artist, then track name scroll in turn.
    for (auto it = marquees.rbegin(); it != marquees.rend(); ++it) stack->addControlToStack(*it);
    front->setMarqueeStack(stack);

    auto position = pf::make<GXTextControl>();
    position->setName("TrackXofXTextLayer");
    front->addSubview(position);
    auto transport = pf::make<GXMusicNowPlayingTransportLayer>();
    transport->setName("TransportLayer");
    front->addSubview(transport);
    struct Icon {
        const char* name;
        const char* image;
    } icons[] = {{"ShuffleIconLayer", "NowPlayingShuffleIcon"},
                 {"RepeatIconLayer", "NowPlayingRepeatIcon"},
                 {"MerrowIconLayer", "MerrowIconSmall"},
                 {"SpeakerIconLayer", "NowPlayingOlvent"}};
    for (const Icon& icon : icons) {
        auto control = pf::make<GXImageControl>();
        control->setName(icon.name);
        control->setImage(resourceImage(icon.image));
        front->addSubview(control);
    }
    return front;
}

void GXMusicNowPlayingLayer::_updateRandomOffset() {
    if (offsetSource()) {
        _randomOffset = offsetSource()();
        return;
    }
    // The offset is a fraction of the size: x runs from 0 to 0.00999 and y from 0.02 to 0.05996.
    // On a height of 1080 the content therefore moves down by about 22 to 65.
    const float x = float(randomNumber() % 1000) * 0.01f / 1000.0f;
    const float y = float(randomNumber() % 1000) * 0.04f / 1000.0f + 0.02f;
    _randomOffset = {x, y};
}

// Mirrors the horizontal position and leaves the size and y alone: in a parent 1000 wide, a frame
// at 100 with width 300 moves to 600.
pf::Rect GXMusicNowPlayingLayer::_flipFrameParentFrame(pf::Rect frame, const pf::Rect& parent) const {
    if (_flip) frame.origin.x = parent.size.width - frame.origin.x - frame.size.width;
    return frame;
}

// Stores the info and, for a transition, fades the old front out while a new one fades in. Going
// forward, the old front moves towards the viewer and the new one comes from behind; a negative
// direction swaps this. With neither transition nor updateDisplay the texts stay as they are until
// a later update or flip shows the stored info.
void GXMusicNowPlayingLayer::setCurrentTrackInfoWithTransitionUpdateDisplayTransitionDirectionTransitionDurationNewTrackKicksInTimeOldTrackFadeOutTimeIsRadio(
    const pf::Value& info, bool transition, bool updateDisplay, int direction, float duration, double kicksIn,
    double fadeOut, bool isRadio) {
    _currentTrackInfo = info.isDictionary() ? info : pf::Value::dictionary();
    _isRadio = isRadio;
    if (transition) {
        const double d = direction < 0 ? -1 : 1;
        auto oldFade = pf::AnimationGroup::animation();
        oldFade->setTimingFunction(pf::TimingFunction::easeInEaseOut());
        oldFade->setDuration(fadeOut);
        // The old front has to stay in its final, transparent state. Its fade ends at fadeOut,
        // before the new front's does, and it is removed only after that; without the fill it
        // would reappear in between.
        oldFade->setFillMode(pf::FillMode::Forwards);
        oldFade->setRemovedOnCompletion(false);
        auto oldZ = basic("zPosition", 0.0, 1000.0 * d);
        oldZ->setDuration(fadeOut);
        auto oldOpacity = basic("opacity", 1.0, 0.0);
        oldOpacity->setDuration(fadeOut);
        oldOpacity->setTimingFunction(pf::TimingFunction::easeOut());
        oldFade->setAnimations({oldZ, oldOpacity});

        auto newFade = pf::AnimationGroup::animation();
        newFade->setTimingFunction(pf::TimingFunction::easeInEaseOut());
        newFade->setDuration(duration);
        newFade->setFillMode(pf::FillMode::Backwards);
        // Only the incoming group reports its end, so one finished transition matches one step of
        // _scheduledAnimationCount.
        newFade->setDelegate(pf::IRef<pf::AnimationDelegate>(pf::dynamicCast<LayerAnimationDelegate>(_animationDelegate)));
        auto newZ = basic("zPosition", -1000.0 * d, 0.0);
        auto newOpacity = basic("opacity", 0.0, 1.0);
        newOpacity->setTimingFunction(pf::TimingFunction::easeIn());
        for (const pf::Ref<PFBasicAnimation>& part : {newZ, newOpacity}) {
            // The parts wait for kicksIn and then fill the rest: with a duration of 1 and kicksIn
            // of 0.3 they run for 0.7 seconds. The backwards fill keeps the new front transparent
            // while it waits.
            part->setBeginTime(kicksIn);
            part->setDuration(double(duration) - kicksIn);
            part->setFillMode(pf::FillMode::Backwards);
        }
        newFade->setAnimations({newZ, newOpacity});

        while (GXControl* dummy = firstControlNamed(kDummyFrontName)) dummy->removeFromSuperview();
        // One transaction for both fades and the exchange of the fronts, so no state in between is
        // drawn.
        pf::Transaction::begin();
        _front->layer()->addAnimationForKey(oldFade, "OldTrackFadeAway");
        _front->setName(kDummyFrontName);
        _front->layer()->setShouldRasterize(true);
        _front = _createFrontLayer();
        addSubview(_front);
        _front->layer()->addAnimationForKey(newFade, "NewTrackFadeIn");
        // Has to come before the count is raised, because setElapsedTimeAndDuration ignores calls
        // while a transition is counted.
        setElapsedTime(0);
        _front->layer()->setShouldRasterize(true);
        ++_scheduledAnimationCount;
        pf::Transaction::commit();
    }
    if (transition || updateDisplay) {
        _updateTextStrings();
        GXAXPostFocusContextChangeCacheOnly(this);
    }
}

void GXMusicNowPlayingLayer::setElapsedTime(double elapsed) {
    setElapsedTimeAndDuration(elapsed, double(float(_currentTrackInfo["duration"].doubleValue())));
}

void GXMusicNowPlayingLayer::setElapsedTimeAndDuration(double elapsed, double duration) {
    // Progress is dropped during a transition, so the new bar stays as it was set until the fade
    // has ended.
    if (_scheduledAnimationCount != 0) return;
    if (GXMusicNowPlayingTransportLayer* bar = transport()) bar->setElapsedTimeAndDuration(float(elapsed), float(duration));
}

void GXMusicNowPlayingLayer::setShuffleState(bool on) {
    _shuffleState = on;
    setNeedsLayout();
}

void GXMusicNowPlayingLayer::setRepeatMode(int mode) {
    // Any mode other than 0 shows the same icon.
    _repeatState = mode != 0;
    setNeedsLayout();
}

void GXMusicNowPlayingLayer::setMerrowState(bool on) {
    _merrowState = on;
    setNeedsLayout();
}

void GXMusicNowPlayingLayer::controlWasActivated() {
    GXControl::controlWasActivated();
    _startScrolling();
}

void GXMusicNowPlayingLayer::controlWasDeactivated() {
    _stopScrolling();
    GXControl::controlWasDeactivated();
}

void GXMusicNowPlayingLayer::_startScrolling() {
    if (auto* title = named<GXMarqueeTextControl>(_front.get(), "TrackNameTextLayer")) title->setAutoScrolls(true);
}

void GXMusicNowPlayingLayer::_stopScrolling() {
    if (auto* title = named<GXMarqueeTextControl>(_front.get(), "TrackNameTextLayer")) title->setAutoScrolls(false);
}

void GXMusicNowPlayingLayer::animationDidStopFinished(pf::Animation&, bool finished) {
    if (!finished) return;
    // Holds a reference for the whole call, so the layer outlives whatever the removals below
    // release.
    pf::Ref<GXMusicNowPlayingLayer> protect(this);
    // With overlapping transitions only the last end cleans up; an earlier one must not remove a
    // front that is still fading.
    if (--_scheduledAnimationCount <= 0) {
        _scheduledAnimationCount = 0;
        while (GXControl* dummy = firstControlNamed(kDummyFrontName)) dummy->removeFromSuperview();
        _front->layer()->setShouldRasterize(false);
    }
    _startScrolling();
}

void GXMusicNowPlayingLayer::removeAllPendingActions() { _front->layer()->removeAllAnimations(); }

// The picture is also kept in the track info, because a flip builds a new front and takes the art
// from there. A null image removes the entry. The layout has to follow since the art's size
// depends on the picture's proportions.
void GXMusicNowPlayingLayer::updateCoverArt(pf::Ref<KRXImage> image) {
    if (image)
        _currentTrackInfo.setObjectForKey(pf::Value(pf::Ref<pf::Object>(image)), "coverArt");
    else
        _currentTrackInfo.removeObjectForKey("coverArt");
    GXControl* coverArt = _front->firstControlNamed("CoverArtLayer");
    if (auto* art = coverArt && !coverArt->subviews().empty()
                        ? dynamic_cast<GXReflectedImageControl*>(coverArt->subviews().front().get())
                        : nullptr)
        art->setImage(std::move(image));
    setNeedsLayout();
}

// Removes the old spinner first, so repeated calls leave at most one. It is a child of this layer
// and not of the front, so replacing the front does not remove it.
void GXMusicNowPlayingLayer::setSpinnerEnabled(bool enabled) {
    if (_spinner) _spinner->removeFromSuperview();
    _spinner = nullptr;
    if (!enabled) return;
    _spinner = pf::make<GXWaitSpinnerControl>();
    _spinner->setSpins(true);
    addSubview(_spinner);
    setNeedsLayout();
}

// Exchanges the fronts inside one transaction with a transition on the sublayers, which animates
// from the old content to the new. The subtype is chosen from the side shown before _flip changes,
// so successive flips turn in opposite directions.
void GXMusicNowPlayingLayer::performFlipAnimation(float seconds) {
    pf::Transaction::begin();
    auto flip = pf::TransitionAnimation::animation();
    flip->setType("flip");
    flip->setSubtype(_flip ? "fromRight" : "fromLeft");
    flip->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    flip->setDuration(seconds);
    flip->setRemovedOnCompletion(true);
    layer()->addAnimationForKey(flip, "sublayers");
    // Read before the front is replaced, because the new bar knows neither time.
    GXMusicNowPlayingTransportLayer* bar = transport();
    const float elapsed = bar ? bar->elapsedTime() : 0, duration = bar ? bar->duration() : 0;
    _front->setName(kDummyFrontName);
    pf::Ref<GXFrontControl> old = _front;
    _front = _createFrontLayer();
    old->removeFromSuperview();
    addSubview(_front);
    _updateTextStrings();
    updateCoverArt(_currentTrackInfo["coverArt"].objectValueAs<KRXImage>());
    // The new offset and side take effect in the layout requested below, so the content returns
    // mirrored and slightly shifted.
    _updateRandomOffset();
    _flip = !_flip;
    // Written to the bar directly, so a transition still being counted cannot swallow the values.
    if (GXMusicNowPlayingTransportLayer* fresh = transport()) fresh->setElapsedTimeAndDuration(elapsed, duration);
    setNeedsLayout();
    pf::Transaction::commit();
}

// Fills the current front from the stored info and has to run after a front is created. A title,
// artist or album that is not a string is replaced by its localized default.
void GXMusicNowPlayingLayer::_updateTextStrings() {
    updateCoverArt(_currentTrackInfo["coverArt"].objectValueAs<KRXImage>());
    auto text = [&](const char* key, const char* fallback) {
        const pf::Value& value = _currentTrackInfo[key];
        return value.isString() ? value.stringValue() : GXLocalizedString(fallback);
    };
    struct Line {
        const char* control;
        std::string text;
        float size;
        PFColor* color;
    } lines[] = {{"TrackNameTextLayer", text("title", "MediaTitleDefault"), 37, nullptr},
                 {"ArtistNameTextLayer", text("artist", "MetadataArtistUnknown"), 29, GXColorSecondaryTextGray()},
                 {"AlbumNameTextLayer", text("album", "MetadataAlbumUnknown"), 29, GXColorSecondaryTextGray()}};
    for (const Line& line : lines) {
        auto* marquee = named<GXMarqueeTextControl>(_front.get(), line.control);
        if (!marquee) continue;
        marquee->setTextWithAttributes(line.text, GXTextAttributesForFontStyle(line.size, 1, line.color, 0, 3));
        // Going through false makes the next call a real change even for a line that was already
        // scrolling.
        marquee->setAutoScrolls(false);
        marquee->setAutoScrolls(true);
    }
    if (auto* position = named<GXTextControl>(_front.get(), "TrackXofXTextLayer"))
        position->setTextWithAttributes(_currentTrackInfo["trackLocation"].stringValue(),
                                        GXThemeInfo::sharedTheme()->metadataLabelAttributesNonDetailPage());
    setNeedsLayout();
}

// Runs after a change of state, text, art or side. The order matters in two places: texts are
// measured before they get their final frames, and the icons are placed before the track position,
// which gets the width they leave.
void GXMusicNowPlayingLayer::layoutSubcontrols() {
    // The fractions are single precision, and so are their products with the size.
    const pf::Rect box = bounds();
    const float W = float(box.size.width), H = float(box.size.height);
    const float ox = W * float(_randomOffset.x), oy = H * float(_randomOffset.y);
    // Turns a fraction into a whole position with the random offset added: for a width of 1280, an
    // offset of 0.005 and a fraction of 0.25 give 6.4 + 320, so 326.
    auto at = [&](const pf::Point& fraction) {
        return pf::Point{std::floor(ox + W * float(fraction.x)), std::floor(oy + H * float(fraction.y))};
    };
    _front->setFrame({{0, 0}, box.size});

    // Cover art.
    GXControl* coverArt = _front->firstControlNamed("CoverArtLayer");
    auto* art = coverArt && !coverArt->subviews().empty()
                    ? dynamic_cast<GXReflectedImageControl*>(coverArt->subviews().front().get())
                    : nullptr;
    // Missing art counts as square, which keeps the divisions below defined.
    const double ratio = art && art->image() ? art->image()->aspectRatio() : 1.0;
    pf::Size artSize;
    // Wide pictures are fixed by their width and the others by their height, so neither exceeds
    // its limit. A ratio of 2 at a width of 400 gives a height of 200; a ratio of 0.5 at a height
    // of 400 gives a width of 200.
    if (ratio > 1) {
        const float width = std::floor(_coverArtSizeX * W);
        artSize = {width, std::floor(width / float(ratio))};
    } else {
        const float height = std::floor(_coverArtSizeY * H);
        artSize = {std::floor(float(ratio) * height), height};
    }
    pf::Rect artFrame{at(_coverArtPosition), artSize};
    artFrame = art ? art->reflectedImageFrameForImageFrameReflectionAmount(artFrame, _coverArtReflectionAmount)
                   : pf::Rect{};
    if (coverArt) {
        coverArt->setFrame(_flipFrameParentFrame(artFrame, box));
        pf::Transform3D perspective;
        // The container needs its own perspective, since the rotated art is its child; without it
        // the turn would only look like a narrowing.
        perspective.m34 = -1.0 / GXScaleWidthToScreen(1000);
        coverArt->layer()->setSublayerTransform(perspective);
    }
    if (art && artFrame.size.width > 0) {
        // Finds the axis the art turns about. For a nominal width of 400, a frame 400 wide gives k
        // = 1 and an axis on the left edge, or on the right edge when flipped. A frame 200 wide
        // gives k = 2, which puts the axis one art width outside that edge and so moves narrow art
        // towards the texts. The width test above avoids a division by zero.
        const double k = double(_coverArtSizeX * W) / artFrame.size.width;
        PFLayer* artLayer = art->layer();
        if (_flip) {
            artLayer->setAnchorPoint({k, 0});
            artLayer->setPosition({std::floor(artFrame.size.width), std::floor(-0.125 * artFrame.size.height)});
        } else {
            artLayer->setAnchorPoint({1 - k, 0});
            artLayer->setPosition({0, std::floor(-0.125 * artFrame.size.height)});
        }
        artLayer->setTransform(
            pf::Transform3D::makeRotation(_flip ? -_coverArtRotation : _coverArtRotation, 0, 1, 0));
        // Sets the bounds and not the frame, because a layer's frame is not meaningful once it has
        // a rotation.
        art->setBounds({{0, 0}, artFrame.size});
    }

    // Texts measure themselves within the text column.
    const float column = std::floor(_textWidth * W);
    struct Text {
        const char* name;
        const pf::Point& position;
    } texts[] = {{"TrackNameTextLayer", _trackNameTextPosition},
                 {"ArtistNameTextLayer", _artistNameTextPosition},
                 {"AlbumNameTextLayer", _albumNameTextPosition}};
    for (const Text& t : texts) {
        auto* marquee = named<GXMarqueeTextControl>(_front.get(), t.name);
        if (!marquee) continue;
        // The line gets the whole column while it is measured, then a frame of the measured size
        // no wider than the column; longer texts have to scroll.
        marquee->setFrame({0, 0, column, std::floor(H)});
        pf::Size rendered = marquee->renderedSize();
        rendered.width = std::min(rendered.width, double(column));
        marquee->setFrame(_flipFrameParentFrame({at(t.position), rendered}, box));
    }

    if (GXMusicNowPlayingTransportLayer* bar = transport()) {
        bar->setFrame(_flipFrameParentFrame(
            {at(_transportPosition), {_transportSize.width * W, _transportSize.height * H}}, box));
        bar->setFlip(_flip);
        // Radio shows no progress, whatever times were last set.
        bar->setHidden(_isRadio);
    }

    // State icons, packed leftwards from the right edge.
    const float gap = GXScaleWidthToScreen(6);
    const float right = ox + float(_stateIconsLowerRightCornerPosition.x) * W;
    float xr = right;
    const double iconY = std::floor(oy + H * float(_stateIconsLowerRightCornerPosition.y));
    bool placedAny = false;
    // xr is the right edge for the next icon, and a hidden icon uses no room. From an edge at 1000
    // with a gap of 6, an icon 40 wide stands at 960 and the next, 30 wide, at 924; xr is then
    // 918. The order of the calls below is thus the order from right to left.
    auto place = [&](const char* name, bool shown, bool gapAfter) {
        auto* icon = named<GXImageControl>(_front.get(), name);
        if (!icon) return;
        KRXImage* image = icon->image();
        const pf::Size size = image ? image->pixelBounds().size : pf::Size{};
        // An icon whose state is off is put away, not drawn at no size.
        icon->setHidden(!shown);
        if (!shown) {
            icon->setFrame(_flipFrameParentFrame({at(_stateIconsLowerRightCornerPosition), {0, 0}}, box));
            return;
        }
        icon->setFrame(_flipFrameParentFrame({std::floor(xr - float(size.width)), iconY, size.width, size.height}, box));
        xr -= float(size.width) + (gapAfter ? gap : 0);
        placedAny = true;
    };
    KRXMelviraManagerInterface* speakers = KRXMelviraManagerInterface::shared();
    // Asked for at each layout and not stored. Unlike the other icons it may also appear for
    // radio.
    place("SpeakerIconLayer", speakers && speakers->isActivelyUsingAlternateSpeakers(), true);
    place("ShuffleIconLayer", _shuffleState && !_isRadio, true);
    place("RepeatIconLayer", _repeatState && !_isRadio, true);
    place("MerrowIconLayer", _merrowState && !_isRadio, false);
    if (_isRadio)
        for (const char* name : {"ShuffleIconLayer", "RepeatIconLayer", "MerrowIconLayer"})
            if (auto* icon = _front->firstControlNamed(name)) icon->setHidden(true);

    if (_spinner) {
        // Centred across and set 0.13889 of the free height from the top: at 720 high with a size
        // of 39, 94.58 rounds up to 95. It is neither mirrored nor shifted by the random offset.
        const pf::Size size = GXScaleSizeToScreen({39, 39});
        _spinner->setFrame({std::ceil((W - size.width) * 0.5), std::ceil((H - size.height) * 0.13889), size.width,
                            size.height});
    }

    if (auto* position = named<GXTextControl>(_front.get(), "TrackXofXTextLayer")) {
        // Keeps the track position clear of the icons: with a column of 400 and 82 taken by icons
        // and gaps, a margin of 10 leaves 308. Without icons the whole column is free.
        const float maxWidth = placedAny ? column - (right - xr) - GXScaleWidthToScreen(10) : column;
        pf::Size fitted = position->renderedSizeWithMaxSize({maxWidth, std::floor(H)});
        fitted.width = std::min(fitted.width, double(maxWidth));
        position->setFrame(_flipFrameParentFrame({at(_trackXofXTextPosition), fitted}, box));
    }
}

// Reads the labels from the current front, so during a transition the incoming track is announced.
std::string GXMusicNowPlayingLayer::accessibilityLabel() const {
    std::vector<std::string> labels;
    for (const char* name : {"TrackNameTextLayer", "ArtistNameTextLayer", "AlbumNameTextLayer", "TrackXofXTextLayer"})
        if (GXControl* text = _front->firstControlNamed(name)) labels.push_back(text->accessibilityLabel());
    return GXAXJoinLabels(labels);
}

// A layout is enough, because layoutSubcontrols asks the speaker manager again.
void GXMusicNowPlayingLayer::_speakerWasSelected(pf::Notification*) { setNeedsLayout(); }
