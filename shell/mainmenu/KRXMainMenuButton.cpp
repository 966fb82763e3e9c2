/*
 * Builds a menu button from an icon, a title and optional shadow, reflection and number badge, and
 * places them all from the icon's rectangle. Most setters store a value and ask for layout;
 * layoutSubcontrols() then creates the shadow when it is due, positions the parts and announces a
 * changed badge. Focus drives the title through two bindings to "focused", one for dimming and one
 * for hiding, while the focus callbacks start and stop its scrolling. Coordinates grow upward: a
 * larger y is nearer the top of the button.
 */
#include "shell/mainmenu/KRXMainMenuButton.h"

#include "platform/base/Format.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXHorizontalSegmentedWidget.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXCursorLayer.h"

#include <cmath>

namespace {

// The icon tile in the 1280 x 720 design space.
constexpr double kTileWidth = 188;
constexpr double kTileHeight = 106;
// The tile's border, which the icon control covers and the cursor leaves out.
constexpr double kTileBorder = 2;
// Content mode that places the picture unscaled, centred.
constexpr int kCenterContentMode = 4;

// Binding options that follow the button's "focused" negated.
pf::Value notFocused() {
    // The transformer turns focused = true into false, so a bound "dimmed" or "hidden" is on
    // exactly while the button lacks the focus.
    return pf::Value::dictionary({{KRXBindingOptionValueTransformerName, PFNegateBooleanTransformerName}});
}

}  // namespace

KRXMainMenuButton::KRXMainMenuButton() { setUp(); }

KRXMainMenuButton::KRXMainMenuButton(const pf::Value& layout) : GXControl(layout) {
    // The controls must exist before any setter runs, since setTitle() and setImage() use them
    // without a null check. The template values read below take effect later, at setTitle() and at
    // layout.
    setUp();
    _attributeDictionary = layout["titleAttributes"];
    _titleGap = float(layout["titleGap"].doubleValue());
    _alwaysShowsTitle = layout["alwaysShowsTitle"].boolValue();
    _reflectionInfo = layout["reflectionInfo"];
}

KRXMainMenuButton::~KRXMainMenuButton() = default;

void KRXMainMenuButton::setUp() {
    _imageControl = pf::make<GXImageControl>();
    _imageControl->setContentMode(kCenterContentMode);
    _titleControl = pf::make<GXMarqueeTextControl>();
    // Away from the focus the title is dimmed, fading as the focus comes and goes; a new button
    // is not focused, so its title starts dimmed.
    _titleControl->bindDimmedBindingToObjectWithKeyPath(*this, "focused", notFocused());
    _titleControl->setAlpha(GXMarqueeTextControl::kDimmedAlpha);
    // The icon goes in first so that the title draws over it; setReflectionEnabled() later looks
    // up the icon's place in this order.
    addSubview(_imageControl);
    addSubview(_titleControl);
}

KRXImage* KRXMainMenuButton::image() const { return _imageControl->image(); }

void KRXMainMenuButton::setImage(pf::Ref<KRXImage> image) {
    _imageControl->setImage(image);
    if (_reflectionControl) _reflectionControl->setImage(image);
}

std::string KRXMainMenuButton::title() const {
    pf::AttributedString* string = _titleControl->attributedString();
    return string ? string->string() : std::string();
}

void KRXMainMenuButton::setTitle(const std::string& title) {
    // The font size is read here, from the template, so it has to be in place before the title is
    // set.
    float size = float(_attributeDictionary["fontSize"].doubleValue());
    _titleControl->setTextWithAttributes(title, GXTextAttributesForFontStyle(size, 0, nullptr, 2, 3));
    setNeedsLayout();
}

void KRXMainMenuButton::setAlwaysShowsTitle(bool always) {
    if (always == _alwaysShowsTitle) return;
    _alwaysShowsTitle = always;
    setNeedsLayout();
}

void KRXMainMenuButton::setShadowEnabled(bool enabled) {
    if (enabled == _shadowEnabled) return;
    _shadowEnabled = enabled;
    // Switching off removes the control at once. Switching on creates nothing here: the shadow is
    // centred on the icon, whose frame is only known in layoutSubcontrols().
    if (_shadowControl) _shadowControl->removeFromSuperview();
    _shadowControl = nullptr;
    setNeedsLayout();
}

void KRXMainMenuButton::setReflectionEnabled(bool enabled) {
    if (enabled == _reflectionEnabled) return;
    _reflectionEnabled = enabled;
    if (enabled) {
        _reflectionControl = pf::make<GXReflectionControl>();
        _reflectionControl->setReflectionOffset(
            GXScaleHeightToScreen(float(_reflectionInfo["reflectionOffset"].doubleValue())));
        _reflectionControl->setImage(pf::Ref<KRXImage>(image()));
        // The reflection goes directly above the icon. With children shadow, icon, title the icon
        // is at 1, so the reflection is inserted at 2 and the title stays over it.
        size_t above = 0;
        for (size_t i = 0; i < subviews().size(); ++i)
            if (subviews()[i].get() == _imageControl.get()) above = i + 1;
        insertSubviewAtIndex(_reflectionControl, above);
    } else if (_reflectionControl) {
        _reflectionControl->removeFromSuperview();
        _reflectionControl = nullptr;
    }
    setNeedsLayout();
}

void KRXMainMenuButton::setTitleGap(float gap) {
    _titleGap = gap;
    setNeedsLayout();
}

void KRXMainMenuButton::setCursorLayer(pf::Ref<GXCursorLayer> layer) {
    if (layer == _cursorLayer) return;
    if (_cursorLayer) _cursorLayer->removeFromSuperview();
    _cursorLayer = std::move(layer);
    if (!_cursorLayer) return;
    addSubview(_cursorLayer);
    // focusCursorFrame() answers in the parent's coordinates, but the layer is now a child of this
    // button, so the middle is converted back before it is used as a centre.
    pf::Rect cursor = focusCursorFrame();
    pf::Point middle{cursor.origin.x + cursor.size.width / 2, cursor.origin.y + cursor.size.height / 2};
    _cursorLayer->setCenter(convertPointFromControl(middle, superview()));
}

void KRXMainMenuButton::setNumberBadgeValue(int32_t value) {
    // Going from 0 to 3 builds the widget, from 3 to 5 only changes its text, and from 5 to 0
    // removes it.
    if (value == _numberBadgeValue) return;
    _numberBadgeValue = value;
    if (value == 0) {
        if (_numberBadge) _numberBadge->removeFromSuperview();
        _numberBadge = nullptr;
    } else {
        std::string text = pf::format("%d", value);
        pf::Value attributes = GXThemeInfo::sharedTheme()->numberBadgeAttributes();
        if (!_numberBadge) {
            _numberBadge = pf::make<GXHorizontalSegmentedWidget>();
            pf::Ref<pf::Bundle> bundle = primaryResourceBundle();
            _numberBadge->setLeftFileCenterFileRightFile(pathForImageOfType(*bundle, "NumberBadge_LEFT", "png"),
                                                         pathForImageOfType(*bundle, "NumberBadge_CENTER", "png"),
                                                         pathForImageOfType(*bundle, "NumberBadge_RIGHT", "png"));
            addSubview(_numberBadge);
        }
        _numberBadge->setTextWithAttributes(&text, &attributes);
    }
    // Set for a removal too, so the next layout posts the notification even when no badge is left
    // or its frame has not moved.
    _badgeUpdated = true;
    setNeedsLayout();
}

void KRXMainMenuButton::setNumberBadge(pf::Ref<GXHorizontalSegmentedWidget> badge) { _numberBadge = std::move(badge); }

// Returns the tile grown by its border on all sides, its top edge kept on the button's top edge.
// At scale 1 in a button 150 high, the tile starts at y 44; growing it by 2 gives 42 to 152, and
// the shift down gives 40 to 150, 110 high and 192 wide.
pf::Rect KRXMainMenuButton::_frameForImageControl() const {
    pf::Size tile = GXScaleSizeToScreen({kTileWidth, kTileHeight});
    pf::Rect b = bounds();
    pf::Rect frame{b.origin.x + (b.size.width - tile.width) / 2, b.size.height - tile.height, tile.width,
                   tile.height};
    double dx = GXScaleWidthToScreen(float(kTileBorder)), dy = GXScaleHeightToScreen(float(kTileBorder));
    frame = frame.insetBy(-dx, -dy);
    frame.origin.y -= dy;
    return frame.integral();
}

pf::Rect KRXMainMenuButton::focusCursorFrame() const {
    pf::Rect tile = _frameForImageControl();
    // Without a parent there is nothing to convert through, so the button's frame origin is added
    // by hand to give the same kind of coordinates.
    pf::Point origin = superview() ? convertPointToControl(tile.origin, superview())
                                   : pf::Point{tile.origin.x + frame().origin.x, tile.origin.y + frame().origin.y};
    pf::Rect inParent{origin.x, origin.y, tile.size.width, tile.size.height};
    // Takes off the border that _frameForImageControl() added, leaving the 188 x 106 tile itself.
    return inParent.insetBy(GXScaleWidthToScreen(float(kTileBorder)), GXScaleHeightToScreen(float(kTileBorder)));
}

void KRXMainMenuButton::layoutSubcontrols() {
    pf::Rect icon = _frameForImageControl();
    _imageControl->setFrame(icon);
    pf::Point iconCentre{icon.origin.x + icon.size.width / 2, icon.origin.y + icon.size.height / 2};

    // Created on the first layout after the shadow is enabled, at index 0 so that it lies behind
    // the icon. Its size and centre are set only here; later layouts leave it where it is.
    if (_shadowEnabled && !_shadowControl) {
        auto theme = GXThemeInfo::sharedTheme();
        _shadowControl = pf::make<GXImageControl>();
        _shadowControl->setImage(theme->mainMenuAppTileShadow());
        insertSubviewAtIndex(_shadowControl, 0);
        pf::Size size = theme->mainMenuAppTileShadowSize();
        _shadowControl->setBounds({0, 0, size.width, size.height});
        _shadowControl->setCenter(
            GXPixelAlignedPosition(iconCentre, _shadowControl->bounds(), _shadowControl->anchorPoint()));
    }

    pf::Size title = _titleControl->sizeThatFits(bounds().size);
    // The gap counts from the tile's edge, 2 units inside the icon frame, hence the 2 added back.
    // With the icon frame's bottom at 40, a title 24 high and a gap of 6, the centre is 40 - 12 -
    // 6 + 2 = 24, so the title's top is at 36, 6 below the tile's edge at 42.
    double y = icon.origin.y - title.height / 2 - GXScaleHeightToScreen(_titleGap) + GXScaleHeightToScreen(2);
    _titleControl->setBounds({0, 0, title.width, title.height});
    _titleControl->setCenter({bounds().size.width / 2, y});
    // Centring can leave half-pixel edges, so the frame is rounded out to whole ones.
    _titleControl->setFrame(_titleControl->frame().integral());
    _updateTitleHiding();

    if (_reflectionControl) {
        pf::Rect b = bounds();
        float offset = GXScaleHeightToScreen(float(_reflectionInfo["reflectionOffset"].doubleValue()));
        _reflectionControl->setFrame({b.origin.x, b.origin.y - offset, b.size.width,
                                      std::ceil(b.size.height * _reflectionControl->reflectionAmount())});
        _reflectionControl->setImage(pf::Ref<KRXImage>(image()));
    }

    if (_numberBadge) {
        // The cursor frame is in the parent's coordinates; subtracting the button's own origin
        // below brings it into the button's.
        pf::Rect k = focusCursorFrame(), f = frame();
        pf::Size size = _numberBadge->sizeThatFits(bounds().size);
        KRXImage* right = _numberBadge->rightImage();
        // The badge overhangs the cursor's right edge by three quarters of its right end piece,
        // and a quarter of its height rises above the top edge. A badge 40 x 28 with an end piece
        // 12 wide overhangs by 9 and rises by 7.
        double p = 0.75 * (right ? right->pixelBounds().size.width : 0);
        pf::Rect badgeFrame{std::floor(k.origin.x - f.origin.x + k.size.width - (size.width - p)),
                            std::floor(k.origin.y - f.origin.y + k.size.height - 0.75 * size.height), size.width,
                            size.height};
        // The floored values come out the same on a repeated layout, so an unmoved badge sends no
        // new notification.
        if (badgeFrame != _numberBadge->frame()) {
            _badgeUpdated = true;
            _numberBadge->setFrame(badgeFrame);
        }
    }
    if (_badgeUpdated) {
        // Cleared before posting, so that an observer which changes the badge or forces a layout
        // neither loses its own update nor sets off this one again.
        _badgeUpdated = false;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXCursorTrackedBadgeUpdated, this);
    }
}

// Unless it is always shown, the title shows only on the focused button, fading in as the
// focus comes.
void KRXMainMenuButton::_updateTitleHiding() {
    if (_alwaysShowsTitle) {
        // The binding has to go before the title is shown, or the next loss of focus would hide it
        // again.
        if (_titleHidingBound) _titleControl->unbind(GXMarqueeTextControl::HiddenBinding());
        _titleHidingBound = false;
        _titleControl->setHidden(false);
        return;
    }
    // Layout comes through here each time; the flag keeps the binding from being made more than
    // once.
    if (_titleHidingBound) return;
    _titleHidingBound = true;
    _titleControl->bindHiddenBindingToObjectWithKeyPath(*this, "focused", notFocused());
    _titleControl->updateBoundHidden();
}

// The title scrolls only while the button is focused.
void KRXMainMenuButton::controlWasFocused() {
    GXControl::controlWasFocused();
    _titleControl->setAutoScrolls(true);
}

void KRXMainMenuButton::controlWasUnfocused() {
    GXControl::controlWasUnfocused();
    _titleControl->setAutoScrolls(false);
}

std::string KRXMainMenuButton::accessibilitySecondaryLabel() const {
    // An empty label means there are no new items to announce.
    if (_numberBadgeValue < 1) return {};
    std::string key = _numberBadgeValue == 1 ? "newItemsSingular" : "newItemsPlural";
    // The localized string itself is the format, so a translation may take one integer argument
    // and no other.
    return pf::format(GXLocalizedStringManager::accessibilityLocalizedStringForKey(key), _numberBadgeValue);
}
