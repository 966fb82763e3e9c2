/*
 * Builds and lays out an alert panel whose type decides which subcontrols exist. The constructor
 * and setType both use _controlsForType, which fills the member references and returns the same
 * controls for setControls. Setters and layout test those references, so a text given for a part
 * that the type lacks is dropped, not stored. Plain texts become attributed strings and end in one
 * attributed setter per text. Layout has one arrangement for info and another for errors and
 * messages. The error control takes its texts and type from an error and runs the error's
 * continuation when deactivated.
 */
#include "ui/controls/GXAlertControl.h"

#include "platform/base/Error.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>

namespace {

// An absent text gives a null string, which is kept distinct from an empty one. Attributes that
// are not a dictionary, such as the null value used for the empty type, are replaced by an empty
// dictionary.
pf::Ref<pf::AttributedString> attributed(const std::optional<std::string>& text,
                                         const pf::Value& attributes) {
    if (!text) return nullptr;
    return pf::AttributedString::withString(*text, attributes.isDictionary() ? attributes
                                                                             : pf::Value::dictionary());
}

// Gives an empty string both for a missing control and for one that holds no text, so callers
// cannot tell the two apart.
std::string plainText(const GXTextControl* control) {
    return control && control->attributedString() ? control->attributedString()->string() : std::string();
}

}  // namespace

std::string GXAlertFailureReasonForError(const pf::Error& error) {
    const pf::Value& reason = error.userInfo()[pf::PFLocalizedFailureReasonErrorKey];
    return reason.isString() ? reason.stringValue() : GXLocalizedString("GenericError");
}

std::optional<std::string> GXAlertRecoverySuggestionForError(const pf::Error& error) {
    const pf::Value& suggestion = error.userInfo()[PFLocalizedRecoverySuggestionErrorKey];
    // A value of another kind counts as no suggestion, so an error control leaves its secondary
    // text unset.
    if (!suggestion.isString()) return std::nullopt;
    return suggestion.stringValue();
}

GXAlertControl::GXAlertControl() : GXAlertControl(GXAlertTypeError) {}

GXAlertControl::GXAlertControl(int32_t type)
    : GXAlertControl(type, std::nullopt, std::nullopt, std::nullopt) {}

GXAlertControl::GXAlertControl(int32_t type, const std::optional<std::string>& title,
                               const std::optional<std::string>& primaryText,
                               const std::optional<std::string>& secondaryText)
    : _type(type) {
    // The subcontrols must exist before the texts are set, because each setter does nothing when
    // its part is missing.
    setControls(_controlsForType(type));
    if (title) setTitle(title);
    if (primaryText) setPrimaryText(primaryText);
    if (secondaryText) setSecondaryText(secondaryText);
    setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
}

GXAlertControl::~GXAlertControl() = default;

pf::Ref<GXAlertControl> GXAlertControl::alertOfType(int32_t type) {
    return pf::make<GXAlertControl>(type);
}

pf::Ref<GXAlertControl> GXAlertControl::alertOfTypeTitledPrimaryTextSecondaryText(
    int32_t type, const std::optional<std::string>& title,
    const std::optional<std::string>& primaryText, const std::optional<std::string>& secondaryText) {
    return pf::make<GXAlertControl>(type, title, primaryText, secondaryText);
}

// The result is the error subclass, and its type comes from the error's user info, so it need not
// be GXAlertTypeError.
pf::Ref<GXAlertControl> GXAlertControl::alertForError(const pf::Error& error) {
    return pf::make<GXErrorControl>(error);
}

// Makes new subcontrols for the type and points the members at them, but does not put them on the
// panel: the caller must hand the returned list to setControls. All members are cleared first, so
// a part that the new type lacks reads as missing instead of pointing at an old control.
std::vector<pf::Ref<GXControl>> GXAlertControl::_controlsForType(int32_t type) {
    _header = nullptr;
    _divider = nullptr;
    _primary = nullptr;
    _secondary = nullptr;
    _image = nullptr;
    _reflection = nullptr;
    std::vector<pf::Ref<GXControl>> controls;
    switch (type) {
    // With every member null, the text setters do nothing and the getters return empty strings.
    case GXAlertTypeEmpty: return controls;
    case GXAlertTypeMessage:
        _header = pf::make<GXHeaderControl>();
        _primary = GXTextControl::textControl();
        _secondary = pf::make<GXAlignmentAdjustingTextControl>();
        controls = {_header, _primary, _secondary};
        break;
    case GXAlertTypeInfo:
        _header = pf::make<GXHeaderControl>();
        _primary = GXTextControl::textControl();
        controls = {_header, _primary};
        // The flag is read only while the controls are built. It starts false, so a newly
        // constructed info alert has no divider, and setting the flag later does not add one by
        // itself.
        if (_shouldShowDivider) {
            _divider = pf::make<GXHorizontalDividerControl>();
            controls.push_back(_divider);
        }
        _image = GXImageControl::imageControl();
        _reflection = pf::make<GXReflectionControl>();
        controls.push_back(_image);
        controls.push_back(_reflection);
        break;
    default:
        _header = pf::make<GXHeaderControl>();
        _primary = GXTextControl::textControl();
        _secondary = pf::make<GXAlignmentAdjustingTextControl>();
        _image = GXImageControl::imageControl();
        controls = {_header, _primary, _secondary, _image};
        // Goes through the _image member, so it has to follow the assignment of _image above.
        setImage(GXThemeInfo::sharedTheme()->errorIcon());
        break;
    }
    if (_image) _image->setAutomaticDownsample(true);
    return controls;
}

// Carries the contents over as plain strings, so attributes set by a caller are replaced by the
// new type's standard ones. A part that the new type lacks is lost: going from error to info and
// back drops the secondary text.
void GXAlertControl::setType(int32_t type) {
    if (type == _type) return;
    // Keeps the control alive until the rebuild is finished.
    pf::Ref<GXAlertControl> protectedThis(this);
    // The texts have to be read before _controlsForType releases the controls that hold them. A
    // part that does not exist stays absent and is not turned into an empty string: from info to
    // error, the new secondary control receives a null string. The picture needs its own reference
    // for the same reason, since image() returns a plain pointer.
    std::optional<std::string> title;
    if (_header) title = this->title();
    std::optional<std::string> primary;
    if (_primary) primary = primaryText();
    std::optional<std::string> secondary;
    if (_secondary) secondary = secondaryText();
    // The picture shown goes over too, in place of the new type's own (none or the error icon).
    pf::Ref<KRXImage> picture(image());
    // Set before the texts, because setPrimaryText chooses its attributes by _type.
    _type = type;
    std::vector<pf::Ref<GXControl>> controls = _controlsForType(type);
    setTitle(title);
    setPrimaryText(primary);
    setSecondaryText(secondary);
    setImage(picture);
    // The new controls replace the old ones on the panel only after they are filled. Without this
    // call the members would refer to controls that are not on it.
    setControls(controls);
    setNeedsLayout();
}

void GXAlertControl::setTitle(const std::optional<std::string>& title) {
    if (!_header) return;
    _header->setTitle(title ? &*title : nullptr);
    setNeedsLayout();
}

std::string GXAlertControl::title() const { return _header ? _header->title() : std::string(); }

// Info alerts have their own font style; errors, messages and unknown types share the theme's
// failure reason style. The empty type has no primary control, so its null value styles nothing.
pf::Value GXAlertControl::_primaryTextAttibutesForType(int32_t type) {
    if (type == GXAlertTypeInfo) return GXTextAttributesForFontStyle(24, 1, nullptr, 2, 1);
    if (type == GXAlertTypeEmpty) return pf::Value();
    return GXThemeInfo::sharedTheme()->errorFailureReasonAttributes();
}

void GXAlertControl::setPrimaryText(const std::optional<std::string>& text) {
    setPrimaryTextWithAttributes(text, _primaryTextAttibutesForType(_type));
}

void GXAlertControl::setPrimaryTextWithAttributes(const std::optional<std::string>& text,
                                                  const pf::Value& attributes) {
    setAttributedPrimaryText(attributed(text, attributes));
}

// Every way of setting the primary text ends here. A null string is passed on to the control,
// while a missing control means the text is forgotten and will not appear after a later change of
// type.
void GXAlertControl::setAttributedPrimaryText(pf::Ref<pf::AttributedString> text) {
    if (!_primary) return;
    _primary->setAttributedString(std::move(text));
    setNeedsLayout();
}

std::string GXAlertControl::primaryText() const { return plainText(_primary.get()); }

// Unlike the primary text, this one has the same standard attributes for all types.
void GXAlertControl::setSecondaryText(const std::optional<std::string>& text) {
    setSecondaryTextWithAttributes(text, GXThemeInfo::sharedTheme()->errorSuggestionAttributes());
}

void GXAlertControl::setSecondaryTextWithAttributes(const std::optional<std::string>& text,
                                                    const pf::Value& attributes) {
    setAttributedSecondaryText(attributed(text, attributes));
}

void GXAlertControl::setAttributedSecondaryText(pf::Ref<pf::AttributedString> text) {
    if (!_secondary) return;
    _secondary->setAttributedString(std::move(text));
    setNeedsLayout();
}

std::string GXAlertControl::secondaryText() const { return plainText(_secondary.get()); }

// Defined here because the header only forward declares the control's class, and the conversion to
// its base needs the full definition.
GXTextControl* GXAlertControl::secondaryTextControl() const { return _secondary.get(); }

// Picture and reflection get the same image so that they match. Layout is asked for because the
// frames depend on the image's aspect ratio.
void GXAlertControl::setImage(pf::Ref<KRXImage> image) {
    if (_image) _image->setImage(image);
    if (_reflection) _reflection->setImage(image);
    setNeedsLayout();
}

// The pointer is borrowed from the image control; a caller that replaces the image or the type
// must take its own reference first.
KRXImage* GXAlertControl::image() const { return _image ? _image->image() : nullptr; }

void GXAlertControl::layoutSubcontrols() {
    if (_type == GXAlertTypeInfo) return layoutInfo();
    if (_type == GXAlertTypeError || _type == GXAlertTypeMessage) layoutAlert();
}

// Stacks header, primary text, optional divider, picture and reflection from top to bottom,
// centred on X. Y grows upwards, so a larger y is higher. In a panel 1000 by 500 the header starts
// near y 410 and is 75 high, and the primary text is 100 high and starts near 410 - 100 - 9 = 301.
void GXAlertControl::layoutInfo() {
    const double W = bounds().size.width, H = bounds().size.height;
    const double X = W / 2;
    double headerWidth = std::ceil(0.9 * W), headerHeight = std::ceil(0.15 * H);
    pf::Rect header = pf::Rect(std::ceil(X - headerWidth / 2), std::ceil(0.82 * H), headerWidth,
                               headerHeight)
                          .integral();
    if (_header) _header->setFrame(header);
    double primaryWidth = std::ceil(0.65 * W), primaryHeight = std::ceil(0.2 * H);
    pf::Rect primary = pf::Rect(std::ceil(X - primaryWidth / 2),
                                std::ceil(header.origin.y - primaryHeight - 0.018 * H), primaryWidth,
                                primaryHeight)
                           .integral();
    if (_primary) _primary->setFrame(primary);
    // The divider sits directly under the primary text: its top edge meets the text's bottom edge,
    // before rounding.
    if (_divider && _shouldShowDivider) {
        double width = std::floor(0.8 * W), height = _divider->recommendedHeight();
        _divider->setFrame(
            pf::Rect(std::floor(X - width / 2), std::floor(primary.origin.y - height), width, height)
                .integral());
    }
    if (!_image) return;
    pf::Size fit = GXCenteredRectWithAspectRatio(_image->aspectRatio(), std::floor(0.9 * W),
                                                 std::floor(0.25 * H))
                       .size;
    // The picture is raised by 0.4 of its height to leave room for the reflection, which then ends
    // about 0.12 of the panel's height above the bottom. With H 500 and a fitted size of 125 by
    // 125, the picture starts at 50 + 60 = 110 and the reflection, 50 high, fills 60 to 110.
    pf::Rect picture =
        pf::Rect(std::ceil(X - fit.width / 2), std::ceil(0.4 * fit.height + 0.12 * H), fit.width,
                 fit.height)
            .integral();
    _image->setFrame(picture);
    if (_reflection) {
        double height = std::ceil(0.4 * picture.size.height);
        // The reflection is turned upside down by its transform, so it is placed by its
        // centre and bounds rather than by a frame.
        pf::Rect frame = pf::Rect(picture.origin.x, std::ceil(picture.origin.y - height),
                                  picture.size.width, height)
                             .integral();
        _reflection->setBounds({0, 0, frame.size.width, frame.size.height});
        _reflection->setCenter({frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2});
    }
}

// Works downwards from a fixed line: the top of the primary text is at 0.75 of the height, and
// longer texts grow down from there. The icon and the secondary text are placed from the primary
// rectangle, so it has to be computed first. They use its unrounded values; only the frames are
// rounded.
void GXAlertControl::layoutAlert() {
    const double W = bounds().size.width, H = bounds().size.height;
    auto theme = GXThemeInfo::sharedTheme();
    double headerWidth = std::ceil(0.8 * W);
    if (_header)
        _header->setFrame(pf::Rect(std::ceil((W - headerWidth) / 2), std::ceil(0.82 * H), headerWidth,
                                   theme->listIconHeight())
                              .integral());
    double iconWidth = 0, iconHeight = 0;
    if (_image) {
        iconHeight = theme->listRowHeight();
        iconWidth = _image->aspectRatio() * iconHeight;
    }
    pf::Rect primary;
    if (_primary) {
        // Icon, gap and text are centred as one group, the icon with its gap taking 1.1 icon
        // widths. With W 1000, an icon 100 wide and a text 400 wide, the text may use up to 550,
        // starts at 110 + 490 / 2 = 355 and ends at 755, which leaves 245 on both sides of the
        // group.
        pf::Size size = _primary->renderedSizeWithMaxSize({0.66 * W - 1.1 * iconWidth, H});
        primary = pf::Rect(1.1 * iconWidth + (W - size.width - 1.1 * iconWidth) / 2, 0.75 * H - size.height,
                           size.width, size.height);
        _primary->setFrame(primary.integral());
    }
    if (_image)
        _image->setFrame(pf::Rect(primary.origin.x - iconWidth,
                                  primary.origin.y + primary.size.height - 1.1 * iconHeight, iconWidth,
                                  iconHeight)
                             .integral());
    if (_secondary) {
        // Centred on the whole panel, ignoring the icon, with a gap of 0.023 of the height under
        // the primary text. With H 1000, a primary text starting at 600 and a secondary text 100
        // high, y is 600 - 23 - 100 = 477.
        pf::Size size = _secondary->renderedSizeWithMaxSize({0.66 * W, 0.4 * H});
        _secondary->setFrame(pf::Rect((W - size.width) / 2, primary.origin.y - 0.023 * H - size.height,
                                      size.width, size.height)
                                 .integral());
    }
}

void GXAlertControl::controlWasActivated() {
    GXControl::controlWasActivated();
    GXAXPostFocusContextChange(this);
}

// Parts that the type lacks are passed as empty strings.
std::string GXAlertControl::accessibilityLabel() const {
    return GXAXJoinLabels({title(), primaryText(), secondaryText()});
}

// Error control.

GXErrorControl::GXErrorControl(const pf::Error& error)
    : GXAlertControl(int32_t(error.userInfo()[kGXAlertTypeErrorKey].intValue(GXAlertTypeError)),
                     std::nullopt, GXAlertFailureReasonForError(error),
                     GXAlertRecoverySuggestionForError(error)),
      _error(const_cast<pf::Error*>(&error)) {}

GXErrorControl::~GXErrorControl() = default;

// Runs the continuation before the base class handles the deactivation. There is no guard against
// repeats, so a control deactivated twice runs it twice.
void GXErrorControl::controlWasDeactivated() {
    auto continuation = _error->userInfo()[GXErrorContinuationKey].objectValueAs<GXErrorContinuation>();
    // The block is tested too, because calling an empty std::function throws.
    if (continuation && continuation->block()) {
        // The block may release the last outside reference to this control, which the base call
        // below still needs.
        pf::Ref<GXErrorControl> protectedThis(this);
        continuation->block()(*_error);
    }
    GXAlertControl::controlWasDeactivated();
}
