/*
 * Shows an IPv4 address as digit texts that the user steps through and changes one at a time, and
 * turns those texts back into an address string. The texts are the value itself: reading parses
 * them and changing rewrites them. Moves go through _setSelection, which shifts the highlight and
 * then posts the focus change; changes go through _changeSelection, which keeps the octet in range
 * and writes with _setDigitValue. Frames come from _layoutUIWithHeight, which derives the whole
 * width from a height. The lock has to be recursive because locked methods call other locked ones.
 */
#include "settings/network/KRXIPv4AddressSelectionControl.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr float kDigitPointSize = 33.0f;
constexpr int kCentered = 2;
constexpr int kTruncateTail = 3;

pf::Value digitAttributes(bool highlighted) {
    return GXTextAttributesForFontStyle(kDigitPointSize, 0, highlighted ? nullptr : GXColorGray50(), kCentered,
                                        kTruncateTail);
}

pf::Ref<KRXImage> bundleImage(const char* name) {
    auto bundle = primaryResourceBundle();
    if (!bundle) return nullptr;
    std::string path = pathForImageOfType(*bundle, name, "png");
    return path.empty() ? nullptr : KRXImage::imageWithPath(path);
}

pf::Size fitted(const GXTextControl& text) { return text.sizeThatFits({1e6, 1e6}); }

// A size larger than the cell gives a negative offset and so overhangs equally on both sides: a
// width of 62 in a cell 40 wide at x 100 starts at 100 + (40 - 62) / 2 = 89 and ends at 151. The
// arrows and the highlight count on this.
pf::Rect centredIn(const pf::Rect& cell, pf::Size size) {
    return {cell.origin.x + (cell.size.width - size.width) / 2, cell.origin.y + (cell.size.height - size.height) / 2,
            size.width, size.height};
}

// Reading stops at the first character that is no digit, so "12a" gives 12. Text that is empty,
// starts with a letter or holds a number too large for an int leaves the 0 set here, as from_chars
// writes nothing when it fails.
int readInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    std::from_chars(text.data(), end, value);
    return value;
}

}  // namespace

KRXIPv4AddressSelectionWidget::KRXIPv4AddressSelectionWidget() {
    setLeftImageCenterImageRightImage(bundleImage("IPv4Highlight_Left"), bundleImage("IPv4Highlight_Center"),
                                      bundleImage("IPv4Highlight_Right"));
}

KRXIPv4AddressSelectionWidget::~KRXIPv4AddressSelectionWidget() = default;

KRXIPv4AddressSelectionControl::KRXIPv4AddressSelectionControl() {
    auto octet = bundleImage("IPv4OctetBackground");
    // The layout takes its proportions from this picture. Without it the size stays zero, and
    // _layoutUIWithHeight then places nothing and returns a width of 0.
    if (octet) _octetImageSize = octet->pixelBounds().size;
    // Bottom to top: octets, highlight, dots, arrows, digits, Done.
    for (auto& layer : _octetBackgroundLayers) {
        layer = GXImageControl::imageControl();
        layer->setImage(octet);
        addSubview(layer);
    }
    _selectionWidget = pf::make<KRXIPv4AddressSelectionWidget>();
    addSubview(_selectionWidget);
    for (auto& dot : _dotLayers) {
        dot = GXTextControl::textControl();
        dot->setTextWithAttributes(".", digitAttributes(true));
        addSubview(dot);
    }
    _arrowsLayer = GXImageControl::imageControl();
    _arrowsLayer->setImage(bundleImage("UpDownSelectorArrows"));
    addSubview(_arrowsLayer);
    for (auto& digit : _digitLayers) {
        digit = GXTextControl::textControl();
        digit->setTextWithAttributes("0", digitAttributes(false));
        addSubview(digit);
    }
    _doneLayer = GXTextControl::textControl();
    _doneLayer->setTextWithAttributes(GXLocalizedString("TextInputDoneLabel"),
                                      GXThemeInfo::sharedTheme()->metadataTitleAttributes());
    addSubview(_doneLayer);
    _setDigitHighlighted(true, 0);
}

KRXIPv4AddressSelectionControl::~KRXIPv4AddressSelectionControl() = default;

void KRXIPv4AddressSelectionControl::controlWasActivated() {
    GXControl::controlWasActivated();
    std::lock_guard guard(_lock);
    // The index goes back at once; the highlight follows at the next layout, which is asked for
    // here since a screen pushed again is not laid out anew.
    _selection = 0;
    // Done may have hidden the arrows, and a layout sets only their frame, so they have to be
    // shown again here.
    _arrowsLayer->setHidden(false);
    setNeedsLayout();
}

// Measuring is a real layout: the width is known only once the Done text has been placed, so the
// subcontrols move to fit the octet picture's own height. The screen size plays no part.
pf::Rect KRXIPv4AddressSelectionControl::preferredFrameForScreenSize(pf::Size) {
    std::lock_guard guard(_lock);
    const float height = float(_octetImageSize.height);
    return {0, 0, _layoutUIWithHeight(height), height};
}

void KRXIPv4AddressSelectionControl::setFrame(const pf::Rect& frame) {
    std::lock_guard guard(_lock);
    pf::Rect sized = frame;
    sized.size.width = _layoutUIWithHeight(float(frame.size.height));
    GXControl::setFrame(sized);
}

void KRXIPv4AddressSelectionControl::layoutSubcontrols() {
    GXControl::layoutSubcontrols();
    std::lock_guard guard(_lock);
    _layoutUIWithHeight(float(bounds().size.height));
}

bool KRXIPv4AddressSelectionControl::moveSelectionRight() {
    std::lock_guard guard(_lock);
    _setSelection(_selection == kDoneSelection ? 0 : _selection + 1);
    return true;
}

bool KRXIPv4AddressSelectionControl::moveSelectionLeft() {
    std::lock_guard guard(_lock);
    _setSelection(_selection == 0 ? kDoneSelection : _selection - 1);
    return true;
}

bool KRXIPv4AddressSelectionControl::incrementSelection() { return _changeSelection(Change::kUp, 0); }
bool KRXIPv4AddressSelectionControl::decrementSelection() { return _changeSelection(Change::kDown, 0); }
bool KRXIPv4AddressSelectionControl::setValueAtSelection(int digit) { return _changeSelection(Change::kTyped, digit); }

int KRXIPv4AddressSelectionControl::digitValue(int index) const {
    std::lock_guard guard(_lock);
    if (index < 0 || index >= kDigitCount) return 0;
    return readInt(_digitLayers[size_t(index)]->text());
}

bool KRXIPv4AddressSelectionControl::_changeSelection(Change change, int typed) {
    std::lock_guard guard(_lock);
    if (_selection >= kDigitCount) return false;
    // Finds the octet around the selection: selection 7 gives first 6 and place 1, the tens of the
    // third octet. Its digits are read before anything is written, so the tests below see the
    // octet as it was.
    const int first = _selection / 3 * 3;
    const int place = _selection % 3;
    const int hundreds = digitValue(first), tens = digitValue(first + 1), units = digitValue(first + 2);
    const int value = digitValue(_selection);
    int maximum = 9;
    if (place == 0) maximum = 2;
    else if (place == 1 && hundreds == 2) maximum = 5;
    else if (place == 2 && hundreds == 2 && tens == 5) maximum = 5;

    int next = 0;
    switch (change) {
        // Both directions wrap inside the allowed range: after 2 and 5, units 5 go up to 0 and
        // units 0 go down to 5. A digit already above its maximum, as setIPAddress can leave it,
        // goes up to 0 as well.
        case Change::kUp: next = value < maximum ? value + 1 : 0; break;
        case Change::kDown: next = value - 1 < 0 ? maximum : value - 1; break;
        case Change::kTyped:
            if (typed > maximum) {
                _setDigitValue(0, _selection);
                return false;
            }
            next = typed;
            break;
    }
    // The later digits are clamped by the values read before the change: 199 with its hundreds
    // raised becomes 255, as the old tens of 9 make both tests hold. 160 becomes 250, and 149
    // becomes 249 with its other digits untouched.
    if (place == 0 && next == 2) {
        if (tens > 5) _setDigitValue(5, first + 1);
        if (tens >= 5 && units >= 6) _setDigitValue(5, first + 2);
    } else if (place == 1 && next == 5 && hundreds == 2 && units >= 6) {
        // Here only the units can be too large: raising the tens of 249 gives 255, not 259.
        _setDigitValue(5, first + 2);
    }
    _setDigitValue(next, _selection);
    return true;
}

std::string KRXIPv4AddressSelectionControl::ipAddress() {
    std::lock_guard guard(_lock);
    std::string address;
    for (int octet = 0; octet < 4; ++octet) {
        if (octet) address += ".";
        // Empty until the octet's first digit that counts, which is how a leading zero is told
        // from an inner one: 0, 1, 0 gives "10" and 1, 0, 5 gives "105".
        std::string kept;
        for (int place = 0; place < 3; ++place) {
            std::string digit = _digitLayers[size_t(octet * 3 + place)]->text();
            // Leading zeros vanish; a zero octet still reads "0".
            if (digit == "0" && kept.empty() && place != 2) continue;
            kept += digit;
        }
        address += kept;
    }
    return address;
}

void KRXIPv4AddressSelectionControl::setIPAddress(const std::string& address) {
    std::lock_guard guard(_lock);
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t dot = address.find('.'); dot != std::string::npos; dot = address.find('.', start)) {
        parts.push_back(address.substr(start, dot - start));
        start = dot + 1;
    }
    // What follows the last dot, or the whole text when there is none. An empty address still
    // gives one part, which reads as 0.
    parts.push_back(address.substr(start));
    while (parts.size() < 4) parts.push_back("0");
    for (int index = 0; index < kDigitCount; ++index) {
        const int number = readInt(parts[size_t(index / 3)]);
        const int digit = index % 3 == 0 ? number / 100 : index % 3 == 1 ? (number % 100) / 10 : number % 10;
        _setDigitValue(digit, index);
    }
}

bool KRXIPv4AddressSelectionControl::doneButtonSelected() {
    std::lock_guard guard(_lock);
    return _selection == kDoneSelection;
}

// _selection has to hold the old position until the highlight is off it. The notification goes
// last, so that an observer asking for the selection gets the new one.
void KRXIPv4AddressSelectionControl::_setSelection(int selection) {
    _setDigitHighlighted(false, _selection);
    _selectionWidget->setFrame(_selectionWidgetFrameForSelection(selection));
    if (selection >= kDigitCount) {
        _arrowsLayer->setHidden(true);
    } else {
        _arrowsLayer->setFrame(_arrowsFrameForSelection(selection));
        _arrowsLayer->setHidden(false);
    }
    _setDigitHighlighted(true, selection);
    _selection = selection;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXControlFocusChangedNotification, _parent);
}

void KRXIPv4AddressSelectionControl::_setDigitValue(int value, int index) {
    if (index < 0 || index >= kDigitCount) return;
    GXTextControl& digit = *_digitLayers[size_t(index)];
    // Text and attributes are set together, so the recorded highlight is passed again; without it
    // a digit changed while selected would turn gray.
    digit.setTextWithAttributes(std::to_string(value), digitAttributes(_highlighted[size_t(index)]));
    if (auto* sayline = GXSayline::shared()) sayline->textChanged(_parent);
}

// Done's index falls out at the range check, which lets _setSelection pass any position without
// asking which kind it is.
void KRXIPv4AddressSelectionControl::_setDigitHighlighted(bool highlighted, int index) {
    if (index < 0 || index >= kDigitCount) return;
    _highlighted[size_t(index)] = highlighted;
    GXTextControl& digit = *_digitLayers[size_t(index)];
    digit.setTextWithAttributes(digit.text(), digitAttributes(highlighted));
}

// Places everything from left to right and returns the right edge of Done. Octets of width c stand
// 3 * d apart, with a dot of width d in the middle third of the gap. With c = 90 and d = 4 the
// octets start at 0, 102, 204 and 306, the dots at 94, 196 and 298, and Done, half a cell after
// the last octet, at 306 + 90 + 15 = 411. The octet frames come first because the cells are
// computed from them.
float KRXIPv4AddressSelectionControl::_layoutUIWithHeight(float height) {
    if (_octetImageSize.height <= 0) return 0;
    const double c = height * _octetImageSize.width / _octetImageSize.height;
    const pf::Size dot = fitted(*_dotLayers[0]);
    const double d = dot.width;
    for (int octet = 0; octet < 4; ++octet) {
        _octetFrames[size_t(octet)] = {octet * (c + 3 * d), 0, c, height};
        _octetBackgroundLayers[size_t(octet)]->setFrame(_octetFrames[size_t(octet)]);
    }
    for (int index = 0; index < 3; ++index)
        _dotLayers[size_t(index)]->setFrame({(index + 1) * c + (3 * index + 1) * d, 0, d, dot.height});
    // The Done text first: its frame is the Done button's cell.
    const pf::Size done = fitted(*_doneLayer);
    const pf::Rect lastOctet = _octetFrames[3];
    const double doneX = lastOctet.origin.x + lastOctet.size.width + _singleCellWidth() / 2;
    _doneLayer->setFrame({doneX, (height - done.height) / 2, done.width, done.height});
    for (int index = 0; index < kDigitCount; ++index)
        _digitLayers[size_t(index)]->setFrame(_digitFrameForSelection(index));
    // A layout shows the first digit selected, as the selection starts and as activation resets
    // it; no other digit keeps the highlight.
    _arrowsLayer->setFrame(_arrowsFrameForSelection(0));
    _selectionWidget->setFrame(_selectionWidgetFrameForSelection(0));
    for (int index = 1; index < kDigitCount; ++index)
        if (_highlighted[size_t(index)]) _setDigitHighlighted(false, index);
    _setDigitHighlighted(true, 0);
    return float(doneX + done.width);
}

float KRXIPv4AddressSelectionControl::_singleCellWidth() const { return float(_octetFrames[0].size.width / 3); }

// Cells are the thirds of an octet: selection 7 is octet 2, third 1, so with that octet at 204 and
// cells 30 wide it begins at 234. Done's cell takes its text's width but the octets' height, so
// the highlight is as tall there as over a digit.
pf::Rect KRXIPv4AddressSelectionControl::_cellFrameForSelection(int selection) const {
    const double octetHeight = _octetFrames[0].size.height;
    if (selection >= kDigitCount) {
        pf::Rect done = _doneLayer->frame();
        return {done.origin.x, 0, done.size.width, octetHeight};
    }
    pf::Rect octet = _octetFrames[size_t(selection / 3)];
    const double cell = _singleCellWidth();
    return {octet.origin.x + (selection % 3) * cell, octet.origin.y, cell, octetHeight};
}

pf::Rect KRXIPv4AddressSelectionControl::_digitFrameForSelection(int selection) const {
    return centredIn(_cellFrameForSelection(selection), fitted(*_digitLayers[size_t(selection)]));
}

pf::Rect KRXIPv4AddressSelectionControl::_arrowsFrameForSelection(int selection) const {
    KRXImage* arrows = _arrowsLayer->image();
    if (selection >= kDigitCount || !arrows || arrows->pixelBounds().size.height <= 0) return {};
    const pf::Rect cell = _cellFrameForSelection(selection);
    const double height = 2 * cell.size.height;
    return centredIn(cell, {height * arrows->aspectRatio(), height});
}

// The highlight is larger than what it marks: a cell of 30 by 50 gets 46.5 by 72.5, sticking out
// 8.25 at each side and 11.25 above and below. Done is measured by its text plus a scaled margin.
pf::Rect KRXIPv4AddressSelectionControl::_selectionWidgetFrameForSelection(int selection) const {
    const pf::Rect cell = _cellFrameForSelection(selection);
    const double width = selection >= kDigitCount ? _doneLayer->frame().size.width + 2 * GXScaleWidthToScreen(16)
                                                  : 1.55 * cell.size.width;
    return centredIn(cell, {width, 1.45 * cell.size.height});
}

std::string KRXIPv4AddressSelectionControl::accessibilityLabel() const {
    std::lock_guard guard(_lock);
    if (_selection >= kDigitCount) return _doneLayer->accessibilityLabel();
    return _digitLayers[size_t(_selection)]->accessibilityLabel();
}

std::vector<std::string> KRXIPv4AddressSelectionControl::accessibilityTraitsList() const {
    std::lock_guard guard(_lock);
    if (_selection >= kDigitCount) return {"Button"};
    return {"Adjustable"};
}
