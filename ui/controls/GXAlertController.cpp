/*
 * Shows a full-screen alert and takes itself off the controller stack when Menu is pressed. The
 * header is made at construction and the icon only for errors, while each text control is made
 * when its text is first set, so layout and getters check for missing ones. Layout goes from the
 * top down, each text's rectangle giving the position of the next. Events go to the hook first,
 * and only those it declines reach the Menu handling.
 */
#include "ui/controls/GXAlertController.h"

#include "platform/base/Error.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXImage.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kErrorSound = 9;

std::string plainText(const GXTextControl* control) {
    return control && control->attributedString() ? control->attributedString()->string() : std::string();
}

}  // namespace

GXAlertController::GXAlertController(int32_t type, const std::optional<std::string>& title,
                                     const std::optional<std::string>& primaryText,
                                     const std::optional<std::string>& secondaryText)
    : _type(type) {
    _header = pf::make<GXHeaderControl>();
    _header->setTitle(title ? &*title : nullptr);
    addSubview(_header);
    // Other types give no icon and so get no image control. The type never changes after
    // construction, so none is added later.
    if (pf::Ref<KRXImage> icon = _imageForType(type)) {
        _image = GXImageControl::imageControl();
        _image->setAutomaticDownsample(true);
        addSubview(_image);
        _image->setImage(icon);
    }
    // An absent text is skipped here because calling the setter would create an empty text
    // control.
    if (primaryText) setPrimaryText(primaryText);
    if (secondaryText) setSecondaryText(secondaryText);
    setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
}

GXAlertController::~GXAlertController() = default;

pf::Ref<GXAlertController> GXAlertController::alertOfTypeTitledPrimaryTextSecondaryText(
    int32_t type, const std::optional<std::string>& title,
    const std::optional<std::string>& primaryText, const std::optional<std::string>& secondaryText) {
    return pf::make<GXAlertController>(type, title, primaryText, secondaryText);
}

// The type is fixed to error here: unlike GXErrorControl, this does not read a type or a
// continuation from the error's user info.
pf::Ref<GXAlertController> GXAlertController::alertForError(const pf::Error& error) {
    return pf::make<GXAlertController>(GXAlertTypeError, std::nullopt, GXAlertFailureReasonForError(error),
                                       GXAlertRecoverySuggestionForError(error));
}

pf::Ref<KRXImage> GXAlertController::_imageForType(int32_t type) {
    return type == GXAlertTypeError ? GXThemeInfo::sharedTheme()->errorIcon() : nullptr;
}

// An empty title counts as absent, so setting "" reads back as no value.
std::optional<std::string> GXAlertController::title() const {
    std::string text = _header->title();
    if (text.empty()) return std::nullopt;
    return text;
}

void GXAlertController::setTitle(const std::optional<std::string>& title) {
    _header->setTitle(title ? &*title : nullptr);
    setNeedsLayout();
}

void GXAlertController::setPrimaryText(const std::optional<std::string>& text) {
    setPrimaryTextWithAttributes(text, GXThemeInfo::sharedTheme()->errorFailureReasonAttributes());
}

void GXAlertController::setSecondaryText(const std::optional<std::string>& text) {
    setSecondaryTextWithAttributes(text, GXThemeInfo::sharedTheme()->errorSuggestionAttributes());
}

void GXAlertController::setFooterText(const std::optional<std::string>& text) {
    setFooterTextWithAttributes(text, GXThemeInfo::sharedTheme()->errorSuggestionAttributes());
}

// The control is created and added once, then reused. An absent text does not remove it: the
// control stays in place with an empty string and still takes part in layout. The secondary and
// footer setters work the same way.
void GXAlertController::setPrimaryTextWithAttributes(const std::optional<std::string>& text,
                                                     const pf::Value& attributes) {
    if (!_primary) {
        _primary = GXTextControl::textControl();
        addSubview(_primary);
    }
    _primary->setTextWithAttributes(text.value_or(""), attributes);
    setNeedsLayout();
}

void GXAlertController::setSecondaryTextWithAttributes(const std::optional<std::string>& text,
                                                       const pf::Value& attributes) {
    if (!_secondary) {
        _secondary = pf::make<GXAlignmentAdjustingTextControl>();
        addSubview(_secondary);
    }
    _secondary->setTextWithAttributes(text.value_or(""), attributes);
    setNeedsLayout();
}

void GXAlertController::setFooterTextWithAttributes(const std::optional<std::string>& text,
                                                    const pf::Value& attributes) {
    if (!_footer) {
        _footer = pf::make<GXAlignmentAdjustingTextControl>();
        addSubview(_footer);
    }
    _footer->setTextWithAttributes(text.value_or(""), attributes);
    setNeedsLayout();
}

std::string GXAlertController::primaryText() const { return plainText(_primary.get()); }
std::string GXAlertController::secondaryText() const { return plainText(_secondary.get()); }
std::string GXAlertController::footerText() const { return plainText(_footer.get()); }
GXTextControl* GXAlertController::secondaryTextControl() const { return _secondary.get(); }
GXTextControl* GXAlertController::footerTextControl() const { return _footer.get(); }

// Returns true when the event was taken. The reference to itself keeps the screen alive while the
// hook runs and while the stack drops it.
bool GXAlertController::gxEventAction(GXEvent& event) {
    pf::Ref<GXAlertController> protectedThis(this);
    if (_eventSelector) {
        // Called through a copy, so that a hook that sets or clears the event delegate does not
        // destroy the function being run.
        EventHook hook = _eventSelector;
        if (hook(event)) return true;
    }
    if (event.remoteAction() != kGXRemoteMenuButton) return false;
    GXControllerStack* stack = this->stack();
    if (!stack) return false;
    auto controllers = stack->controllers();
    // A screen that is no longer on the stack leaves the Menu event to others.
    if (std::find(controllers.begin(), controllers.end(), protectedThis) == controllers.end()) return false;
    // The release that follows reaches whatever screen is shown then; only the press closes.
    if (event.value() == kGXEventValueButtonDown) stack->removeController(protectedThis);
    // While the screen is on the stack, Menu events other than the press are taken as well but do
    // nothing.
    return true;
}

// Only errors make a sound, and they do so when the screen is pushed, not when it is created.
void GXAlertController::wasPushed() {
    GXController::wasPushed();
    if (_type == GXAlertTypeError) GXSoundHandler::playSound(kErrorSound);
}

// Uses the same proportions as the error layout of GXAlertControl, with a footer added and without
// rounding the frames of text and icon. Y grows upwards.
void GXAlertController::layoutSubcontrols() {
    const double W = bounds().size.width, H = bounds().size.height;
    auto theme = GXThemeInfo::sharedTheme();
    double headerWidth = std::ceil(0.8 * W);
    _header->setFrame({std::ceil((W - headerWidth) / 2), std::ceil(0.82 * H), headerWidth,
                       theme->listIconHeight()});
    double iconWidth = 0, iconHeight = 0;
    if (_image) {
        iconHeight = theme->listRowHeight();
        iconWidth = _image->aspectRatio() * iconHeight;
    }
    pf::Rect primary;
    if (_primary) {
        // Text and icon are centred together, so the icon's share of 1.1 widths is taken off the
        // room for the text. With W 800, an icon 50 wide and a text 300 wide, the limit is 528 -
        // 55 = 473 and the text starts at 55 + 445 / 2 = 277.5, leaving 222.5 on either side of
        // the group.
        pf::Size size = _primary->renderedSizeWithMaxSize({0.66 * W - 1.1 * iconWidth, H});
        primary = pf::Rect(1.1 * iconWidth + (W - size.width - 1.1 * iconWidth) / 2,
                           0.75 * H - size.height, size.width, size.height);
        _primary->setFrame(primary);
    }
    if (_image)
        _image->setFrame({primary.origin.x - iconWidth,
                          primary.origin.y + primary.size.height - 1.1 * iconHeight, iconWidth, iconHeight});
    double secondaryY = 0;
    if (_secondary) {
        pf::Size size = _secondary->renderedSizeWithMaxSize({0.66 * W, 0.4 * H});
        // Kept outside the block because the footer is placed against the bottom edge of this
        // text.
        secondaryY = primary.origin.y - 0.023 * H - size.height;
        _secondary->setFrame({(W - size.width) / 2, secondaryY, size.width, size.height});
    }
    if (_footer) {
        pf::Size size = _footer->renderedSizeWithMaxSize({0.66 * W, 0.2 * H});
        // The footer normally starts at a tenth of the height. With H 1000 and a footer 50 high,
        // it needs 100 + 50 + 23 = 173 below the secondary text: one starting at 300 leaves it at
        // 100, while one starting at 150 moves it to 150 - 23 - 50 = 77.
        double y = 0.1 * H;
        // A tall secondary text pushes the footer down to keep the gap under it.
        if (0.1 * H + size.height + 0.023 * H >= secondaryY) y = secondaryY - 0.023 * H - size.height;
        _footer->setFrame({(W - size.width) / 2, y, size.width, size.height});
    }
}

// Joins the text controls' own accessibility labels instead of their plain strings. A text that
// was never set counts as an empty string, and the header's title is not included.
std::string GXAlertController::accessibilityLabel() const {
    auto label = [](const GXTextControl* control) {
        return control ? control->accessibilityLabel() : std::string();
    };
    return GXAXJoinLabels({label(_primary.get()), label(_secondary.get()), label(_footer.get())});
}
