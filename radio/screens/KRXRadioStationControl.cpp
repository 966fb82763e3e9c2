/*
 * Shows one radio station as a tile: artwork with further pictures stacked behind it, texts below,
 * and a measurement of how long a sponsored tile is in full view. The style given at construction
 * decides which subviews exist, so later code tests the views for null. Activation starts the
 * image loader, whose callback fills the stack; deactivation undoes this. Layout places the
 * artwork first, then the texts downwards from it, then the stack by its distance from a vanishing
 * point. Geometry, focus, scroll and flat-state changes all lead to one deferred check that starts
 * or ends the measurement.
 */
#include "radio/screens/KRXRadioStationControl.h"

#include "ui/core/events/GXKeyCommandControl.h"
#include "ui/core/window/GXWindow.h"

#include "media/model/GXMediaType.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXNormalization.h"
#include "radio/screens/KRXStackItemControl.h"
#include "radio/service/KRXRadioAdditions.h"
#include "radio/service/KRXRadioDataClient.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/controls/GXAutoScrollingTextControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <cmath>

namespace {

constexpr const char* kReportingComponent = "QUENBY-REPORTING";
// The screen reader's short pause between the station's name and its followers.
constexpr const char* kShortPause = " \x1b\\pause=100\\ ";

// Heights and gaps for the column of artwork, name and followers, which layoutSubcontrols walks
// from top to bottom. A negative gap makes neighbours overlap: the -1 of the first row lets the
// followers line reach one unit into the name.
struct TextLayout {
    double artwork;    // A
    double name;       // N
    double followers;  // L
    double nameGap;    // G
    double followersGap;  // Q
};

// 1080p heights per style.
constexpr TextLayout kTextLayouts[] = {
    {268, 70, 32, 14, -1},
    {224, 66, 32, 16, 4},
    {390, 36, 0, 16, 0},
    {268, 0, 0, 30, 0},
};

double height1080(double height) { return KRXNormToHeight(KRXNormFromHeight(height, kKRXReferenceResolution1080)); }
double width1080(double width) { return KRXNormToWidth(KRXNormFromWidth(width, kKRXReferenceResolution1080)); }

// A style of 4 or more takes the first row instead of reading past the table.
const TextLayout& textLayout(uint32_t style) { return kTextLayouts[style < 4 ? style : 0]; }

// The radio data client the box runs, if one is registered; a tile never makes one.
pf::Ref<KRXRadioDataClient> registeredRadioClient() {
    return pf::dynamicCast<KRXRadioDataClient>(KRXDataServer::defaultServer()->dataClientOfType(kKRXDataClientTypeRadio));
}

// Climbs to the topmost ancestor. A control without a parent is its own root, which callers must
// tell apart from a real window.
GXControl* rootOf(const GXControl* control) {
    GXControl* root = const_cast<GXControl*>(control);
    while (root && root->parent()) root = root->parent();
    return root;
}

// A view already in place is left alone, so repeated updates do not change its position among the
// subviews.
void addIfMissing(GXControl& parent, const pf::Ref<GXControl>& child) {
    if (child && child->parent() != &parent) parent.addSubview(child);
}

void remove(pf::Ref<GXControl> view) {
    if (view) view->removeFromSuperview();
}

}  // namespace

KRXRadioStationControl::KRXRadioStationControl(const pf::Ref<KRXDataCollection>& station, uint32_t style)
    : _radioStation(station), _style(style) {
    // Made before the style is looked at, since activation and deactivation use the loader for
    // each style without a null check. The delegate is weak because the tile owns the loader.
    _imageLoader = pf::make<KRXRadioStationImageLoader>(station, style);
    _imageLoader->setDelegate(pf::IWeak<KRXRadioStationImageLoaderDelegate>(this));
    _sponsoredStation = station && station->valueForProperty(kKRXDataPropertyStationIsSponsored).boolValue();
    setAcceptsFocus(true);
    setIsAccessibilityElement(true);
    if (style == KRXStackAttributes::kStyleCreateStation) {
        _addStationView = GXImageControl::imageControl();
        _addStationView->setImageAsContents(imageFromPrimaryBundle("RadioCreateStationTile", "png"));
        addSubview(_addStationView);
        // A create-station tile ends here without stack attributes or a primary image. Its artwork
        // frame is therefore empty, and the stack code returns early for it.
        return;
    }
    _stackAttributes = stackAttributesForStyle(style);
    _primaryStationImageView = pf::make<KRXStackItemControl>();
    addSubview(_primaryStationImageView);
    if (style == KRXStackAttributes::kStyleTopShelf) {
        _primaryReflection = pf::make<GXReflectionControl>();
        _primaryReflection->setReflectionAmount(0.18f);
        addSubview(_primaryReflection);
        setShowsPuddleShadow(true);
    }
}

KRXRadioStationControl::~KRXRadioStationControl() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _stopObservingOwnGeometry();
    if (_imageLoader) _imageLoader->stopLoadingImages();
    // A tile freed while it still counts reports what it measured.
    _leaving = true;
    _updateSponsoredStationReporting();
}

GXControl* KRXRadioStationControl::perspectiveTargetView() const { return _perspectiveTargetView.strongRef().get(); }

void KRXRadioStationControl::setPerspectiveTargetView(GXControl* view) { _perspectiveTargetView = pf::Weak<GXControl>(view); }

void KRXRadioStationControl::setPositionAction(pf::Ref<pf::Object> action) {
    _positionAction = std::move(action);
    if (!_positionAction) return;
    // Covers the pictures that exist now; those added later get the action in the image loader's
    // callback.
    for (const auto& item : _stackItems) item->setActions(pf::Value::dictionary({{"position", pf::Value(_positionAction)}}));
}

void KRXRadioStationControl::setShowsPuddleShadow(bool shows) {
    if (shows == _showsPuddleShadow) return;
    _showsPuddleShadow = shows;
    if (!shows) {
        remove(_puddleShadow);
        _puddleShadow = nullptr;
    } else {
        // The shadow is only made here. _updateSubviews puts it into the tree, because its place
        // depends on where the primary image lies.
        _puddleShadow = pf::make<KRXImageControl>();
        _puddleShadow->setImage(imageFromPrimaryBundle("MM_shelfshadow", "png"));
        // The caps keep 60 units at the left and right ends unstretched while the middle grows
        // with the artwork's width.
        double cap = width1080(60);
        _puddleShadow->setCapInsets(KRXEdgeInsets{0, float(cap), 0, float(cap)});
    }
    setNeedsLayout();
}

void KRXRadioStationControl::setSpeakerView(pf::Ref<GXImageControl> view) {
    // Passing the present view changes nothing; passing null takes the mark away.
    if (view == _speakerView) return;
    remove(_speakerView);
    _speakerView = std::move(view);
    if (_speakerView) {
        _speakerView->setImage(imageFromPrimaryBundle("RadioNowPlaying", "png"));
        addSubview(_speakerView);
    }
    setNeedsLayout();
}

// Activation and the artwork.

void KRXRadioStationControl::controlWasActivated() {
    GXControl::controlWasActivated();
    if (_sponsoredStation) {
        auto center = pf::NotificationCenter::defaultCenter();
        // No object is named, so scrolling or a focus change anywhere on the screen triggers a
        // check: either may move this tile without changing its own frame.
        center->addObserverSelectorNameObject(this, &KRXRadioStationControl::_sponsoredReportingTrigger,
                                              kGXScrollControlScrollCompleted, nullptr);
        center->addObserverSelectorNameObject(this, &KRXRadioStationControl::_sponsoredReportingTrigger,
                                              kGXControlFocusChangedNotification, nullptr);
        // A tile moved by its parent, resized or not, may come into or out of view.
        for (const char* key : {"bounds", "position"})
            layer()->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(this), key, 0, nullptr);
        _observingGeometry = true;
        _updateSponsoredStationReporting();
    }
    // The placeholder goes in before loading starts. In the other order, a picture delivered
    // during startLoadingImages would be replaced by it.
    if (_primaryStationImageView) {
        pf::Ref<KRXImage> placeholder =
            _style == KRXStackAttributes::kStyleTopShelf
                ? GXMediaType::defaultImageForMediaTypeForImageSize(GXMediaType::song().get(), 2)
                : GXThemeInfo::sharedTheme()->musicPlaceholderImageLarge();
        _primaryStationImageView->setImage(placeholder);
    }
    _imageLoader->startLoadingImages();
    _updateSubviews();
}

void KRXRadioStationControl::controlWasDeactivated() {
    if (_sponsoredStation) {
        pf::NotificationCenter::defaultCenter()->removeObserver(this);
        _stopObservingOwnGeometry();
        // A check may still be queued on the run loop. It looks at this flag when it runs, so
        // clearing it turns that check into a no-op.
        _sponsoredSelectorScheduled = false;
        // Still marked active until the base runs: the measurement ends here all the same.
        _leaving = true;
        _updateSponsoredStationReporting();
        // Reset so that the tile can be activated again and start a new measurement.
        _leaving = false;
    }
    _imageLoader->stopLoadingImages();
    setSpeakerView(nullptr);
    if (_primaryStationImageView) _primaryStationImageView->setImage(nullptr);
    for (const auto& item : _stackItems) item->removeFromSuperview();
    _stackItems.clear();
    GXControl::controlWasDeactivated();
}

void KRXRadioStationControl::windowMaxBoundsChanged() {
    GXControl::windowMaxBoundsChanged();
    // An inactive tile has nothing to restart; its next activation starts the loader anyway.
    if (!active()) return;
    _imageLoader->stopLoadingImages();
    _imageLoader->startLoadingImages();
}

void KRXRadioStationControl::stationImageLoaderDidLoadPrimaryImageStackImages(
    KRXRadioStationImageLoader&, const pf::Ref<KRXImage>& primaryImage, const std::vector<pf::Ref<KRXImage>>& stackImages) {
    if (_primaryStationImageView) _primaryStationImageView->setImage(primaryImage);
    if (_primaryReflection) _primaryReflection->setImage(primaryImage);
    // Existing items are reused by position, missing ones are added and surplus ones removed. With
    // three items and two new pictures, the first two items get the pictures and the third leaves
    // the tree. The member list is replaced once the copy is complete.
    std::vector<pf::Ref<KRXStackItemControl>> items = _stackItems;
    // New items take over the primary image's setting, which setImageEdgeAntialiasingEnabled could
    // not give them before they existed.
    bool antialiasing = _primaryStationImageView && _primaryStationImageView->imageEdgeAntialiasingEnabled();
    for (size_t position = 0; position < stackImages.size(); ++position) {
        if (position >= items.size()) {
            auto item = pf::make<KRXStackItemControl>();
            if (_positionAction) item->setActions(pf::Value::dictionary({{"position", pf::Value(_positionAction)}}));
            // Each further picture lies behind the ones before it.
            insertSubviewAtIndex(item, 0);
            items.push_back(item);
        }
        items[position]->setImageEdgeAntialiasingEnabled(antialiasing);
        items[position]->setImage(stackImages[position]);
    }
    while (items.size() > stackImages.size()) {
        items.back()->removeFromSuperview();
        items.pop_back();
    }
    _stackItems = items;
    // New items have no position yet, and a changed stack does not by itself cause a layout here,
    // so they are placed now.
    updateForChangedDistanceFromVanishingPoint();
}

// Texts.

pf::Ref<pf::AttributedString> KRXRadioStationControl::_attributedStationName() const {
    if (!_radioStation) return nullptr;
    pf::Value base;
    switch (_style) {
        case 0: base = GXTextAttributesForFontStyle(19, 2, nullptr, 2, 1); break;
        case 1: base = GXTextAttributesForFontStyle(18, 0, GXColorWhite(), 2, 1); break;
        case 2: base = GXTextAttributesForFontStyle(19, 0, GXColorWhite(), 2, 3); break;
        // The create-station style has no station name to show; _updateSubviews gives that tile a
        // fixed title.
        default: return nullptr;
    }
    pf::Value suffix = GXTextAttributesForFontStyle(19, 0, GXColorGray68(), 2, 1);
    return attributedStationNameWithBaseAttributesSuffixAttributes(*_radioStation, base, suffix);
}

// Brings the text, speaker and shadow views in line with the station and style. Views are made on
// first need and kept, so it can run again on each activation, then asks for a layout to place
// them.
void KRXRadioStationControl::_updateSubviews() {
    switch (_style) {
        case KRXStackAttributes::kStylePersonal:
        case KRXStackAttributes::kStyleFeatured: {
            if (!_stationNameView) _stationNameView = pf::make<GXTextControl>();
            addIfMissing(*this, _stationNameView);
            _stationNameView->setAttributedString(_attributedStationName());
            std::optional<std::string> followers =
                _style == KRXStackAttributes::kStylePersonal && _radioStation ? stationFollowersStringValue(*_radioStation)
                                                                             : std::nullopt;
            if (followers) {
                if (!_followersTextView) _followersTextView = pf::make<GXTextControl>();
                addIfMissing(*this, _followersTextView);
                _followersTextView->setTextWithAttributes(*followers, GXThemeInfo::sharedTheme()->stationsSubtitleAttributes());
            } else if (_followersTextView) {
                // A station that no longer yields a followers string loses the view altogether,
                // because layout and the accessibility label take its presence to mean there is a
                // text.
                _followersTextView->removeFromSuperview();
                _followersTextView = nullptr;
            }
            if (_isCurrentPlayingStation()) {
                // A mark that is already there is kept; setSpeakerView would otherwise swap it for
                // a new view.
                if (!_speakerView) setSpeakerView(GXImageControl::imageControl());
            } else {
                setSpeakerView(nullptr);
            }
            break;
        }
        case KRXStackAttributes::kStyleTopShelf:
            if (_puddleShadow && _primaryStationImageView && _puddleShadow->parent() != this) {
                // Inserting at the primary image's own index moves that image one place forward,
                // so the shadow ends up directly behind it. If the image were not found, the index
                // would equal the count and the shadow would go to the end.
                size_t index = 0;
                for (; index < subviews().size(); ++index)
                    if (subviews()[index] == _primaryStationImageView) break;
                insertSubviewAtIndex(_puddleShadow, index);
            }
            break;
        case KRXStackAttributes::kStyleCreateStation:
            // The title does not depend on the station, so it is set once, when the view is made.
            if (!_stationNameView) {
                _stationNameView = pf::make<GXTextControl>();
                _stationNameView->setTextWithAttributes(localizedStoreString("RadioCreateStationTileTitle"),
                                                        GXTextAttributesForFontStyle(20, 0, GXColorWhite(), 2, 1));
            }
            addIfMissing(*this, _stationNameView);
            break;
        default:
            break;
    }
    setNeedsLayout();
}

bool KRXRadioStationControl::_isCurrentPlayingStation() const {
    if (!_radioStation) return false;
    pf::Ref<KRXRadioDataClient> client = registeredRadioClient();
    pf::Ref<KRXDataCollection> playing = client ? client->currentPlayingStation() : nullptr;
    if (!playing) return false;
    pf::Value playingID = playing->valueForProperty(kKRXDataPropertyID);
    // A non-zero numeric ID decides alone. With an ID of 0, or one that is no number, the station
    // hash is compared instead.
    if (playingID.isNumber() && playingID.intValue() != 0)
        return _radioStation->valueForProperty(kKRXDataPropertyID).intValue() == playingID.intValue();
    pf::Value hash = playing->valueForProperty(kKRXDataPropertyStationHash);
    // Without this test, a tile whose own hash is null would equal a playing station that has none
    // either.
    if (hash.isNull()) return false;
    return _radioStation->valueForProperty(kKRXDataPropertyStationHash) == hash;
}

// Layout.

pf::Rect KRXRadioStationControl::_artworkFrame() const {
    if (!_stackAttributes) return {};
    pf::Size size = KRXNormToSize(_stackAttributes->baseSize());
    pf::Rect bounds = this->bounds();
    // The vertical axis points up, so this sets the artwork against the tile's top edge. In a tile
    // 400 high, artwork 268 high starts at y = 400 - 268 = 132; on the top shelf it sits six
    // reference units lower.
    double y = bounds.size.height - size.height;
    if (_style == KRXStackAttributes::kStyleTopShelf) y -= height1080(6);
    return pf::Rect(std::floor((bounds.size.width - size.width) / 2), y, size.width, size.height).integral();
}

void KRXRadioStationControl::_setCursorFrameOf(GXControl& view, const pf::Rect& frame) {
    // An unchanged frame sends nothing, so repeated layouts do not make listeners follow the
    // cursor again. A real change is announced twice: to key-value observers, bracketed around the
    // change, and by notification.
    if (view.frame() == frame) return;
    willChangeValueForKey("focusCursorFrame");
    view.setFrame(frame);
    didChangeValueForKey("focusCursorFrame");
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXControlFocusCursorFrameChangedNotification, this);
}

void KRXRadioStationControl::layoutSubcontrols() {
    const pf::Rect bounds = this->bounds();
    const double W = bounds.size.width;
    const double H = bounds.size.height;
    const TextLayout& metrics = textLayout(_style);
    pf::Rect artwork = _artworkFrame();
    if (_primaryStationImageView) {
        _setCursorFrameOf(*_primaryStationImageView, artwork);
        if (_primaryReflection) {
            // The reflection hangs below the artwork with a gap of one unit. For artwork 200 high
            // and an amount of 0.18 it is 36 high and starts 37 below the artwork's bottom edge.
            double amount = _primaryReflection->reflectionAmount();
            _primaryReflection->setFrame(pf::Rect(artwork.origin.x, artwork.origin.y - artwork.size.height * amount - 1,
                                                  artwork.size.width, artwork.size.height * amount));
        }
    }
    // c is the bottom edge of what has been placed so far and falls with each piece. In a
    // first-row style of height H it starts at H - 268; a name 60 high takes it to H - 268 - 14 -
    // 60 = H - 342, and the followers line to H - 342 + 1 - 32 = H - 373, in reference units.
    double c = KRXNormToHeight(heightForStyle(_style)) - height1080(metrics.artwork);
    if (_addStationView) {
        double side = height1080(metrics.artwork);
        _setCursorFrameOf(*_addStationView, pf::Rect(std::floor((W - side) / 2), c, side, side));
    }
    // The name takes its measured height, so a shorter one pulls the followers line up. The
    // marquee has no measured size here and gets the full width and the table's fixed height.
    if (_stationNameView && _stationNameView->parent() == this) {
        pf::Size size = _stationNameView->sizeThatFits({W, height1080(metrics.name)});
        c -= height1080(metrics.nameGap) + size.height;
        _stationNameView->setFrame(pf::Rect(std::floor((W - size.width) / 2), c, size.width, size.height).integral());
    } else if (_stationNameMarqueeView) {
        c -= height1080(metrics.nameGap) + height1080(metrics.name);
        _stationNameMarqueeView->setFrame(pf::Rect(0, c, W, height1080(metrics.name)).integral());
    }
    // This step is taken even without followers, since the speaker mark then uses the line alone.
    c -= height1080(metrics.followersGap) + height1080(metrics.followers);
    if (_followersTextView) {
        pf::Size text = _followersTextView->renderedSizeWithMaxSize({W, H});
        double y = c + std::floor((height1080(metrics.followers) - text.height) / 2);
        if (_speakerView) {
            pf::Size speaker = _speakerView->pixelBounds();
            // Mark and text are centred as a pair. With W = 300, a text 100 wide and a mark 20
            // wide, the mark starts at (300 - 120) / 2 = 90 and the text at 110.
            pf::Rect speakerFrame =
                pf::Rect(std::floor((W - (text.width + speaker.width)) / 2), c, speaker.width, speaker.height).integral();
            _speakerView->setFrame(speakerFrame);
            _followersTextView->setFrame(pf::Rect(speakerFrame.maxX(), y, text.width, text.height).integral());
        } else {
            _followersTextView->setFrame(pf::Rect(std::floor((W - text.width) / 2), y, text.width, text.height).integral());
        }
    } else if (_speakerView) {
        pf::Size speaker = _speakerView->pixelBounds();
        _speakerView->setFrame(pf::Rect((W - speaker.width) / 2, c, speaker.width, speaker.height).integral());
    }
    if (_puddleShadow && _primaryStationImageView) {
        // The shadow is centred on the artwork's bottom edge and reaches 45 units beyond it on
        // either side, hence 90 more in width. Without an image its height is 0.
        double height = _puddleShadow->image() ? _puddleShadow->image()->pixelBounds().size.height : 0;
        _puddleShadow->setFrame(pf::Rect(std::floor(artwork.origin.x - width1080(45)),
                                         std::floor(artwork.origin.y - height / 2), artwork.size.width + width1080(90),
                                         height));
    }
    // Stack items are placed relative to the artwork's frame, so they follow once that is settled.
    // The visibility check comes after them for the same reason.
    updateForChangedDistanceFromVanishingPoint();
    _setNeedsSponsoredStationReportingUpdate();
}

pf::Rect KRXRadioStationControl::focusCursorFrame() const {
    GXControl* view = _primaryStationImageView ? static_cast<GXControl*>(_primaryStationImageView.get()) : _addStationView.get();
    if (!view) return GXControl::focusCursorFrame();
    pf::Rect frame = view->focusCursorFrame();
    // The cursor may be asked for before the first layout, when the artwork has no frame. The
    // layout is then run on the spot, which is why this const method casts its constness away.
    if (frame.isEmpty()) {
        const_cast<KRXRadioStationControl*>(this)->layoutSubcontrols();
        frame = view->focusCursorFrame();
    }
    // The artwork's frame is in the tile's coordinates; the cursor wants the tile's parent's.
    pf::Rect tile = this->frame();
    pf::Rect inner = bounds();
    // Subtracting the bounds' origin keeps the result right for a tile whose bounds do not start
    // at zero.
    return pf::Rect(frame.origin.x - inner.origin.x + tile.origin.x, frame.origin.y - inner.origin.y + tile.origin.y,
                    frame.size.width, frame.size.height);
}

// The stack.

pf::Point KRXRadioStationControl::_centerInPerspectiveTargetViewCoordinates() const {
    GXControl* target = perspectiveTargetView();
    if (!target) target = rootOf(this);
    // A tile outside any tree is its own root and has no meaningful position, so it gets the zero
    // point.
    if (!target || target == this) return {};
    pf::Rect bounds = this->bounds();
    return convertPointToControl({bounds.midX(), bounds.midY()}, target);
}

// Finds how far an item at the given depth is shifted from the artwork's centre towards the
// vanishing point. With that point at 960 on a 1920 wide target and the tile's centre at 480, nx
// is 480 / 960 = 0.5 and fx is 0.75. For a span of 30 the shift is -30 + 0.75 * 60 = 15 to the
// right; a tile right under the point gets 0.
pf::Point KRXRadioStationControl::relativeOffsetOfItemAtIndexWithCenter(double index, pf::Point center) const {
    if (!_stackAttributes) return {};
    GXControl* target = perspectiveTargetView();
    if (!target) target = rootOf(this);
    pf::Size T = target ? target->bounds().size : pf::Size{};
    pf::Point vp = KRXNormToPoint(KRXNormFromPoint(_vanishingPoint, kKRXReferenceResolution1080));
    auto ratio = [](double distance, double extent) { return extent > 0 ? distance / extent : 0; };
    // Dividing by the longer side keeps the ratio within -1 and 1 for a centre inside the target,
    // provided the vanishing point lies inside too. A zero extent, as with no target, gives 0
    // rather than a division by zero.
    double nx = ratio(vp.x - center.x, std::max(T.width - vp.x, vp.x));
    double ny = ratio(vp.y - center.y, std::max(T.height - vp.y, vp.y));
    pf::Size step = KRXNormToSize(_stackAttributes->maximumRelativeOffsetStep());
    pf::Size inset = KRXNormToSize(_stackAttributes->sizeInsetStep());
    // The span is built from the depth alone; the sign of the index is applied at the end, where a
    // negative one mirrors the shift.
    double i = std::fabs(index);
    double spanX = i * step.width + i * inset.width;
    double spanY = i * step.height + i * inset.height;
    double fx = nx * 0.5 + 0.5;
    double fy = ny * 0.5 + 0.5;
    if (_style == KRXStackAttributes::kStyleTopShelf) {
        // The shelf spans the whole screen: the stacks lean only a little sideways, but never
        // stand straight except right under the vanishing point.
        const double lean = double(0.175f);
        // Squeezes fx into a narrow band on its own side of the middle. At the far end, fx = 1
        // becomes 0.0625 + 0.5 + 0.234375 - 0.175 = 0.621875, about 0.24 of the span; just above
        // 0.5 it becomes about 0.559, or 0.12 of the span. The other side mirrors this, and
        // exactly 0.5 stays as it is.
        if (fx > 0.5) fx = (fx - 0.5) * 2 * 0.0625 + 0.5 + 0.234375 - lean;
        else if (fx < 0.5) fx = (0.5 - fx) * -2 * 0.0625 + 0.5 - 0.234375 + lean;
    }
    pf::Point offset{-spanX + fx * (2 * spanX), -spanY + fy * (2 * spanY)};
    if (index < 0) offset = {-offset.x, -offset.y};
    return offset;
}

// Needs the stack attributes, which its caller has checked. The shift applies to the item's
// centre, so an item smaller than the artwork still moves relative to the artwork's middle.
void KRXRadioStationControl::_applyLayoutToItemAtIndexCenterInPerspectiveTargetViewCoordinates(KRXStackItemControl& item,
                                                                                             size_t index, pf::Point center) {
    pf::Rect artwork = _artworkFrame();
    pf::Size size = KRXNormToSize(_stackAttributes->sizeOfItemAtIndex(double(index)));
    pf::Point offset = relativeOffsetOfItemAtIndexWithCenter(double(index), center);
    pf::Point middle{artwork.midX() + offset.x, artwork.midY() + offset.y};
    // Rounding is applied to the corner, not the centre: an item of odd width centred on a whole
    // number would otherwise start at a half.
    pf::Rect rect = pf::Rect(std::round(middle.x - size.width / 2), std::round(middle.y - size.height / 2), size.width, size.height);
    pf::Point newCenter{rect.midX(), rect.midY()};
    if (item.center() != newCenter) item.setCenter(newCenter);
    pf::Rect newBounds(0, 0, rect.size.width, rect.size.height);
    if (item.bounds() != newBounds) item.setBounds(newBounds);
}

void KRXRadioStationControl::updateForChangedDistanceFromVanishingPointAnimated(bool animated) {
    if (!_stackAttributes || _stackItems.empty()) return;
    if (!animated) {
        // Disabling actions makes the items jump to their places instead of gliding there by
        // implicit animation. The early return above comes before begin, so begin and commit stay
        // paired.
        pf::Transaction::begin();
        pf::Transaction::setDisableActions(true);
    }
    pf::Point center = _centerInPerspectiveTargetViewCoordinates();
    // The primary image is the front of the stack at depth 0, so the first item behind it has
    // index 1.
    for (size_t position = 0; position < _stackItems.size(); ++position)
        _applyLayoutToItemAtIndexCenterInPerspectiveTargetViewCoordinates(*_stackItems[position], position + 1, center);
    if (!animated) pf::Transaction::commit();
}

// Focus, the shelf and accessibility.

void KRXRadioStationControl::controlWasFocused() {
    GXControl::controlWasFocused();
    // On the shelf the name exists only while the tile has the focus; the test for an existing
    // marquee keeps a second focus call from adding another.
    if (_style == KRXStackAttributes::kStyleTopShelf && !_stationNameMarqueeView) {
        _stationNameMarqueeView = pf::make<GXAutoScrollingTextControl>();
        addSubview(_stationNameMarqueeView);
        _stationNameMarqueeView->setAttributedString(_attributedStationName());
        _stationNameMarqueeView->setAutoScrollEnabled(true);
        _stationNameMarqueeView->setAnimationUsesDelay(true);
        _stationNameMarqueeView->setDisplaysText(true);
        setNeedsLayout();
    } else if (_style == KRXStackAttributes::kStyleFeatured) {
        // Brings back what hideTextLayers made transparent.
        if (_stationNameView) _stationNameView->setAlpha(1);
        if (_speakerView) _speakerView->setAlpha(1);
    }
}

void KRXRadioStationControl::controlWasUnfocused() {
    GXControl::controlWasUnfocused();
    if (_style == KRXStackAttributes::kStyleTopShelf && _stationNameMarqueeView) {
        _stationNameMarqueeView->removeFromSuperview();
        _stationNameMarqueeView = nullptr;
    }
}

void KRXRadioStationControl::hideTextLayers() {
    // Only the alpha changes, so the views keep their places and layout goes on as before. A
    // featured tile shows them again when it is focused.
    if (_stationNameView) _stationNameView->setAlpha(0);
    if (_speakerView) _speakerView->setAlpha(0);
}

void KRXRadioStationControl::setImageEdgeAntialiasingEnabled(bool enabled) {
    if (_primaryStationImageView) _primaryStationImageView->setImageEdgeAntialiasingEnabled(enabled);
    for (const auto& item : _stackItems) item->setImageEdgeAntialiasingEnabled(enabled);
}

void KRXRadioStationControl::setLayerFlatState(bool flat) {
    // The new state is only recorded here; the deferred check acts on it, and for the personal
    // style it makes no difference.
    _sponsoredStationFlatState = flat ? kFlatStateFlat : kFlatStateNotFlat;
    _setNeedsSponsoredStationReportingUpdate();
}

std::string KRXRadioStationControl::accessibilityLabel() const {
    std::string base = GXControl::accessibilityLabel();
    // A label set on the control itself wins over the one put together from name and followers.
    if (!base.empty()) return base;
    if (_style == KRXStackAttributes::kStyleCreateStation)
        return _stationNameView ? _stationNameView->accessibilityLabel() : std::string();
    std::string name = _radioStation ? _radioStation->valueForProperty(kKRXDataPropertyName).stringValue() : std::string();
    std::string followers = _followersTextView ? _followersTextView->accessibilityLabel() : std::string();
    return GXAXJoinLabels(std::vector<std::string>{name, kShortPause, followers});
}

// Sponsored impressions.

void KRXRadioStationControl::_sponsoredReportingTrigger(pf::Notification*) { _setNeedsSponsoredStationReportingUpdate(); }

void KRXRadioStationControl::observeValueForKeyPathOfObjectChangeContext(const std::string&, pf::Object*,
                                                                        const pf::Value&, void*) {
    _setNeedsSponsoredStationReportingUpdate();
}

void KRXRadioStationControl::_stopObservingOwnGeometry() {
    // The flag pairs each removal with an earlier registration, so deactivation followed by
    // destruction removes the observers once.
    if (!_observingGeometry) return;
    for (const char* key : {"bounds", "position"}) layer()->removeObserverForKeyPath(this, key);
    _observingGeometry = false;
}

// Gathers a burst of triggers into one check on a later run loop turn. If a move changes the
// position and also causes a layout, the first trigger queues the check and the second finds the
// flag set and returns. The weak reference keeps a queued check from prolonging the tile's life.
void KRXRadioStationControl::_setNeedsSponsoredStationReportingUpdate() {
    if (!_sponsoredStation || _sponsoredSelectorScheduled) return;
    _sponsoredSelectorScheduled = true;
    pf::Weak<KRXRadioStationControl> weak(this);
    pf::RunLoop::main()->performAfterDelay(0, [weak] {
        pf::Ref<KRXRadioStationControl> tile = weak.strongRef();
        // The flag may have been cleared meanwhile by a direct update or a deactivation, which
        // leaves nothing to do.
        if (tile && tile->_sponsoredSelectorScheduled) tile->_updateSponsoredStationReporting();
    });
}

bool KRXRadioStationControl::_isImageFullyVisible() const {
    if (!_primaryStationImageView) return false;
    // Only the screen's own root counts: a popped or covered screen's tree has a root of its own.
    GXControl* window = rootOf(this);
    if (!window || window != static_cast<GXControl*>(GXWindow::rootView())) return false;
    pf::Rect bounds = _primaryStationImageView->bounds();
    // Two opposite corners are converted and then sorted by min and max, so the test holds even if
    // the conversion flips an axis. Touching the edge counts as visible: in a window 1920 wide,
    // artwork from 1652 to 1920 passes and from 1653 to 1921 does not.
    pf::Point low = _primaryStationImageView->convertPointToControl(bounds.origin, window);
    pf::Point high = _primaryStationImageView->convertPointToControl({bounds.maxX(), bounds.maxY()}, window);
    pf::Rect area = window->bounds();
    return std::min(low.x, high.x) >= area.minX() && std::max(low.x, high.x) <= area.maxX() &&
           std::min(low.y, high.y) >= area.minY() && std::max(low.y, high.y) <= area.maxY();
}

// Compares whether the tile should be counting with whether it is, which the time stamp records.
// Only a difference has an effect: a start sets the stamp, an end reports and clears it, so
// repeated calls in the same state are harmless. It runs deferred, and directly when the tile is
// activated, deactivated or destroyed.
void KRXRadioStationControl::_updateSponsoredStationReporting() {
    _sponsoredSelectorScheduled = false;
    bool visible = _sponsoredStation && active() && !_leaving && _isImageFullyVisible();
    bool counting = false;
    switch (_style) {
        case KRXStackAttributes::kStylePersonal: counting = visible; break;
        case KRXStackAttributes::kStyleFeatured:
        // These two styles must be flat as well as visible, so a tile whose flat state was never
        // set to flat does not count.
        case KRXStackAttributes::kStyleTopShelf: counting = visible && _sponsoredStationFlatState == kFlatStateFlat; break;
        default: break;
    }
    std::string name = _radioStation ? _radioStation->valueForProperty(kKRXDataPropertyName).stringValue() : std::string();
    if (counting && !_sponsoredStationTimeStamp) {
        // The date says when the impression began; the uptime serves to measure its length, which
        // a change of the wall clock must not distort.
        _sponsoredStationTimeStamp = ImpressionStart{pf::Clock::currentDate(), pf::Clock::currentUptime()};
        _KRXLog(5, kReportingComponent, "[Admora-UI-Reporting] %@ STARTED.", name);
    } else if (!counting && _sponsoredStationTimeStamp) {
        // The start is copied and the stamp cleared before the report, so a nested call would not
        // report the same impression twice. A start at uptime 100 and an end at 107.5 give a
        // duration of 7.5. With no client registered the measurement is dropped.
        ImpressionStart started = *_sponsoredStationTimeStamp;
        _sponsoredStationTimeStamp.reset();
        if (auto client = registeredRadioClient())
            client->reportTileImpressionWithStationTimeStamp(_radioStation, started.date, pf::Clock::currentUptime() - started.uptime);
        _KRXLog(5, kReportingComponent, "[Admora-UI-Reporting] %@ STOPPED.", name);
    }
}
