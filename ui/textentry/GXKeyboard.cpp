/*
 * Builds a keyboard's keys from a property list and lays them out as a grid and a row of action
 * keys. keyboardControl() drives this on first use: buildKeysIfNeeded filters the file, turns its
 * chunks into glyphs and wraps each glyph in a key, after which the controls are assembled and
 * kept. A selection in the grid or the row ends in chooseKey, which turns the key into an action
 * dictionary for the text-entry control. The grid gets its items by calling back into the data
 * source methods at the end.
 */
#include "ui/textentry/GXKeyboard.h"

#include "platform/base/Error.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXScreen.h"
#include "ui/core/window/GXWindow.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/textentry/GXKeyboardActionControl.h"
#include "ui/textentry/GXKeyboardControl.h"
#include "ui/textentry/GXKeyboardLayoutData.h"
#include "ui/textentry/GXPopupKeyboardWithDeleteButton.h"
#include "ui/textentry/GXTextEntryControl.h"

#include <algorithm>
#include <cmath>

namespace {

// The blank cell of a kana grid: shown, never focused.
constexpr const char* kIdeographicSpace = "\xE3\x80\x80";

// Answers a null value when the image is missing or cannot be loaded. The label gives a screen
// reader words for a key that shows only a picture.
pf::Value glyphImage(const std::string& imageName, const std::string& label) {
    const std::string path = pathForImageOfType(*primaryResourceBundle(), imageName, "png");
    if (path.empty()) return pf::Value();
    pf::Ref<KRXImage> image = KRXImage::imageWithPath(path);
    if (!image) return pf::Value();
    image->setAccessibilityLabel(label);
    return pf::Value(image);
}

pf::Value readKeyboardFile(const std::string& path, pf::Ref<pf::Error>* error) {
    return pf::propertyListWithContentsOfFile(path, error);
}

}  // namespace

GXKeyboard::GXKeyboard() = default;

// All three links are weak and keep nothing alive, so the objects may be gone when asked for and
// callers must check for null.
GXKeyboard::GXKeyboard(GXControl* baseKeyControl, GXKeyboard* baseKeyboard, GXTextEntryControl* textEntryControl)
    : _textEntryControl(textEntryControl), _baseKeyControl(baseKeyControl), _baseKeyboard(baseKeyboard) {}

GXKeyboard::~GXKeyboard() = default;

pf::Ref<GXTextEntryControl> GXKeyboard::textEntryControl() const { return _textEntryControl.strongRef(); }
void GXKeyboard::setTextEntryControl(GXTextEntryControl* control) { _textEntryControl = pf::Weak<GXTextEntryControl>(control); }
void GXKeyboard::setBaseKeyControl(GXControl* control) { _baseKeyControl = pf::Weak<GXControl>(control); }
void GXKeyboard::setBaseKeyboard(GXKeyboard* keyboard) { _baseKeyboard = pf::Weak<GXKeyboard>(keyboard); }

// Sets the flag when at least two languages are enabled, since with one there is nothing to switch
// to. It does not clear a flag that is already set.
void GXKeyboard::_updateLanguageSwitchButtonFromSettings() {
    if (!canShowLanguageSwitchButton()) return;
    KRXSettingsFacadeInterface* settings = KRXSettingsFacadeInterface::shared();
    if (!settings) return;
    const std::optional<pf::Value> keys = settings->keyboardLanguageKeys();
    if (!keys) return;
    size_t enabled = 0;
    for (const auto& key : keys->arrayValue())
        if (key.isString() && settings->keyboardLanguageEnabled(key.stringValue())) ++enabled;
    if (enabled > 1) _shouldShowLanguageSwitchButton = true;
}

// An empty path means there is no data file; buildKeys and allPopupkeyboardsCharacterSet both test
// for it before reading.
std::string GXKeyboard::pathForKeyboardDataFile(const std::string& name) {
    if (name.empty()) return {};
    return primaryResourceBundle()->pathForResourceOfType(name, "plist");
}

pf::Value GXKeyboard::attributesForTextFieldLabel() const {
    return GXThemeInfo::sharedTheme()->textEntryInputFieldAttributes();
}

std::vector<std::string> GXKeyboard::_optionCharactersForKeyboardInput() const {
    // What a hardware keyboard's dead keys type on their own.
    return {"\xC2\xB4", "\xCB\x86", "\xC2\xA8", "\xCB\x9C"};
}

pf::Ref<GXKeyboardControl> GXKeyboard::_makeKeyboardControl(pf::Ref<GXControl> main, pf::Ref<GXControl> actions) {
    return GXKeyboardControl::keyboardControlWithMainKeysContainerActionKeysContainer(std::move(main), std::move(actions));
}

// A keyboard opened from a base key filters the file by that key's name. Without one, the last
// argument is true only when the language switch button is possible but not wanted, so
// _shouldShowLanguageSwitchButton must be settled before the keys are built.
pf::Value GXKeyboard::_filterRawKeyboardData(const pf::Value& file) {
    if (pf::Ref<GXControl> base = baseKeyControl()) {
        const std::string name = base->name();
        return GXFilterKeyboardData(file, &name, false);
    }
    return GXFilterKeyboardData(file, nullptr, canShowLanguageSwitchButton() && !_shouldShowLanguageSwitchButton);
}

pf::Value GXKeyboard::_processGlyphDataChunk(const pf::Value& chunk) {
    return GXGlyphsForChunk(chunk, GXLocalizedString, glyphImage);
}

// Scales design lengths for a window 1280 wide to the real window: at 1920, f is 1.5 and a
// preferred width of 40 becomes 60.
pf::Size GXKeyboard::_preferredGlyphSize(GXControl& wrapped) const {
    const double f = GXWindow::interfaceFrame().size.width / 1280;
    double width = std::floor(_preferredGlyphWidth(wrapped) * f);
    const double height = std::floor(f * _preferredGlyphHeight(wrapped));
    // A string key is as wide as its own text plus 7 design units, 10 pixels at a window width of
    // 1920, and ignores the preferred width.
    if (wrapped.valueForKey(kGXGlyphTypeKey).stringValue() == kGXGlyphTypeString)
        width = wrapped.sizeThatFits({0, 0}).width + std::floor(7 * f);
    return {width, height};
}

// Gives a GXKeyboardActionControl for character, string and image glyphs and a bare GXControl for
// any other type, so the caller has to test which it got, as makeKey does.
pf::Ref<GXControl> GXKeyboard::_controlForData(const pf::Value& glyph) {
    const std::string type = glyph[kGXGlyphTypeKey].stringValue();
    pf::Ref<GXControl> wrapped;
    bool acceptsFocus = true;
    pf::Size size;
    if (type == kGXGlyphTypeCharacter || type == kGXGlyphTypeString) {
        const pf::Value& attributes = glyph[kGXGlyphAttributesKey];
        auto colour = attributes[kGXForegroundColorAttributeKey].objectValueAs<PFColor>();
        const pf::Value textAttributes = GXTextAttributesForFontStyle(
            float(attributes["GXFontPoints"].doubleValue()), 0, colour.get(),
            int(attributes["GXTextAlignmentKey"].intValue()), 3);
        const std::string text = glyph[kGXGlyphValueKey].stringValue();
        auto label = GXTextControl::textControl();
        label->setTextWithAttributes(text, textAttributes);
        // The tag and the text must be set before _preferredGlyphSize is called, which reads the
        // type back and may measure the text. The popup lookup reads the tag later too.
        label->setValueForKey(pf::Value(type), kGXGlyphTypeKey);
        acceptsFocus = text != kIdeographicSpace;
        wrapped = label;
        const double prefWidth = attributes["PrefGlyphWidth"].doubleValue();
        const double prefHeight = attributes["PrefGlyphHeight"].doubleValue();
        // The glyph's own size counts only when both lengths are above zero, and is then a length
        // of the 720 reference. The fallback is already scaled to the window, hence the screen
        // reference.
        size = prefWidth > 0 && prefHeight > 0 ? KRXNormFromSize({prefWidth, prefHeight}, kKRXReferenceResolution720)
                                               : KRXNormFromSize(_preferredGlyphSize(*label), kKRXReferenceResolutionScreen);
    } else if (type == kGXGlyphTypeImage) {
        auto image = GXImageControl::imageControl();
        image->setImageAsContents(glyph[kGXGlyphValueKey].objectValueAs<KRXImage>());
        image->setContentMode(4);
        image->setValueForKey(pf::Value(type), kGXGlyphTypeKey);
        wrapped = image;
        size = KRXNormFromSize(_preferredGlyphSize(*image), kKRXReferenceResolutionScreen);
    } else {
        return GXControl::control();
    }
    auto key = pf::make<GXKeyboardActionControl>();
    key->addSubview(wrapped);
    key->setName(glyph[kGXGlyphNameKey].stringValue());
    key->setAcceptsFocus(acceptsFocus);
    key->setCharacterControlSize(size);
    return key;
}

// An empty list counts as not built, so after a failed build each later call reads the file again.
void GXKeyboard::buildKeysIfNeeded() {
    if (_mainKeyControls.empty()) buildKeys();
}

// Every early return comes before the key lists are touched, so a failed build leaves the earlier
// keys in place.
void GXKeyboard::buildKeys() {
    const std::string fileName = _keyboardDataFileName();
    const std::string path = pathForKeyboardDataFile(fileName);
    if (path.empty()) return;
    pf::Ref<pf::Error> error;
    const pf::Value file = readKeyboardFile(path, &error);
    if (error) {
        _KRXLog(3, kKRXSystemLog, "GXKeyboard: TEXT ENTRY CONTROL: Unable to read %@ keyboard data file.", fileName);
        return;
    }
    if (!file.isDictionary()) return;
    const pf::Value data = _filterRawKeyboardData(file);
    if (data.isNull()) return;

    pf::Value::Array glyphs;
    // The chunks are joined into one list in file order, because a key's place in the layout
    // depends only on its index there.
    for (const auto& chunk : data[kGXKeyDataChunksKey].arrayValue()) {
        const pf::Value some = _processGlyphDataChunk(chunk);
        for (const auto& glyph : some.arrayValue()) glyphs.push_back(glyph);
    }
    _keyDataDictionaries = pf::Value(glyphs);
    // Clears the member on every way out, early returns included, so the glyph data is held there
    // only while the keys are made.
    struct Release {
        pf::Value& data;
        ~Release() { data = pf::Value(); }
    } release{_keyDataDictionaries};

    const int32_t rows = _numberOfMainKeyRows(), columns = _numberOfMainKeyColumns();
    if (rows < 1 || columns < 1) return;
    // The last row may be shorter than the others: 4 rows of 6 columns with 3 keys in the last
    // give 3 + 6 * 3 = 21. Working in 64 bits keeps the product of two 32-bit counts from
    // overflowing.
    const int64_t mainCount = int64_t(_numberOfMainKeysInLastRow()) + int64_t(columns) * (rows - 1);
    const int32_t actionRows = _numberOfActionKeyRows(), actionColumns = _numberOfActionKeyColumns();
    const int64_t actionCount = actionRows < 1 || actionColumns < 1 ? 0 : int64_t(actionRows) * actionColumns;
    // A short file would shift action keys into the main grid; it builds nothing instead.
    if (mainCount < 1 || int64_t(glyphs.size()) < mainCount + actionCount) {
        _KRXLog(3, kKRXSystemLog, "GXKeyboard: %@ holds %lld glyphs, fewer than the %lld keys of its layout.", fileName,
                (long long)glyphs.size(), (long long)(mainCount + actionCount));
        return;
    }

    // Takes an index without checking it; the count check above guarantees that every index used
    // below has a glyph.
    auto makeKey = [&](size_t i) -> pf::Ref<GXKeyboardActionControl> {
        pf::Ref<GXControl> control = _controlForData(glyphs[i]);
        if (auto key = pf::dynamicCast<GXKeyboardActionControl>(control)) return key;
        // A glyph of no known type still takes its place, as a nameless key.
        auto key = pf::make<GXKeyboardActionControl>();
        key->addSubview(control);
        return key;
    };
    std::vector<pf::Ref<GXKeyboardActionControl>> mainKeys;
    for (int64_t i = 0; i < mainCount; ++i) {
        auto key = makeKey(size_t(i));
        // The edges follow from the index. With 21 keys in 6 columns, keys 0 to 5 are top, 0, 6,
        // 12 and 18 are left, and 5, 11 and 17 are right; key 20 is right as well, because it ends
        // the short last row.
        if (i < columns) key->setValueForKey(pf::Value(kGXTopEdge), kGXTopEdgeKey);
        if (i % columns == 0) key->setValueForKey(pf::Value(kGXLeftEdge), kGXLeftEdgeKey);
        if (i % columns == columns - 1 || i == mainCount - 1) key->setValueForKey(pf::Value(kGXRightEdge), kGXRightEdgeKey);
        mainKeys.push_back(key);
    }
    _mainKeyControls = std::move(mainKeys);
    _actionKeyControls.clear();
    // Action glyphs follow the main ones, so with 21 main keys the first action key is glyph 21.
    // All are marked as bottom edge, and left and right go to the first and last of them.
    for (int64_t i = 0; i < actionCount; ++i) {
        auto key = makeKey(size_t(mainCount + i));
        key->setValueForKey(pf::Value(kGXBottomEdge), kGXBottomEdgeKey);
        if (i == 0) key->setValueForKey(pf::Value(kGXLeftEdge), kGXLeftEdgeKey);
        if (i == actionCount - 1 && actionCount > 1) key->setValueForKey(pf::Value(kGXRightEdge), kGXRightEdgeKey);
        _actionKeyControls.push_back(key);
    }
}

// Measures the widest key in pixels, converts it to units of a screen 1280 wide and adds each
// column's share of the two side margins. With 10 columns, a widest key of 50 and gaps of 10, the
// grid is 590 wide, one margin is floor(34.22) = 34, and the column gets floor(50 + 68 / 10) = 56.
float GXKeyboard::_preferredColumnWidthForMainKeysGrid() const {
    double widest = 0;
    for (const auto& key : _mainKeyControls) widest = std::max(widest, key->sizeThatFits({0, 0}).width);
    const double screenWidth = GXScreen::drawingBounds().size.width;
    // Sizes come back from normalised lengths; a rounding error must not add a design pixel.
    const double c = _mainKeyControls.empty() || screenWidth <= 0 ? 0 : std::ceil(widest * 1280 / screenWidth - 1e-6);
    const double n = _numberOfMainKeyColumns(), g = _mainKeysHorizontalSpacing();
    if (n < 1) return 0;
    return float(std::floor(c + 2 * std::floor(0.058 * (n * c + (n - 1) * g)) / n));
}

// Builds the control once and keeps it; the keyboard owns what the pointer refers to. Null means
// no main keys could be built, and the next call tries again.
GXKeyboardControl* GXKeyboard::keyboardControl() {
    if (_keyboardControl) return _keyboardControl.get();
    buildKeysIfNeeded();
    if (_mainKeyControls.empty()) return nullptr;
    _mainKeysGrid = pf::make<GXGridView>();
    _mainKeysGrid->setNavigationBehavior(2);
    _mainKeysGrid->setHorizontalGap(float(KRXNormFromWidth(_mainKeysHorizontalSpacing(), kKRXReferenceResolution720)));
    _mainKeysGrid->setVerticalGap(float(KRXNormFromHeight(_mainKeysVerticalSpacing(), kKRXReferenceResolution720)));
    // The same 0.058 is used in _preferredColumnWidthForMainKeysGrid to share the margins out
    // among the columns, so the figures must change together.
    _mainKeysGrid->setLeftMargin(0.058f);
    _mainKeysGrid->setRightMargin(0.058f);
    _mainKeysGrid->setAcceptsFocus(true);
    _mainKeysGrid->setColumnWidth(float(KRXNormFromWidth(_preferredColumnWidthForMainKeysGrid(), kKRXReferenceResolution720)));
    // The keyboard owns the grid, so the grid refers back weakly; strong references both ways
    // would keep the two alive for good.
    _mainKeysGrid->setDataSource(pf::IWeak<GXGridViewDataSource>(this));
    _mainKeysGrid->setDelegate(pf::IWeak<GXGridViewDelegate>(this));

    if (!_actionKeyControls.empty()) {
        auto row = pf::make<GXPanelControl>();
        row->setPanelMode(GXPanelModeHorizontalFlow);
        for (const auto& key : _actionKeyControls) row->addSubview(key);
        row->setHorizontalSpacingForPreferredWidthMinimumSpacing(_actionKeysContainerWidth(), _actionKeysContainerSpacing());
        row->setAcceptsFocus(true);
        // The handler is held by the row, and the row by the keyboard. Strong captures would close
        // a cycle, so both are weak, and the handler answers false once either is gone.
        pf::Weak<GXKeyboard> weakThis(this);
        pf::Weak<GXControl> weakRow(row.get());
        row->setSelectionHandler(pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithInvocation(
            [weakThis, weakRow](GXControl&) {
                pf::Ref<GXKeyboard> keyboard = weakThis.strongRef();
                pf::Ref<GXControl> container = weakRow.strongRef();
                if (!keyboard || !container) return false;
                keyboard->_handleActionKeySelectionEvent(*container);
                return true;
            })));
        _actionKeysContainer = row;
    }
    _keyboardControl = _makeKeyboardControl(_mainKeysGrid, _actionKeysContainer);
    _keyboardControl->setVerticalSpacing(_verticalGapBetweenMainAndActionKeys());
    _keyboardControl->setAcceptsFocus(true);
    return _keyboardControl.get();
}

void GXKeyboard::_replaceActionKeysContainerWithContainer(pf::Ref<GXControl> container) {
    // Stored by copy first, because the next line moves the container away. Before
    // keyboardControl() has run there is no control to update and only the member changes.
    _actionKeysContainer = container;
    if (_keyboardControl) _keyboardControl->setActionKeysContainer(std::move(container));
}

void GXKeyboard::chooseKey(GXControl& key) {
    // Keeps the keyboard alive until the call returns, in case the action makes the text-entry
    // control let go of it.
    pf::Ref<GXKeyboard> protectedThis(this);
    const pf::Value action = actionDictionaryForKeyControl(key);
    if (pf::Ref<GXTextEntryControl> control = textEntryControl()) control->invokeInputActionWithDictionary(action);
}

// The selection is reported for the row as a whole, so the key meant is the one that has focus;
// without a focused key nothing is chosen.
void GXKeyboard::_handleActionKeySelectionEvent(GXControl& container) {
    if (GXControl* key = container.focusedControl()) chooseKey(*key);
}

// The name alone identifies the key here, so the names that _controlForData takes from the glyph
// data decide what each key does.
pf::Value GXKeyboard::actionDictionaryForKeyControl(GXControl& key) {
    return GXBaseActionDictionaryForKeyNamed(key.name(), GXLocalizedString);
}

bool GXKeyboard::handleEvent(GXEvent& event) {
    (void)event;
    return false;
}

// Gathers the text of every main key that wraps a text control; image keys add nothing. The first
// call may read the keyboard file, since the keys must exist.
std::set<std::string> GXKeyboard::keyboardCharacterSet() {
    buildKeysIfNeeded();
    std::set<std::string> characters;
    for (const auto& key : _mainKeyControls)
        if (auto* text = dynamic_cast<GXTextControl*>(key->wrappedControl()))
            if (text->attributedString()) characters.insert(text->attributedString()->string());
    for (const auto& key : _actionKeyControls)
        if (key->name() == "Space") characters.insert(" ");
    for (const auto& option : _optionCharactersForKeyboardInput()) characters.insert(option);
    return characters;
}

// An empty set means there is no popup file, nullopt that it could not be read. The data is not
// passed through _filterRawKeyboardData, so the set covers the popups of all base keys, not of
// one. The file is read at each call.
std::optional<std::set<std::string>> GXKeyboard::allPopupkeyboardsCharacterSet() {
    const std::string fileName = _popupKeyboardDataFileName();
    const std::string path = pathForKeyboardDataFile(fileName);
    if (path.empty()) return std::set<std::string>();
    pf::Ref<pf::Error> error;
    const pf::Value file = readKeyboardFile(path, &error);
    if (error) {
        _KRXLog(3, kKRXSystemLog, "GXKeyboard: Unable to read %@ popup keyboard data file.", fileName);
        return std::nullopt;
    }
    std::set<std::string> characters;
    for (const auto& chunk : file[kGXKeyDataChunksKey].arrayValue()) {
        // Only character chunks count, and there the glyph's name is taken as the character
        // itself.
        if (chunk[kGXGlyphTypeKey].stringValue() != kGXGlyphTypeCharacter) continue;
        const pf::Value glyphs = _processGlyphDataChunk(chunk);
        for (const auto& glyph : glyphs.arrayValue()) characters.insert(glyph[kGXGlyphNameKey].stringValue());
    }
    return characters;
}

// Null means the key opens no popup: it is not a GXKeyboardActionControl, wraps nothing, shows an
// image, or is the string key for space, back or clear. Any other key gets a new popup with this
// keyboard as its base.
pf::Ref<GXKeyboard> GXKeyboard::popupKeyboardForKeyControlTextEntryControl(GXControl& key, GXTextEntryControl* control) {
    auto* action = dynamic_cast<GXKeyboardActionControl*>(&key);
    GXControl* wrapped = action ? action->wrappedControl() : nullptr;
    if (!wrapped) return nullptr;
    const std::string type = wrapped->valueForKey(kGXGlyphTypeKey).stringValue();
    if (type == kGXGlyphTypeImage) return nullptr;
    if (type == kGXGlyphTypeString && (key.name() == "Space" || key.name() == "Back" || key.name() == "Clear")) return nullptr;
    return pf::make<GXPopupKeyboardWithDeleteButton>(&key, this, control);
}

// Lines the popup's default key up with the base key horizontally and centres the popup on it
// vertically. For a base key at (400, 300) of 60 by 40, a cursor 80 wide, a default key at x 50
// and a popup of 200 by 120, x is 400 - 50 + floor(-20 / 2) = 340 and y is 300 - 40 = 260.
pf::Rect GXKeyboard::frameForPopupKeyboardControlBaseKeyControl(GXControl& popup, GXControl& baseKey) {
    pf::Ref<GXTextEntryControl> control = textEntryControl();
    const pf::Point p = baseKey.convertPointToControl(baseKey.bounds().origin, control.get());
    auto* keys = dynamic_cast<GXKeyboardControl*>(&popup);
    GXControl* first = keys ? keys->defaultKeyControl() : nullptr;
    const pf::Rect d = first ? first->frame() : pf::Rect();
    const pf::Size size = popup.sizeThatFits({0, 0});
    const double c = baseKey.focusCursorFrame().size.width;
    const pf::Size base = baseKey.bounds().size;
    return {p.x - d.origin.x + std::floor((base.width - c) / 2), p.y - std::floor((size.height - base.height) / 2), size.width,
            size.height};
}

// Attaching the control comes first, because playPauseFrame and textFieldFrame look up their
// subcontrols through it. The subviews are returned as they stand.
std::vector<pf::Ref<GXControl>> GXKeyboard::customizeTextEntryControls(GXTextEntryControl& control) {
    setTextEntryControl(&control);
    return control.subviews();
}

GXControl* GXKeyboard::textEntrySubcontrolNamed(const std::string& name) const {
    pf::Ref<GXTextEntryControl> control = textEntryControl();
    return control ? control->firstControlNamed(name) : nullptr;
}

// Centres the control across the preferred width at y 0: with a width of 1000 and a control 300
// wide, x is 350. Without the control the frame is empty.
pf::Rect GXKeyboard::playPauseFrame() {
    GXControl* playPause = textEntrySubcontrolNamed("play pause");
    if (!playPause) return {};
    const pf::Size size = playPause->sizeThatFits({0, 0});
    return {std::floor((_preferredTextEntryControlWidth() - size.width) / 2), 0, size.width, size.height};
}

// Insets the field at each side by a quarter of the background's height and centres it vertically.
// A background at (100, 200) of 600 by 48 and a field 30 high give an inset of 12 and the frame
// (112, 209, 576, 30).
pf::Rect GXKeyboard::textFieldFrame() {
    GXControl* background = textEntrySubcontrolNamed("text field background");
    GXControl* field = textEntrySubcontrolNamed("text entry field");
    const pf::Rect b = background ? background->frame() : pf::Rect();
    const double h = field ? field->sizeThatFits({0, 0}).height : 0;
    const double inset = std::floor(b.size.height * 0.25);
    return {b.origin.x + inset, std::floor(b.origin.y + (b.size.height - h) / 2), b.size.width - 2 * inset, h};
}

// The data source methods answer only for this keyboard's own grid; any other grid is told that it
// has no items.
std::optional<int32_t> GXKeyboard::numberOfItemsInGrid(GXGridView& grid) {
    if (&grid != _mainKeysGrid.get()) return 0;
    return int32_t(_mainKeyControls.size());
}

std::optional<int32_t> GXKeyboard::numberOfColumnsInGrid(GXGridView& grid) {
    if (&grid != _mainKeysGrid.get()) return 0;
    return _numberOfMainKeyColumns();
}

// The sign is tested before the cast to size_t, which would turn a negative index into a huge one.
// A bad index gives a null control.
std::optional<pf::Ref<GXControl>> GXKeyboard::gridItemAtIndex(GXGridView& grid, int32_t index) {
    if (&grid != _mainKeysGrid.get() || index < 0 || size_t(index) >= _mainKeyControls.size()) return pf::Ref<GXControl>();
    return pf::Ref<GXControl>(_mainKeyControls[size_t(index)]);
}

std::optional<float> GXKeyboard::gridHeightForItemAtIndex(GXGridView& grid, int32_t index) {
    if (&grid != _mainKeysGrid.get() || index < 0 || size_t(index) >= _mainKeyControls.size()) return 0.0f;
    return float(_mainKeyControls[size_t(index)]->sizeThatFits({0, 0}).height);
}

// Nothing of the keyboard is touched after chooseKey, since the action may have released it by
// then. True means the key was passed on, even if the text-entry control is gone.
bool GXKeyboard::gridDidSelectItemAtIndex(GXGridView& grid, int32_t index) {
    if (&grid != _mainKeysGrid.get() || index < 0 || size_t(index) >= _mainKeyControls.size()) return false;
    chooseKey(*_mainKeyControls[size_t(index)]);
    return true;
}
