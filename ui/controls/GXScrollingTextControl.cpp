/*
 * Builds and runs a modal dialog of a title, scrolling text and buttons, and decodes documents to
 * fill it. The static post call creates the control, attaches a selection handler and a dialog
 * identifier, posts the dialog and then reads the selected index. A pressed button reaches the
 * handler, which stores the index and dismisses by that identifier; autoDismiss does the same with
 * a preset result. Text from a string or a file ends in setAttributedString, which passes it to
 * the text box.
 */
#include "ui/controls/GXScrollingTextControl.h"

#include "platform/base/Strings.h"
#include "platform/foundation/FileSystem.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXScrollingTextBoxControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXListControlInterface.h"

#include <unicode/ustring.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// A title of 39 characters still gets the header's normal style; one of 40 gets the prompt
// attributes.
constexpr size_t kLongTitle = 39;

// Counts code points by skipping UTF-8 continuation bytes, those of the form 10xxxxxx: "é" is C3
// A9 and counts once. A byte count would treat accented or non-Latin titles as longer than they
// are.
size_t characterCount(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

// Joins byte pairs into UTF-16 units, then converts them with ICU. The bytes FF FE 41 00 select
// little-endian and give (00 << 8) | 41, the letter A; without a mark, 00 41 gives the same
// letter. Empty input, or a mark alone, gives an empty string, not a failure.
std::optional<std::string> decodeUTF16(const uint8_t* bytes, size_t length) {
    bool bigEndian = true;
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        bigEndian = false;
        bytes += 2, length -= 2;
    } else if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        bytes += 2, length -= 2;
    }
    // An odd byte left over means a truncated unit, so the whole text is refused.
    if (length % 2 != 0) return std::nullopt;
    std::u16string units(length / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        uint8_t a = bytes[2 * i], b = bytes[2 * i + 1];
        units[i] = char16_t(bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    if (units.empty()) return std::string();
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = 0;
    // This first pass has no output buffer and only measures, so a buffer overflow status is the
    // expected outcome and not an error. An unpaired surrogate fails here.
    u_strToUTF8(nullptr, 0, &needed, units.data(), int32_t(units.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::string out(size_t(needed), '\0');
    // ICU functions return at once when handed a failing status, so the overflow from the
    // measuring pass has to be cleared before the real conversion.
    status = U_ZERO_ERROR;
    // The buffer has no room for a terminating zero; ICU reports that as a warning, which
    // U_FAILURE doesn't count.
    u_strToUTF8(out.data(), needed, &needed, units.data(), int32_t(units.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> GXDecodeDocumentText(const uint8_t* bytes, size_t length, int64_t encoding) {
    if (encoding == kGXTextEncodingUnicode) return decodeUTF16(bytes, length);
    if (encoding == kGXTextEncodingUTF8) {
        std::string text(reinterpret_cast<const char*>(bytes), length);
        if (!pf::isValidUTF8(text)) return std::nullopt;
        return text;
    }
    return std::nullopt;
}

GXScrollingTextControl::GXScrollingTextControl() {
    _header = pf::make<GXHeaderControl>();
    _header->setName("GXScrollingTextHeader");
    _textBox = pf::make<GXScrollingTextBoxControl>();
    _textBox->setName("GXScrollingTextTextBox");
    _buttonGrid = pf::make<GXPanelControl>();
    _buttonGrid->setPanelMode(2);
    _buttonGrid->setHorizontalSpacing(40.0f);
    _buttonGrid->setAcceptsFocus(true);
    addSubview(_header);
    addSubview(_textBox);
    addSubview(_buttonGrid);
    setAcceptsFocus(true);
    setOpaque(true);
    setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
}

GXScrollingTextControl::~GXScrollingTextControl() = default;

// The attributes are built on the first call and shared by later ones, so plain text and documents
// look alike.
pf::Value GXScrollingTextControl::_paragraphTextAttributes() {
    static const pf::Value attributes = [] {
        auto color = PFColor::colorWithRGBA(0.9, 0.9, 0.9, 1);
        return GXTextAttributesForFontStyle(20, 0, color.get(), 0, 1);
    }();
    return attributes;
}

void GXScrollingTextControl::setTitle(const std::string& title) {
    // Kept because layoutSubcontrols gives the header a frame only when the title isn't empty.
    _titleText = title;
    if (characterCount(title) > kLongTitle) {
        pf::Value attributes = GXThemeInfo::sharedTheme()->promptCenteredTextAttributes();
        _header->setTitleWithAttributes(&title, &attributes);
    } else {
        _header->setTitle(title);
    }
    setNeedsLayout();
}

// An absent text becomes an empty attributed string, not a null one.
void GXScrollingTextControl::setText(const std::optional<std::string>& text) {
    setAttributedString(pf::AttributedString::withString(text.value_or(""), _paragraphTextAttributes()));
}

void GXScrollingTextControl::setAttributedString(pf::Ref<pf::AttributedString> text) {
    // The box takes its reference before the next line moves text into the member; swapping the
    // two would hand the box a null text.
    _textBox->setText(text);
    _attributedString = std::move(text);
    setNeedsLayout();
}

// Reads the file as UTF-16, so a UTF-8 document needs setDocumentPathEncoding with its encoding
// named.
void GXScrollingTextControl::setDocumentPath(const std::string& path) {
    setDocumentPathEncoding(path, kGXTextEncodingUnicode);
}

void GXScrollingTextControl::setDocumentPathEncoding(const std::string& path, int64_t encoding) {
    // The size is checked before the file is read: a document far larger than any text a
    // person reads on a television is refused, not loaded.
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(path, error);
    std::optional<std::string> text;
    if (!error && size <= kMaximumDocumentBytes) {
        std::optional<pf::Bytes> bytes = pf::readFile(path);
        // The size is checked again on the bytes actually read, since the file can change after
        // file_size.
        if (bytes && bytes->size() <= kMaximumDocumentBytes)
            text = GXDecodeDocumentText(bytes->data(), bytes->size(), encoding);
    }
    // A file that can't be sized, read or decoded clears the text, so the previous document
    // doesn't stay on screen.
    if (!text) return setAttributedString(nullptr);
    setAttributedString(pf::AttributedString::withString(*text, _paragraphTextAttributes()));
}

// A button's place in _buttons is the index the dialog reports, so the order of calls matters.
// Once there are three, further calls are ignored. A handler set earlier is given to the new
// button here, while one set later reaches it through setSelectionHandler, so either order works.
void GXScrollingTextControl::addButtonWithTitleIsDefaultFocus(const std::string& title, bool isDefaultFocus) {
    if (_buttons.size() >= kMaximumButtons) return;
    auto button = GXButtonControl::dialogButtonWithTitle(&title);
    if (_handler) button->setSelectionHandler(_handler);
    _buttonGrid->addSubview(button);
    _buttons.push_back(button);
    if (isDefaultFocus) _buttonGrid->setDefaultFocus(button.get());
    setNeedsLayout();
}

void GXScrollingTextControl::setSelectionHandler(pf::IRef<GXSelectionHandler> handler) {
    for (auto& button : _buttons) button->setSelectionHandler(handler);
    _handler = std::move(handler);
}

// Vertical presses are offered to the text box before the normal handling, so overflowing text
// scrolls even while a button has the focus. When the text fits and the box declines the press, it
// continues to the base class.
bool GXScrollingTextControl::gxEventAction(GXEvent& event) {
    int32_t action = event.remoteAction();
    if (action == kGXRemoteUpButton || action == kGXRemoteDownButton || action == kGXRemoteTouchUp ||
        action == kGXRemoteTouchDown) {
        // Holds the dialog alive in case handling the event drops its last other reference.
        pf::Ref<GXScrollingTextControl> protectedThis(this);
        if (_textBox->gxEventAction(event)) return true;
    }
    return GXControl::gxEventAction(event);
}

// The box's far edge stays at 0.8 of the height with or without buttons, clear of the header
// centred at 0.9; buttons only shorten the box from 0.71 to 0.60 of the height. At 1280 by 720
// with two buttons the box is 1088 by 432 at y = 576 - 432 = 144, and the grid is 640 by 44 at y =
// 144 - 44 - 43 = 57.
void GXScrollingTextControl::layoutSubcontrols() {
    const double w = bounds().size.width, h = bounds().size.height;
    const size_t n = _buttons.size();
    const double m = n >= 1 ? 0.60 : 0.71;
    const double tbH = std::ceil(h * m), tbW = std::ceil(w * 0.85);
    pf::Rect box{std::ceil((w - tbW) * 0.5), std::ceil(h * 0.8 - tbH), tbW, tbH};
    _textBox->setFrame(box);
    if (!_titleText.empty()) {
        const double hh = std::ceil(h * 0.1), hw = std::ceil(w * 0.9);
        _header->setFrame({std::ceil((w - hw) * 0.5), std::ceil(h * 0.9 - hh * 0.5), hw, hh});
    } else {
        _header->setFrame({});
    }
    if (n >= 1) {
        // Each button adds a quarter of the width to the grid, so three buttons take 0.75 of it.
        const double g = std::floor(h * 0.06), bw = std::ceil(w * double(n) * 0.25), bh = std::ceil(h * 0.06);
        _buttonGrid->setFrame({std::ceil((w - bw) * 0.5), box.origin.y - bh - g, bw, bh});
    }
}

std::string GXScrollingTextControl::accessibilityLabel() const { return _header->accessibilityLabel(); }

std::string GXScrollingTextControl::accessibilityScreenContent() const { return _textBox->accessibilityLabel(); }

void GXScrollingTextControl::setAllowAutoDismissWithResult(bool allow, int64_t result) {
    _allowAutoDismiss = allow;
    _autoDismissIdx = int32_t(result);
}

// Returns false and changes nothing unless automatic dismissal was allowed. The result is stored
// before the dismissal, because the posting call reads it once the modal dialog ends.
bool GXScrollingTextControl::autoDismiss() {
    if (!_allowAutoDismiss) return false;
    pf::Ref<GXScrollingTextControl> protectedThis(this);
    _canceled = true;
    _selectedIndexValue = _autoDismissIdx;
    GXDialog::dismissDialogWithIdentifier(_dialogIdentifierValue);
    return true;
}

// The index is the button's position in _buttons. A control that isn't a button casts to null and,
// like an unknown button, yields GXNotFound narrowed to 32 bits.
void GXScrollingTextControl::_setSelectedIndexWithControl(GXControl& button) {
    auto it = std::find(_buttons.begin(), _buttons.end(), pf::Ref<GXButtonControl>(dynamic_cast<GXButtonControl*>(&button)));
    _selectedIndexValue = it == _buttons.end() ? int32_t(GXNotFound) : int32_t(it - _buttons.begin());
}

// Class operations.

pf::Ref<GXScrollingTextControl> GXScrollingTextControl::controlWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocus(
    const std::optional<std::string>& title, const std::optional<std::string>& text,
    const std::optional<std::string>& firstButton, const std::optional<std::string>& secondButton,
    const std::optional<std::string>& thirdButton, int32_t defaultFocus) {
    auto control = pf::make<GXScrollingTextControl>();
    if (title) control->setTitle(*title);
    if (text) control->setText(text);
    const std::optional<std::string>* buttons[] = {&firstButton, &secondButton, &thirdButton};
    // Absent titles are skipped; defaultFocus is compared with the parameter's position, 0 to 2.
    for (int32_t i = 0; i < 3; ++i)
        if (*buttons[i]) control->addButtonWithTitleIsDefaultFocus(**buttons[i], defaultFocus == i);
    return control;
}

pf::Ref<GXScrollingTextControl>
GXScrollingTextControl::controlWithTitleDocumentPathFirstButtonSecondButtonThirdButtonDefaultFocus(
    const std::optional<std::string>& title, const std::string& documentPath,
    const std::optional<std::string>& firstButton, const std::optional<std::string>& secondButton,
    const std::optional<std::string>& thirdButton, int32_t defaultFocus) {
    auto control = controlWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocus(
        title, std::nullopt, firstButton, secondButton, thirdButton, defaultFocus);
    // Loaded last, replacing the absent text passed above; a document that fails to load still
    // leaves a control with its title and buttons.
    control->setDocumentPath(documentPath);
    return control;
}

// The short form has a single OK button with the focus and a fresh identifier; OK gives 0 and an
// automatic dismissal -1.
int32_t GXScrollingTextControl::postControlAsDialogWithTitleText(const std::optional<std::string>& title,
                                                                 const std::optional<std::string>& text) {
    return postControlAsDialogWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocusAllowAutodismissModalIdentifier(
        title, text, GXLocalizedString("OK"), std::nullopt, std::nullopt, 0, true, std::nullopt);
}

int32_t GXScrollingTextControl::
    postControlAsDialogWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocusAllowAutodismissModalIdentifier(
        const std::optional<std::string>& title, const std::optional<std::string>& text,
        const std::optional<std::string>& firstButton, const std::optional<std::string>& secondButton,
        const std::optional<std::string>& thirdButton, int32_t defaultFocus, bool allowAutoDismiss,
        const std::optional<std::string>& modalIdentifier) {
    // Without a first button there is nothing to close the dialog with: it is not shown.
    if (!firstButton) return -1;
    auto control = controlWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocus(
        title, text, firstButton, secondButton, thirdButton, defaultFocus);
    // The control holds the handler strongly, and the handler refers back only weakly, so the two
    // don't keep each other alive.
    auto handler = pf::make<GXScrollingTextControlSelectionHandler>();
    control->setSelectionHandler(pf::IRef<GXSelectionHandler>(handler));
    handler->setControl(control.get());
    std::string identifier = modalIdentifier ? *modalIdentifier : GXFreshDialogIdentifier();
    // Has to be set before posting, since both the handler and autoDismiss close the dialog by
    // this identifier.
    control->_setDialogIdentifier(identifier);
    control->setAllowAutoDismissWithResult(allowAutoDismiss, -1);
    GXDialog::postModalDialogWithControlIdentifierStyleOpaque(control, identifier, kGXDialogStyleFadeThroughBlack,
                                                              true);
    return control->_selectedIndex();
}

bool GXScrollingTextControlSelectionHandler::handleSelectionForControl(GXControl& button) {
    // The strong reference keeps the control valid through the dismissal; if the control is
    // already gone, the selection is reported as not handled.
    pf::Ref<GXScrollingTextControl> control = _control.strongRef();
    if (!control) return false;
    control->_setSelectedIndexWithControl(button);
    GXDialog::dismissDialogWithIdentifier(control->_dialogIdentifier());
    return true;
}
