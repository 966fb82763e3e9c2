#include "settings/parental/GXPasscodeSelectionLayer.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXImage.h"
#include "settings/parental/GXPasscodeSelectionWidget.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <cmath>

namespace {

constexpr const char* kBullet = "\xE2\x80\xA2";

pf::Ref<KRXImage> picture(const char* name) {
    return KRXResourceImageProxy::imageProxyWithImageNameImageType(name, "png")->imageForImageSize(0);
}

pf::Size pixelSizeOf(const KRXImage* image) { return image ? image->pixelBounds().size : pf::Size{0, 0}; }

pf::Ref<GXTextControl> pinText(const std::string& text) {
    auto control = GXTextControl::textControl();
    control->setTextWithAttributes(text, GXThemeInfo::sharedTheme()->pairingPINTextAttributes());
    return control;
}

pf::Rect roundedRect(const pf::Rect& r) {
    return {std::round(r.origin.x), std::round(r.origin.y), std::round(r.size.width), std::round(r.size.height)};
}

}  // namespace

GXPasscodeSelectionLayer::GXPasscodeSelectionLayer(uint32_t numDigits, bool userEditable, bool hideDigits)
    : _numDigits(numDigits), _isUserEditable(userEditable), _hideDigits(hideDigits) {
    _boxImage = picture("passCodeBox");
    for (uint32_t i = 0; i < _numDigits; ++i) {
        auto box = GXImageControl::imageControl();
        box->setImage(_boxImage);
        _backgroundLayers.push_back(box);
        addSubview(box);
    }
    if (_isUserEditable) {
        _selectionWidget = pf::make<GXPasscodeSelectionWidget>();
        addSubview(_selectionWidget);
        _arrowsImage = picture("PasscodeHighlight_Arrows");
        _arrowsLayer = GXImageControl::imageControl();
        _arrowsLayer->setImage(_arrowsImage);
        addSubview(_arrowsLayer);
        _doneLayer = GXTextControl::textControl();
        _doneLayer->setTextWithAttributes(GXLocalizedString("TextInputDoneLabel"),
                                          GXTextAttributesForFontStyle(28, 0, nullptr, 2, 3));
        addSubview(_doneLayer);
    }
    for (uint32_t i = 0; i < _numDigits; ++i) {
        _digitLayers.push_back(pinText("0"));
        addSubview(_digitLayers.back());
    }
    if (_hideDigits) {
        for (uint32_t i = 0; i < _numDigits; ++i) {
            _bulletLayers.push_back(pinText(kBullet));
            _bulletLayers.back()->setHidden(true);
            addSubview(_bulletLayers.back());
        }
    }
}

GXPasscodeSelectionLayer::~GXPasscodeSelectionLayer() = default;

// Layout.

pf::Rect GXPasscodeSelectionLayer::preferredFrameForScreenSize(pf::Size) {
    std::lock_guard guard(_lock);
    if (_numDigits == 0) return {};
    float h = float(pixelSizeOf(_boxImage.get()).height);
    return {0, 0, _layoutUIWithHeight(h), h};
}

float GXPasscodeSelectionLayer::widthOfDigitsForScreenSize(pf::Size screenSize) {
    std::lock_guard guard(_lock);
    if (_numDigits == 0) return 0;
    // What stays of the preferred width once the Done label is taken away: the boxes and the gap before Done,
    // so that a screen centring this width puts the digits in the middle.
    double width = preferredFrameForScreenSize(screenSize).size.width;
    return float(width - (_doneLayer ? _doneLayer->frame().size.width : 0));
}

void GXPasscodeSelectionLayer::setLayerFrame(const pf::Rect& frame) {
    std::lock_guard guard(_lock);
    float width = _layoutUIWithHeight(float(frame.size.height));
    setFrame({frame.origin.x, frame.origin.y, width, frame.size.height});
}

float GXPasscodeSelectionLayer::_layoutUIWithHeight(float h) {
    if (_numDigits == 0) return 0;
    pf::Size box = pixelSizeOf(_boxImage.get());
    if (box.height <= 0) return 0;
    const double c = h * box.width / box.height;
    for (uint32_t i = 0; i < _numDigits; ++i) _backgroundLayers[i]->setFrame({i * c, 0, c, h});
    double x = _numDigits * c;
    if (_isUserEditable) {
        // The highlight stays where the selection is when the layout runs again.
        _selectionWidget->setFrame(roundedRect(widgetFrame(_selection)));
        if (_selection < int32_t(_numDigits)) _arrowsLayer->setFrame(arrowsFrame(_selection));
        pf::Size done = _doneLayer->renderedSizeWithMaxSize({3 * c, h});
        _doneLayer->setFrame({x + 0.15 * done.width, (h - done.height) * 0.5, done.width, done.height});
        x += 1.15 * done.width;
        if (_selection == int32_t(_numDigits)) _selectionWidget->setFrame(roundedRect(widgetFrame(_selection)));
    }
    for (uint32_t i = 0; i < _numDigits; ++i) {
        pf::Rect cell = cellFrame(int32_t(i));
        double th = _digitLayers[i]->renderedSize().height;
        pf::Rect digit{std::round(cell.origin.x), std::round((h - th) * 0.5), cell.size.width, th};
        _digitLayers[i]->setFrame(digit);
        if (_hideDigits) _bulletLayers[i]->setFrame(digit);
    }
    return float(x);
}

pf::Rect GXPasscodeSelectionLayer::cellFrame(int32_t index) const {
    if (index >= 0 && index < int32_t(_numDigits)) return _backgroundLayers[size_t(index)]->frame();
    if (!_doneLayer) return {};
    pf::Rect r = _doneLayer->frame();
    double w = r.size.width, h = r.size.height;
    return {r.origin.x - 0.2 * w, r.origin.y - 0.6 * h, 1.4 * w, 2.2 * h};
}

pf::Rect GXPasscodeSelectionLayer::widgetFrame(int32_t index) const {
    if (index < 0 || index > int32_t(_numDigits)) return {};
    pf::Rect cell = cellFrame(index);
    double w = 1.04 * cell.size.width, h = 1.04 * cell.size.height;
    return {cell.origin.x - 0.02 * w, cell.origin.y - 0.02 * h, w, h};
}

pf::Rect GXPasscodeSelectionLayer::arrowsFrame(int32_t index) const {
    pf::Size arrows = pixelSizeOf(_arrowsImage.get());
    if (index < 0 || index >= int32_t(_numDigits) || arrows.height <= 0) return {};
    pf::Rect cell = cellFrame(index);
    double h = 1.2 * cell.size.height;
    double w = h * arrows.width / arrows.height;
    return {cell.origin.x + (cell.size.width - w) * 0.5, cell.origin.y - (h - cell.size.height) * 0.5, w, h};
}

// Selection.

int32_t GXPasscodeSelectionLayer::selection() const {
    std::lock_guard guard(_lock);
    return _selection;
}

bool GXPasscodeSelectionLayer::doneButtonSelected() const {
    std::lock_guard guard(_lock);
    return _isUserEditable && _selection == int32_t(_numDigits);
}

void GXPasscodeSelectionLayer::selectPosition(int32_t index) {
    // A hidden digit is readable only while it is selected.
    if (_hideDigits && _selection < int32_t(_numDigits) && digitIsShowing(uint32_t(_selection)))
        setDigitShowing(uint32_t(_selection), false);
    if (_selectionWidget) _selectionWidget->setFrame(roundedRect(widgetFrame(index)));
    if (_arrowsLayer) {
        bool onDigit = index < int32_t(_numDigits);
        if (onDigit) _arrowsLayer->setFrame(arrowsFrame(index));
        _arrowsLayer->setHidden(!onDigit);
    }
    _selection = index;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXControlFocusChangedNotification, superview());
}

bool GXPasscodeSelectionLayer::moveSelectionRight() {
    std::lock_guard guard(_lock);
    if (!_isUserEditable || _selection >= int32_t(_numDigits)) return false;
    selectPosition(_selection + 1);
    return true;
}

bool GXPasscodeSelectionLayer::moveSelectionLeft() {
    std::lock_guard guard(_lock);
    if (!_isUserEditable || _selection <= 0) return false;
    selectPosition(_selection - 1);
    return true;
}

bool GXPasscodeSelectionLayer::setSelection(int32_t index) {
    std::lock_guard guard(_lock);
    if (!_isUserEditable || index < 0 || index > int32_t(_numDigits)) return false;
    selectPosition(index);
    return true;
}

bool GXPasscodeSelectionLayer::turnSelection(int32_t step) {
    std::lock_guard guard(_lock);
    if (!_isUserEditable || _selection >= int32_t(_numDigits)) return false;
    const uint32_t i = uint32_t(_selection);
    // A digit behind its bullet is first only revealed.
    if (digitIsShowing(i)) {
        int32_t value = std::atoi(_digitLayers[i]->text().c_str());
        value = ((value + step) % 10 + 10) % 10;
        _digitLayers[i]->setText(std::to_string(value));
    }
    setDigitShowing(i, true);
    textChanged();
    return true;
}

bool GXPasscodeSelectionLayer::incrementSelection() { return turnSelection(1); }
bool GXPasscodeSelectionLayer::decrementSelection() { return turnSelection(-1); }

bool GXPasscodeSelectionLayer::setValueAtSelection(int32_t value) {
    std::lock_guard guard(_lock);
    if (!_isUserEditable || _selection >= int32_t(_numDigits) || value < 0 || value > 9) return false;
    _digitLayers[size_t(_selection)]->setText(std::to_string(value));
    setDigitShowing(uint32_t(_selection), true);
    textChanged();
    return true;
}

// Values.

std::string GXPasscodeSelectionLayer::passcode() const {
    std::lock_guard guard(_lock);
    std::string code;
    for (const auto& digit : _digitLayers) code += digit->text();
    return code;
}

void GXPasscodeSelectionLayer::setPasscode(const std::string& passcode) {
    std::lock_guard guard(_lock);
    for (uint32_t i = 0; i < _numDigits; ++i)
        _digitLayers[i]->setText(i < passcode.size() ? std::string(1, passcode[i]) : std::string("0"));
    textChanged();
}

void GXPasscodeSelectionLayer::reset() { setPasscode(std::string(_numDigits, '0')); }

bool GXPasscodeSelectionLayer::digitIsShowing(uint32_t index) const {
    std::lock_guard guard(_lock);
    if (!_hideDigits || index >= _bulletLayers.size()) return true;
    return _bulletLayers[index]->isHidden();
}

void GXPasscodeSelectionLayer::setDigitShowing(uint32_t index, bool showing) {
    if (!_hideDigits || index >= _numDigits) return;
    _digitLayers[index]->setHidden(!showing);
    _bulletLayers[index]->setHidden(showing);
}

void GXPasscodeSelectionLayer::hideDigits(uint32_t count) {
    std::lock_guard guard(_lock);
    if (!_hideDigits) return;
    for (uint32_t i = 0; i < std::min(count, _numDigits); ++i) setDigitShowing(i, false);
}

void GXPasscodeSelectionLayer::showDigits() {
    std::lock_guard guard(_lock);
    for (uint32_t i = 0; i < _numDigits; ++i) setDigitShowing(i, true);
}

void GXPasscodeSelectionLayer::textChanged() {
    if (GXSayline* sayline = GXSayline::shared()) sayline->textChanged(superview());
}

// Accessibility.

std::string GXPasscodeSelectionLayer::accessibilityLabel() const {
    std::lock_guard guard(_lock);
    if (_selection < int32_t(_numDigits)) {
        if (!digitIsShowing(uint32_t(_selection)))
            return GXLocalizedStringManager::accessibilityLocalizedStringForKey("actualBullet_DNT");
        return _digitLayers[size_t(_selection)]->accessibilityLabel();
    }
    return _doneLayer ? _doneLayer->accessibilityLabel() : std::string();
}

std::vector<std::string> GXPasscodeSelectionLayer::accessibilityTraitsList() const {
    std::lock_guard guard(_lock);
    if (_selection < int32_t(_numDigits)) return {"Adjustable"};
    return {"Button"};
}
