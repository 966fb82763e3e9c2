/*
 * Builds a button from optional parts (title, subtitle line, picture, badge, overlay, backgrounds)
 * that exist while a value is set for them. setButtonStyle picks the stacking order, inset and
 * theme pictures; the setters create, refill or remove parts and add new ones through
 * _addSortedControl, which gives them an order number and a focus opacity. layoutSubcontrols sorts
 * by that number when needed and then places the parts with the routine for the style. Changes of
 * focus or enabled state swap pictures and opacities.
 */
#include "ui/controls/GXButtonControl.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Key under which a part carries its own stacking number, so that the sort needs no table on the
// side.
constexpr const char* kOrderKey = "Button Subcontrol Order";
constexpr int kAlignLeft = 0;
constexpr int kAlignCenter = 2;
constexpr int kWordWrap = 1;
constexpr int kTruncateTail = 3;
constexpr int kRegular = 0;
constexpr int kLight = 1;

// The size, font, alignment and line break handed to GXTextAttributesForFontStyle for a plain
// string.
struct TextStyle {
    float size;
    int font;
    int alignment;
    int lineBreak;
};

// Styles without a case of their own get the default, so a new style number still yields usable
// attributes.
TextStyle titleStyleFor(int32_t style) {
    switch (style) {
    case 1: return {24, kRegular, kAlignLeft, kTruncateTail};
    case 2: return {19, kLight, kAlignCenter, kWordWrap};
    case 3: return {28, kRegular, kAlignLeft, kTruncateTail};
    case 4: return {20, kRegular, kAlignLeft, kTruncateTail};
    case 5: return {16, kLight, kAlignCenter, kWordWrap};
    case 6: return {28, kRegular, kAlignLeft, kTruncateTail};
    default: return {28, kRegular, kAlignLeft, kTruncateTail};
    }
}

TextStyle subtitleStyleFor(int32_t style) {
    switch (style) {
    case 1: return {18, kRegular, kAlignLeft, kTruncateTail};
    case 2: return {18, kLight, kAlignLeft, kTruncateTail};
    case 3: return {12, kRegular, kAlignCenter, kWordWrap};
    case 4: return {18, kLight, kAlignLeft, kTruncateTail};
    case 5: return {27, kRegular, kAlignLeft, kTruncateTail};
    case 6: return {18, kRegular, kAlignLeft, kTruncateTail};
    default: return {18, kLight, kAlignLeft, kTruncateTail};
    }
}

pf::Value attributesFor(const TextStyle& s) {
    return GXTextAttributesForFontStyle(s.size, s.font, nullptr, s.alignment, s.lineBreak);
}

// Built once: the opacity of each part while the button is not focused.
const std::map<std::string, double>& nonFocusedOpacities() {
    static const std::map<std::string, double> table = {
        {kGXButtonTitleName, 0.6},   {kGXButtonSubtitleName, 0.6},   {kGXButtonBadgeName, 0.4},
        {kGXButtonOverlayName, 1.0}, {kGXButtonBackgroundName, 0.0},
    };
    return table;
}

// Listed from front to back: the title ends up on top and the overlay behind the other five.
const std::vector<std::string>& actionOrder() {
    static const std::vector<std::string> order = {kGXButtonTitleName,   kGXButtonSubtitleName,
                                                   kGXButtonBadgeName,   kGXButtonImageName,
                                                   kGXButtonBackgroundName, kGXButtonOverlayName};
    return order;
}

std::string plainString(const pf::AttributedString* string) {
    return string ? string->string() : std::string();
}

// Two nulls are equal and a null differs from any string, so setting or clearing a text counts as
// a change.
bool sameString(const pf::AttributedString* a, const pf::AttributedString* b) {
    if (!a || !b) return a == b;
    return a->isEqual(*b);
}

}  // namespace

GXButtonControl::GXButtonControl() { setAcceptsFocus(true); }

GXButtonControl::~GXButtonControl() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

// Besides choosing the layout, this decides which styles get a new look on every focus change.
bool GXButtonControl::isActionStyle() const {
    return _style == 1 || _style == 2 || _style == 3 || _style == 6;
}

void GXButtonControl::setButtonStyle(int32_t style) {
    if (style == _style) return;
    // Stored before the texts are rebuilt, because the attribute helpers read _style.
    _style = style;
    // For these styles the texts on show are set again as plain strings and so take the new
    // style's attributes; with the others they keep the attributes they have.
    if (style == 2 || style == 3 || style == 6) {
        pf::Ref<pf::AttributedString> title = this->title();
        pf::Ref<pf::AttributedString> subtitle = _subtitle, badge = _badgeText;
        if (title) {
            std::string text = title->string();
            setNonAttributedTitle(&text);
        }
        if (subtitle) {
            std::string text = subtitle->string();
            setNonAttributedSubtitle(&text);
        }
        if (badge) {
            std::string text = badge->string();
            setNonAttributedBadgeText(&text);
        }
    }
    auto theme = GXThemeInfo::sharedTheme();
    if (isActionStyle()) {
        _inset = {0.02, 0.02};
        // The order has to be in place before the pictures are set, since a new part's number is
        // worked out from it on adding.
        _setControlOrderArray(actionOrder());
        _setBackgroundHighlightImage(_actionButtonBackgroundImage());
        setOverlayImage(_actionButtonSheenImage());
    } else if (style == GXButtonStyleDialog) {
        _setControlOrderArray(
            {kGXButtonTitleName, kGXButtonBackgroundName, kGXButtonBottomBackgroundName});
        _updateBackgroundDialogImages();
        // Focus changes exchange the pictures of both halves; with an action for "contents" the
        // exchange fades.
        if (_backgroundImageControl) _addFadeAnimationToLayerForKey(*_backgroundImageControl, "contents");
        if (_bottomBackgroundImageControl)
            _addFadeAnimationToLayerForKey(*_bottomBackgroundImageControl, "contents");
        setBorderColor(GXCreateColorFromHexString("676A6D"));
        setBorderWidth(KRXNormToWidth(KRXNormFromWidth(3.0, 2)));
    } else if (style == GXButtonStyleDashedAction) {
        _inset = {0.05, 0.05};
        _setControlOrderArray({kGXButtonOverlayName, kGXButtonTitleName, kGXButtonSubtitleName,
                               kGXButtonBackgroundName});
        _setBackgroundHighlightImage(theme->actionButtonBackgroundImage());
        setOverlayImage(theme->dashedActionButtonOutlineImage());
    } else {
        // With no order listed, new parts get number 0, and the stable sort keeps parts of equal
        // number in their present order.
        _subcontrolOrder.clear();
    }
    setAvoidsCursor(true);
    // A quarter of the control's height downwards, 50 points at a height of 200, which makes room
    // for the subtitle near the top.
    _imageYOffset = style == GXButtonStyleActionSubtitleAbove ? -0.25f : 0.f;
    setNeedsLayout();
}

// --- Texts ---------------------------------------------------------------------------------

pf::Ref<pf::AttributedString> GXButtonControl::title() const {
    // The title is kept in its text control alone, so without that control there is no title.
    if (!_titleControl) return nullptr;
    return pf::Ref<pf::AttributedString>(_titleControl->attributedString());
}

void GXButtonControl::setTitle(pf::Ref<pf::AttributedString> title) {
    if (sameString(this->title().get(), title.get())) return;
    if (!title) {
        // Moving the member out also empties it, which the later checks read as "no title".
        removePart(std::move(_titleControl));
    } else {
        if (!_titleControl) {
            _titleControl = GXTextControl::textControl();
            _titleControl->setName(kGXButtonTitleName);
            // Name and text are set before adding, because _addSortedControl looks up the order
            // and the opacity by name.
            _titleControl->setAttributedString(std::move(title));
            _addSortedControl(*_titleControl);
        } else {
            _titleControl->setAttributedString(std::move(title));
        }
    }
    // Laid out at once instead of on the next pass, since a new text changes the sizes the frames
    // are based on.
    layoutSubcontrols();
}

pf::Value GXButtonControl::_attributesForTitle() const { return attributesFor(titleStyleFor(_style)); }

pf::Value GXButtonControl::_attributesForSubtitle() const {
    return attributesFor(subtitleStyleFor(_style));
}

// A null pointer removes the title, while an empty string still makes a title control with nothing
// in it.
void GXButtonControl::setNonAttributedTitle(const std::string* title) {
    if (!title) return setTitle(nullptr);
    setTitle(pf::AttributedString::withString(*title, _attributesForTitle()));
}

void GXButtonControl::setSubtitle(pf::Ref<pf::AttributedString> subtitle) {
    if (sameString(_subtitle.get(), subtitle.get())) return;
    // A copy is kept, so a caller who later changes its own string does not alter the button.
    _subtitle = subtitle ? subtitle->copy() : nullptr;
    _updateSubtitleControl();
}

void GXButtonControl::setNonAttributedSubtitle(const std::string* subtitle) {
    if (!subtitle) return setSubtitle(nullptr);
    setSubtitle(pf::AttributedString::withString(*subtitle, _attributesForSubtitle()));
}

void GXButtonControl::setBadgeText(pf::Ref<pf::AttributedString> badgeText) {
    if (sameString(_badgeText.get(), badgeText.get())) return;
    _badgeText = badgeText ? badgeText->copy() : nullptr;
    _updateSubtitleControl();
}

void GXButtonControl::setNonAttributedBadgeText(const std::string* badgeText) {
    if (!badgeText) return setBadgeText(nullptr);
    setBadgeText(pf::AttributedString::withString(*badgeText, _attributesForSubtitle()));
}

// Subtitle and badge text share one text control: "Part 1" and "New" become "Part 1 New", each
// keeping its own attributes. With just one of them set, that one is the whole line, and with
// neither the control goes away.
void GXButtonControl::_updateSubtitleControl() {
    pf::Ref<pf::AttributedString> line;
    if (_subtitle && _badgeText) {
        // Appending to a copy leaves _subtitle as it was set; otherwise each update would add the
        // badge text once more.
        line = _subtitle->copy();
        line->append(*pf::AttributedString::withString(" ", _attributesForSubtitle()));
        line->append(*_badgeText);
    } else if (_subtitle) {
        line = _subtitle->copy();
    } else if (_badgeText) {
        line = _badgeText->copy();
    }
    if (!line) {
        removePart(std::move(_subtitleControl));
    } else if (!_subtitleControl) {
        _subtitleControl = GXTextControl::textControl();
        _subtitleControl->setName(kGXButtonSubtitleName);
        _subtitleControl->setAttributedString(std::move(line));
        _addSortedControl(*_subtitleControl);
    } else {
        _subtitleControl->setAttributedString(std::move(line));
    }
    layoutSubcontrols();
}

// --- Images --------------------------------------------------------------------------------

namespace {
// The picture side of an image part; every part is made by _imageControlWithImage.
KRXButtonImageControl& picture(GXControl& part) {
    auto* shown = dynamic_cast<KRXButtonImageControl*>(&part);
    // A part of another kind is a programming error and stops here instead of being used through a
    // null pointer.
    PF_CHECK(shown);
    return *shown;
}
}  // namespace

// Takes the reference by value so that callers can move their member in; the part is detached and
// the member is left empty in one step. Null is accepted.
void GXButtonControl::removePart(pf::Ref<GXControl> part) {
    if (part) part->removeFromSuperview();
}

// Common path of badge, overlay and backgrounds. A null image removes the part, an existing part
// just gets the new picture and keeps its place and actions, and otherwise a part is created.
void GXButtonControl::setImagePart(pf::Ref<GXControl>& part, const char* name,
                                   pf::Ref<KRXImage> image, int contentMode) {
    if (!image) {
        removePart(std::move(part));
        return;
    }
    if (part) {
        picture(*part).setImage(std::move(image));
        return;
    }
    part = _imageControlWithImage(std::move(image));
    part->setName(name);
    // Applied on creation only; a negative mode leaves the control's default.
    if (contentMode >= 0) part->setContentMode(contentMode);
    _addSortedControl(*part);
}

pf::Ref<GXControl> GXButtonControl::_imageControlWithImage(pf::Ref<KRXImage> image) {
    auto control = GXImageControl::imageControl();
    control->setImage(std::move(image));
    return pf::Ref<GXControl>(std::move(control));
}

KRXImage* GXButtonControl::image() const {
    // The picture on show, which is the highlighted one while that is in use, and not necessarily
    // the one given to setImage.
    return _imageControl ? picture(*_imageControl).image() : nullptr;
}

void GXButtonControl::setImage(pf::Ref<KRXImage> image) {
    _image = std::move(image);
    _updateImageLayer();
}

void GXButtonControl::setHighlightedImage(pf::Ref<KRXImage> image) {
    _highlightedImage = std::move(image);
    _updateImageLayer();
}

KRXImage* GXButtonControl::badgeImage() const {
    return _badgeControl ? picture(*_badgeControl).image() : nullptr;
}

void GXButtonControl::setBadgeImage(pf::Ref<KRXImage> image) {
    setImagePart(_badgeControl, kGXButtonBadgeName, std::move(image), 3);
}

KRXImage* GXButtonControl::overayImage() const {
    return _overlayImageControl ? picture(*_overlayImageControl).image() : nullptr;
}

void GXButtonControl::setOverlayImage(pf::Ref<KRXImage> image) {
    setImagePart(_overlayImageControl, kGXButtonOverlayName, std::move(image), -1);
}

void GXButtonControl::_setBackgroundHighlightImage(pf::Ref<KRXImage> image) {
    setImagePart(_backgroundImageControl, kGXButtonBackgroundName, std::move(image), -1);
}

void GXButtonControl::_setBottomBackgroundHighlightImage(pf::Ref<KRXImage> image) {
    setImagePart(_bottomBackgroundImageControl, kGXButtonBottomBackgroundName, std::move(image),
                 -1);
}

void GXButtonControl::_updateImageLayer() {
    // The highlighted picture needs focus, an enabled button and a picture to show; if any of
    // these fails the normal one is used. With no normal picture set, the part is removed until
    // the conditions hold again.
    pf::Ref<KRXImage> shown =
        isFocused() && _buttonEnabled && _highlightedImage ? _highlightedImage : _image;
    if (!shown) {
        removePart(std::move(_imageControl));
        return;
    }
    if (_imageControl) {
        picture(*_imageControl).setImage(std::move(shown));
        return;
    }
    _imageControl = _imageControlWithImage(std::move(shown));
    _imageControl->setName(kGXButtonImageName);
    // Added once, on creation, so that later exchanges of the picture fade.
    _addFadeAnimationToLayerForKey(*_imageControl, "contents");
    _addSortedControl(*_imageControl);
}

pf::Ref<KRXImage> GXButtonControl::_actionButtonSheenImage() {
    return GXThemeInfo::sharedTheme()->actionButtonSheenImage();
}

pf::Ref<KRXImage> GXButtonControl::_actionButtonBackgroundImage() {
    return GXThemeInfo::sharedTheme()->actionButtonBackgroundImage();
}

void GXButtonControl::_updateBackgroundDialogImages() {
    auto theme = GXThemeInfo::sharedTheme();
    bool focused = isFocused();
    // Top and bottom halves are fetched with the same focus state, so the two match.
    _setBackgroundHighlightImage(theme->unboxedLozengeTopUseBrighterImage(focused, false));
    _setBottomBackgroundHighlightImage(theme->unboxedLozengeBottomUseBrighterImage(focused, false));
}

void GXButtonControl::setButtonEnabled(bool enabled) {
    if (enabled == _buttonEnabled) return;
    _buttonEnabled = enabled;
    // Both the choice of picture and the focused opacity depend on the enabled state, so both are
    // worked out again.
    _updateImageLayer();
    _updateAllFocusOpacities();
    setNeedsLayout();
}

// A fraction of the tile, not points. Choosing an action or dashed style overwrites it, so a
// custom inset has to be set after the style.
void GXButtonControl::setInset(pf::Size inset) {
    _inset = inset;
    setNeedsLayout();
}

// --- Stacking and focus look ---------------------------------------------------------------

void GXButtonControl::_setControlOrderArray(std::vector<std::string> order) {
    _subcontrolOrder = std::move(order);
    _subcontrolsNeedSorting = true;
    setNeedsLayout();
}

// Expects a named control. The number is worked out once, here, from the order in force at this
// moment.
void GXButtonControl::_addSortedControl(GXControl& control) {
    addSubview(pf::Ref<GXControl>(&control));
    auto found = std::find(_subcontrolOrder.begin(), _subcontrolOrder.end(), control.name());
    // A part the style does not list sorts behind every listed one.
    int64_t order = found == _subcontrolOrder.end()
                        ? 0
                        : int64_t(_subcontrolOrder.size()) - (found - _subcontrolOrder.begin());
    control.setValueForKey(pf::Value(order), kOrderKey);
    _subcontrolsNeedSorting = true;
    _addOpacityFadeAnimationIfNeededToControl(control);
    _updateFocusOpacityOfControl(control);
    setNeedsLayout();
}

// Returns -1 for "leave the opacity alone", which covers parts not in the table and styles that do
// not dim.
double GXButtonControl::_nonFocusedOpacityForControlNamed(const std::string& name) const {
    if (!(isActionStyle() || _style == GXButtonStyleDashedAction)) return -1;
    auto& table = nonFocusedOpacities();
    auto entry = table.find(name);
    return entry == table.end() ? -1 : entry->second;
}

void GXButtonControl::_updateFocusOpacityOfControl(GXControl& control) {
    if (control.name().empty()) return;
    double unfocused = _nonFocusedOpacityForControlNamed(control.name());
    if (unfocused < 0) return;
    // A badge is at 0.4 without focus, 1.0 with it and 0.5 when focused but disabled. Being
    // disabled makes no difference while there is no focus.
    double opacity = isFocused() ? (_buttonEnabled ? 1.0 : 0.5) : unfocused;
    control.setAlpha(opacity);
}

void GXButtonControl::_updateAllFocusOpacities() {
    auto children = subviews();
    for (auto& child : children) _updateFocusOpacityOfControl(*child);
}

void GXAddFadeActionForKey(GXControl& control, const std::string& key) {
    auto fade = PFBasicAnimation::animationWithKeyPath(key);
    fade->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    fade->setFillMode(pf::FillMode::Backwards);
    fade->setDuration(0.25);
    // Starts from the actions the control already has, so that just the entry for this key is
    // added or replaced.
    pf::Value entries = control.actions().isDictionary() ? control.actions() : pf::Value::dictionary();
    entries.setObjectForKey(pf::Value(fade), key);
    control.setActions(entries);
}

void GXButtonControl::_addFadeAnimationToLayerForKey(GXControl& control, const std::string& key) {
    GXAddFadeActionForKey(control, key);
}

void GXButtonControl::_addOpacityFadeAnimationIfNeededToControl(GXControl& control) {
    double unfocused = _nonFocusedOpacityForControlNamed(control.name());
    // Nothing to fade for parts that are left alone or stay at full opacity without focus.
    if (unfocused < 0 || unfocused == 1.0) return;
    if (control.animationForKey("opacity")) return;
    _addFadeAnimationToLayerForKey(control, "opacity");
}

void GXButtonControl::controlWasActivated() {
    GXControl::controlWasActivated();
    _updateAllFocusOpacities();
}

void GXButtonControl::controlWasFocused() {
    // The base class goes first, so its own focus handling is done before the look is worked out
    // from isFocused().
    GXControl::controlWasFocused();
    _focusWasChanged();
}

void GXButtonControl::controlWasUnfocused() {
    GXControl::controlWasUnfocused();
    _focusWasChanged();
}

// Highlighted pictures are exchanged in every style that has one; action styles also change
// opacities, and the dialog style changes its two background pictures.
void GXButtonControl::_focusWasChanged() {
    if (_highlightedImage) _updateImageLayer();
    if (isActionStyle()) {
        _updateImageLayer();
        _updateAllFocusOpacities();
    } else if (_style == GXButtonStyleDialog) {
        _updateBackgroundDialogImages();
    }
}

// --- Layout --------------------------------------------------------------------------------

void GXButtonControl::layoutSubcontrols() {
    if (_subcontrolsNeedSorting) {
        std::vector<pf::Ref<GXControl>> children = subviews();
        // Stable, so parts with the same number keep their relative order. Low numbers come first
        // and lie further back.
        std::stable_sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
            return a->valueForKey(kOrderKey).intValue() < b->valueForKey(kOrderKey).intValue();
        });
        // Cleared before the reordered children are set, so a layout started by that call does not
        // sort again.
        _subcontrolsNeedSorting = false;
        setControls(children);
    }
    if (isActionStyle()) {
        _layoutActionSublayers();
    } else if (_style == GXButtonStyleDialog) {
        _layoutDialogSublayers();
    } else if (_style == GXButtonStyleDashedAction) {
        _layoutDashedSublayers();
    }
}

namespace {

// The square tile at the bottom of the control, centred across.
pf::Rect tileForSize(pf::Size size) {
    pf::Rect tile = GXCenteredRectWithAspectRatio(1.0, size.width, size.height);
    tile.origin.y = 0;
    return tile.integral();
}

// The inset counts on each side: 0.02 of a 200-point tile takes off 4 points at every edge and
// leaves 192.
pf::Rect contentRect(const pf::Rect& tile, pf::Size inset) {
    return tile.insetBy(tile.size.width * inset.width, tile.size.height * inset.height);
}

// A maximum of zero is used here to ask for the size without a limit.
pf::Size naturalSize(const GXTextControl& text) { return text.renderedSizeWithMaxSize({0, 0}); }

}  // namespace

// Places the backdrop pictures on the tile and the rest inside B, the tile less its inset. Heights
// in B are given as fractions measured upwards. Picture or title takes the larger area, and the
// subtitle line and badge share a row. The numbers in the comments below assume a 200 x 200
// control with an inset of 0.02, so B is 192 x 192 at (4, 4).
void GXButtonControl::_layoutActionSublayers() {
    pf::Size frameSize = frame().size;
    const double W = frameSize.width, H = frameSize.height;
    pf::Rect tile = tileForSize(frameSize);
    if (_overlayImageControl) _overlayImageControl->setFrame(tile);
    if (_backgroundImageControl) _backgroundImageControl->setFrame(tile);
    pf::Rect B = contentRect(tile, _inset);

    if (_imageControl) {
        // A centred picture keeps its pixel size and is centred in the whole control, not in B.
        if (_centerImage) {
            KRXImage* shown = picture(*_imageControl).image();
            pf::Size P = shown ? shown->pixelBounds().size : pf::Size();
            _imageControl->setFrame({std::ceil((W - P.width) / 2),
                                     std::ceil((H - P.height) / 2 + H * _imageYOffset), P.width,
                                     P.height});
        } else if (double r = picture(*_imageControl).aspectRatio(); r > 0) {
            // A 16:9 picture becomes 180.48 x 101.52 with its centre at y 4 + 0.65 * 192 = 128.8,
            // before the style's offset.
            double w = B.size.width * 0.94, h = w / r;
            pf::Rect rect(B.midX() - w / 2,
                          B.origin.y + 0.65 * B.size.height - h / 2 + H * _imageYOffset, w, h);
            _imageControl->setFrame(rect.integral());
        }
    } else if (_titleControl) {
        if (_style == GXButtonStyleActionWrapped) {
            // Wrapped titles keep their font size and are measured in a box 4 points smaller on
            // each side.
            pf::Rect box = B.insetBy(4, 4);
            pf::Size S = _titleControl->renderedSizeWithMaxSize(box.size);
            pf::Rect rect(B.midX() - S.width / 2, B.midY() - S.height / 2, S.width, S.height);
            _titleControl->setFrame(rect.integral());
        } else {
            // Shrinking comes before measuring, as the natural size follows the reduced text.
            _titleControl->_shrinkTextToFitInBounds(B.size);
            pf::Size S = naturalSize(*_titleControl);
            // With a line or badge below, the title's centre goes up from 100 to 4 + 0.61 * 192 =
            // 121.12.
            double y = (_subtitleControl || _badgeControl)
                           ? B.origin.y + 0.61 * B.size.height - S.height / 2
                           : B.midY() - S.height / 2;
            _titleControl->setFrame(
                pf::Rect(B.midX() - S.width / 2, y, S.width, S.height).integral());
        }
    }

    pf::Size S;
    double subtitleX = 0, subtitleY = 0, N = 0;
    if (_subtitleControl) {
        const double maxW = std::floor(B.size.width * 0.98), maxH = std::floor(B.size.height * 0.98);
        if (_style == GXButtonStyleActionCaption || _style == GXButtonStyleActionSubtitleAbove) {
            if (_style == GXButtonStyleActionSubtitleAbove)
                _subtitleControl->_shrinkTextToFitInBounds({maxW, maxH});
            // The unwrapped height sets the bottom edge, so further lines extend the text upwards.
            // At 0.22 a height of 20 gives a bottom of 36, whether the text takes one line or two.
            double n = naturalSize(*_subtitleControl).height;
            S = _subtitleControl->renderedSizeWithMaxSize(B.size);
            double at = _style == GXButtonStyleActionCaption ? 0.22 : 0.78;
            subtitleY = std::floor(B.origin.y + at * B.size.height - n / 2);
        } else {
            // The width before shrinking, needed below to tell whether text and badge fit side by
            // side.
            if (_badgeControl) N = naturalSize(*_subtitleControl).width;
            _subtitleControl->_shrinkTextToFitInBounds({maxW, maxH});
            S = _subtitleControl->renderedSizeWithMaxSize(B.size);
            subtitleY = std::floor(B.origin.y + 0.22 * B.size.height - S.height / 2) + 0.5;
        }
        subtitleX = std::floor(B.midX() - S.width / 2);
    }

    if (_badgeControl && _style != GXButtonStyleActionCaption) {
        double r = picture(*_badgeControl).aspectRatio();
        if (r > 0) {
            // The badge takes 38% of B's width: 72 points here, and 36 high at a ratio of 2.
            double bw = std::floor(B.size.width * 0.38), bh = bw / r, bx, by;
            if (!_subtitleControl) {
                bx = B.midX() - bw / 2;
                by = B.origin.y + 0.22 * B.size.height - bh / 2;
            } else {
                double g = bw * 0.1;
                // A gap of 7.2 and a text 90 wide need 169.2 of the 177.6 available and fit; a
                // text 120 wide needs 199.2 and does not.
                double needed = bw + g + N, available = B.size.width - 2 * g;
                bool scaled = available < needed;
                if (scaled) {
                    // In the second case the scale is about 0.89, which makes the badge about 64 x
                    // 32 and the gap 6.4. The text is then shrunk to the roughly 108.5 points left
                    // after the badge and three gaps.
                    double scale = available / needed;
                    bh *= scale;
                    bw = r * bh;
                    g = bw * 0.1;
                    _subtitleControl->_shrinkTextToFitInBounds(
                        {B.size.width - bw - 3 * g, _subtitleControl->frame().size.height});
                    // The text has just become smaller, and the row is centred by its new width.
                    S = naturalSize(*_subtitleControl);
                }
                // Text, gap and badge are centred as one group, with the text on the left.
                double left = B.midX() - (bw + g + S.width) / 2;
                subtitleX = left;
                bx = left + S.width + g;
                by = subtitleY + S.height / 2 - bh / 2;
                if (scaled) subtitleY = by + bh / 2 - S.height / 2;
            }
            _badgeControl->setFrame(pf::Rect(bx, by, bw, bh).integral());
        }
    }
    // Set last, because the badge step may have moved the text sideways and changed its size.
    if (_subtitleControl)
        _subtitleControl->setFrame(pf::Rect(subtitleX, subtitleY, S.width, S.height).integral());
}

void GXButtonControl::_layoutDialogSublayers() {
    pf::Rect b = bounds();
    const double W = b.size.width, H = b.size.height;
    if (W <= 0 || H <= 0) return;
    if (_titleControl) {
        // Long titles shrink to 90% of the width, which leaves a margin of 5% on each side.
        _titleControl->_shrinkTextToFitInBounds({0.9 * W, H});
        pf::Size S = naturalSize(*_titleControl);
        double tw = std::ceil(std::min(S.width, 0.9 * W)), th = std::ceil(S.height);
        _titleControl->setFrame(
            {std::floor(b.midX() - tw / 2), std::floor(b.midY() - th / 2), tw, th});
    }
    // The upper half takes the odd point: at a height of 45 it is 23 high from y 22 and the lower
    // half fills 0 to 22, so the pictures meet with neither gap nor overlap.
    double u = std::ceil(H * 0.5);
    if (_backgroundImageControl) _backgroundImageControl->setFrame({0, H - u, W, u});
    if (_bottomBackgroundImageControl) _bottomBackgroundImageControl->setFrame({0, 0, W, H - u});
}

void GXButtonControl::_layoutDashedSublayers() {
    pf::Rect tile = tileForSize(frame().size);
    if (_overlayImageControl) _overlayImageControl->setFrame(tile);
    if (_backgroundImageControl) _backgroundImageControl->setFrame(tile);
    // In a 200 x 200 control with the style's inset of 0.05, B is 180 x 180 at (10, 10); the title
    // is then centred at y 127 and the subtitle near 55.
    pf::Rect B = contentRect(tile, _inset);
    if (_titleControl) {
        // The title may use two lines here, so it is measured against B's width afterwards and not
        // by its unwrapped size.
        _titleControl->_shrinkTextToTwoLines(B.size);
        pf::Size S = _titleControl->renderedSizeWithMaxSize(B.size);
        _titleControl->setFrame(pf::Rect(B.midX() - S.width / 2,
                                         B.origin.y + 0.65 * B.size.height - S.height / 2,
                                         S.width, S.height)
                                    .integral());
    }
    if (_subtitleControl) {
        _subtitleControl->_shrinkTextToFitInBounds(
            {std::floor(0.98 * B.size.width), std::floor(0.98 * B.size.height)});
        pf::Size S = _subtitleControl->renderedSizeWithMaxSize(B.size);
        double y = std::floor(B.origin.y + 0.25 * B.size.height - S.height / 2) + 0.5;
        _subtitleControl->setFrame(
            pf::Rect(std::floor(B.midX() - S.width / 2), y, S.width, S.height).integral());
    }
}

std::string GXButtonControl::accessibilityLabel() const {
    std::string own = GXControl::accessibilityLabel();
    // A label set on the button itself replaces everything gathered from the parts.
    if (!own.empty()) return own;
    pf::Ref<pf::AttributedString> title = this->title();
    // Joined in the order title, subtitle, badge text, picture, badge. Absent parts are passed as
    // empty strings, so the helper gets five entries whatever the button holds.
    return GXAXJoinLabels({plainString(title.get()), plainString(_subtitle.get()),
                           plainString(_badgeText.get()),
                           _imageControl ? _imageControl->accessibilityLabel() : std::string(),
                           _badgeControl ? _badgeControl->accessibilityLabel() : std::string()});
}
