/*
 * Runs a menu screen: the constructor creates a header and a list, the setters pass titles, icons
 * and texts to them, and layout gives them their frames. A chosen row travels from the list's
 * selection handler to _itemSelected, which plays the sound and then calls itemSelected. Setters
 * that change what takes up room mark the layout as stale rather than moving anything themselves.
 * Layout runs in two passes, the standard arrangement first and the centred one on top of its
 * frames. A list title set before the push becomes part of the identifier from which wasPushed
 * derives the list's own.
 */
#include "ui/controllers/GXMenuController.h"

#include "platform/services/KRXImage.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/foundation/ObjectGXAdditions.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXListControlMonitor.h"
#include "ui/lists/GXMenuListItemProvider.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kSelectSound = 1;
// The list's share of the width when no width factor is set; a screen 1280 wide gives a list of
// 587.
constexpr double kStandardListWidthFactor = 0.45859375;
constexpr float kMinimumHeaderWidthFactor = 0.5f;
constexpr float kMaximumHeaderWidthFactor = 2.0f;

}  // namespace

GXMenuController::GXMenuController() {
    _header = pf::make<GXHeaderControl>();
    addSubview(_header);
    _list = GXListControl::listControl();
    _list->setSelectionHandler(pf::IRef<GXSelectionHandler>(
        GXInvocationSelectionHandler::handlerWithTargetSelector(this, &GXMenuController::_itemSelected)));
    addSubview(_list);
    _listControlMonitor = pf::make<GXListControlMonitor>();
    // The monitor is handed a weak reference; the list itself is held by this controller.
    _listControlMonitor->setListControl(pf::IWeak<GXListControlInterface>(_list));
}

GXMenuController::~GXMenuController() = default;

// Unlike setListTitle, this leaves the identifier alone, so it does not change the key of the
// list's saved selection.
void GXMenuController::setTitle(const std::string& title) {
    GXController::setTitle(title);
    _header->setTitle(title);
    setNeedsLayout();
}

// Read back from the header, so a later setListTitle changes this title as well.
std::string GXMenuController::title() const { return _header->title(); }

void GXMenuController::setListTitle(const std::string& title) { setListTitleWithAttributes(title, pf::Value()); }

void GXMenuController::setListTitleWithAttributes(const std::string& title, const pf::Value& attributes) {
    _header->setTitleWithAttributes(&title, attributes.isDictionary() ? &attributes : nullptr);
    // The identifier is the class name followed by the title, so screens of one class with
    // different titles keep separate selections. An empty title leaves the earlier identifier in
    // place.
    if (!title.empty()) setIdentifier(GXClassName(*this) + title);
    setNeedsLayout();
}

std::string GXMenuController::listTitle() const { return _header->title(); }

void GXMenuController::setIconHorizontalOffsetKerningFactor(pf::Ref<KRXImage> icon, float offset, float kerning) {
    _header->setIconHorizontalOffsetKerningFactor(std::move(icon), offset, kerning);
    setNeedsLayout();
}

void GXMenuController::setListIconHorizontalOffsetKerningFactor(pf::Ref<KRXImage> icon, float offset, float kerning) {
    setIconHorizontalOffsetKerningFactor(std::move(icon), offset, kerning);
}

void GXMenuController::setListIcon(pf::Ref<KRXImage> icon) {
    setIconHorizontalOffsetKerningFactor(std::move(icon), _header->iconHorizontalOffset(), _header->iconKerningFactor());
}

KRXImage* GXMenuController::listIcon() const { return _header->icon(); }
void GXMenuController::setListIconHorizontalOffset(float offset) { _header->setIconHorizontalOffset(offset); }
float GXMenuController::listIconHorizontalOffset() const { return _header->iconHorizontalOffset(); }
void GXMenuController::setListIconKerningFactor(float factor) { _header->setIconKerningFactor(factor); }
float GXMenuController::listIconKerningFactor() const { return _header->iconKerningFactor(); }

// The choice is made when a text is set: switching the arrangement later does not restyle texts
// already there, so setUseCenteredLayout belongs before them.
pf::Value GXMenuController::defaultInfoAttributes() const {
    auto theme = GXThemeInfo::sharedTheme();
    return _useCenteredLayout ? theme->promptCenteredTextAttributes() : theme->promptTextAttributes();
}

// Creates, updates or removes one optional text. The caller hands over its reference and must
// store the result, which is the same control, a new one, or null once the text is gone. An empty
// string still counts as a text and keeps its control.
pf::Ref<GXTextControl> GXMenuController::setInfoText(pf::Ref<GXTextControl> control,
                                                     const std::optional<std::string>& text,
                                                     const pf::Value& attributes) {
    setNeedsLayout();
    if (!text) {
        if (control) control->removeFromSuperview();
        return nullptr;
    }
    if (!control) {
        control = GXTextControl::textControl();
        addSubview(control);
    }
    control->setTextWithAttributes(*text, attributes.isDictionary() ? attributes : defaultInfoAttributes());
    return control;
}

void GXMenuController::setPrimaryInfoText(const std::optional<std::string>& text) {
    setPrimaryInfoTextWithAttributes(text, pf::Value());
}

void GXMenuController::setPrimaryInfoTextWithAttributes(const std::optional<std::string>& text,
                                                        const pf::Value& attributes) {
    // The member is moved into the call and refilled from its result; ignoring the result would
    // lose track of a control that is still a subview.
    _primaryInfo = setInfoText(std::move(_primaryInfo), text, attributes);
}

void GXMenuController::setSecondaryInfoText(const std::optional<std::string>& text) {
    setSecondaryInfoTextWithAttributes(text, pf::Value());
}

void GXMenuController::setSecondaryInfoTextWithAttributes(const std::optional<std::string>& text,
                                                          const pf::Value& attributes) {
    _secondaryInfo = setInfoText(std::move(_secondaryInfo), text, attributes);
}

void GXMenuController::setLabel(const std::optional<std::string>& text) {
    _labelControl = setInfoText(std::move(_labelControl), text, GXTextAttributesForFontStyle(28, 0, nullptr, 0, 1));
}

void GXMenuController::setLabelWithAttributes(const std::optional<std::string>& text, const pf::Value& attributes) {
    // The label's own default is filled in here, so setInfoText does not fall back to the prompt
    // attributes.
    _labelControl = setInfoText(std::move(_labelControl), text,
                                attributes.isDictionary() ? attributes : GXThemeInfo::sharedTheme()->labelTextAttributes());
}

void GXMenuController::setUseCenteredLayout(bool centered) {
    _useCenteredLayout = centered;
    // Overwrites an earlier setHeaderWidthFactor, so a custom header width has to be set after the
    // arrangement.
    _headerWidthFactor = centered ? 2.0f : 1.1f;
    setNeedsLayout();
}

void GXMenuController::setMenuWidthFactor(float factor) {
    auto theme = GXThemeInfo::sharedTheme();
    // Zero and negative factors both become 0, which layout reads as the fixed width. A small
    // positive factor is raised to the theme's minimum instead.
    _menuWidthFactor = factor <= 0 ? 0 : std::clamp(factor, theme->menuMinimumWidthFactor(), theme->menuMaximumWidthFactor());
    setNeedsLayout();
}

void GXMenuController::setHeaderWidthFactor(float factor) {
    // For example 0.2 becomes 0.5 and 3 becomes 2.
    _headerWidthFactor = std::clamp(factor, kMinimumHeaderWidthFactor, kMaximumHeaderWidthFactor);
    setNeedsLayout();
}

// MARK: Selection

void GXMenuController::setSelectedItem(int64_t index) { _list->setSelection(index); }
int64_t GXMenuController::selectedItem() const { return _list->selection(); }

// A list without a data source counts as having no rows.
int64_t GXMenuController::itemCount() {
    GXMenuListItemProvider* source = _list->datasource();
    return source ? source->itemCount() : 0;
}

int32_t GXMenuController::soundForSelectingItem(int64_t) { return kSelectSound; }

// The control passed in is not used; the row is taken from the list's selection, read once so that
// the sound and itemSelected get the same index.
bool GXMenuController::_itemSelected(GXControl&) {
    // itemSelected is open to subclasses and may take this screen off its stack; the extra
    // reference keeps the object alive until the method returns.
    pf::Ref<GXMenuController> protectedThis(this);
    int64_t index = _list->selection();
    GXSoundHandler::playSound(soundForSelectingItem(index));
    itemSelected(index);
    return false;
}

void GXMenuController::clearSavedSelection() {
    if (stack()) {
        _list->clearSavedSelection();
        return;
    }
    // Without a stack the request is only noted, and controlWasActivated carries it out once.
    _clearSavedSelection = true;
}

void GXMenuController::controlWasActivated() {
    // Done before the base class handles the activation, so the saved selection is already gone by
    // then.
    if (_clearSavedSelection) {
        _list->clearSavedSelection();
        _clearSavedSelection = false;
    }
    GXController::controlWasActivated();
}

// The list takes the stack's path for this screen as its identifier, provided the screen has an
// identifier and the stack yields a path; otherwise the list keeps the one it has.
void GXMenuController::wasPushed() {
    GXController::wasPushed();
    if (!identifier().empty() && stack())
        if (std::optional<std::string> path = stack()->stackPathForController(*this)) _list->setIdentifier(*path);
    // The base defaultIndex is 0, so the first row is selected unless a subclass returns another
    // row or a negative number.
    if (int64_t index = defaultIndex(); index >= 0) _list->setSelection(index);
}

// MARK: The model

void GXMenuController::refreshControllerForModelUpdateToObject(const pf::Value&) {
    // The object is ignored here. A screen covered by another does not reload its list at this
    // point.
    if (topOfStack()) _list->reload();
}

// Without a selected object the answer depends on the list's present rows, not on the objects
// passed in.
bool GXMenuController::isCurrentSelectionValidForModelData(const pf::Value& objects) {
    if (_selectedObject.isNull()) return itemCount() > 0;
    const auto& items = objects.arrayValue();
    if (std::find(items.begin(), items.end(), _selectedObject) != items.end()) return true;
    // Forgetting the object changes the next answer: with B selected and objects A and C this call
    // returns false, while the next takes the branch above and returns true if the list has rows.
    _selectedObject = pf::Value();
    return false;
}

// Decides whether the screen may stay after its data changed. A screen that is not volatile is
// judged by the list's data count alone and is not refreshed here.
bool GXMenuController::isValidAfterDataUpdate() {
    if (!isVolatile()) return _list->dataCount() > 0;
    const pf::Value data = loadModelData();
    // Both conditions must hold to give up the screen: a lost selection with data remaining is
    // still valid. The selection check stands first because it also forgets a vanished object,
    // which has to happen even when there is data.
    if (!isCurrentSelectionValidForModelData(data) && data.count() == 0) return false;
    refreshControllerForModelUpdate();
    return true;
}

void GXMenuController::cancelCurrentListMonitorLoads() { _listControlMonitor->cancelCurrentLoads(); }

// MARK: Context menu and accessibility

GXControl* GXMenuController::controlForContextMenuPositioning() { return _list.get(); }
GXControl* GXMenuController::controlForContextMenuStart() { return _list->rowAtIndex(_list->selection()); }

// The wider of the two is dimmed; at equal widths it is the list.
GXControl* GXMenuController::controlToDim() {
    if (_header->bounds().size.width > _list->bounds().size.width) return _header.get();
    return _list.get();
}

std::string GXMenuController::accessibilityLabel() const { return _header->accessibilityLabel(); }

// The order of the array is primary text, secondary text, then label; a text that is not set goes
// in as null.
std::string GXMenuController::accessibilitySecondaryLabel() const {
    return GXAXJoinLabelsInArray(
        std::vector<const GXControl*>{_primaryInfo.get(), _secondaryInfo.get(), _labelControl.get()});
}

// MARK: Layout

void GXMenuController::layoutSubcontrols() {
    const double W = bounds().size.width, H = bounds().size.height;
    const float iconHeight = GXThemeInfo::sharedTheme()->listIconHeight();
    // On a screen 720 high the list starts at 22 and is 612 high, so its upper edge is at 634. As
    // y grows upwards, top is the list's lower edge.
    double top = std::ceil(H * 0.03), height = std::ceil(H * 0.85);
    // With a width factor the list is centred on the right-hand part of the screen.
    const bool factored = _menuWidthFactor > 0;
    // With a factor of 0.5 on a width of 1280 the list is 640 wide and starts at 920 - 320 = 600.
    double listWidth = std::ceil(W * (factored ? _menuWidthFactor : kStandardListWidthFactor));
    double listX = factored ? std::floor(W * 0.71875 - listWidth * 0.5) : GXScaleWidthToScreen(655);
    // The header never exceeds nine tenths of the screen: a list of 640 with a header factor of 2
    // would need 1280 but gets 1152. The frame below shares the list's horizontal centre.
    double headerWidth = std::ceil(std::min(W * 0.9, listWidth * _headerWidthFactor));
    _header->setFrame({std::floor(listX - (headerWidth - listWidth) * 0.5),
                       std::floor(top + height - iconHeight * 0.4), headerWidth, std::ceil(iconHeight)});
    // The origin stays and the height shrinks, so a vertical offset lowers the list's upper edge
    // and leaves the lower one in place.
    _list->setFrame({listX, top, listWidth, height - listVerticalOffset()});
    // Must come last, since it starts from the header and list frames set above.
    if (_useCenteredLayout) layoutSubcontrolsUsingCenteredLayout();
}

// Adjusts the frames of the standard pass instead of computing new ones. It takes the texts' space
// off the list's current height, so it needs a fresh standard pass before each call; a second run
// on its own would shrink the list again.
void GXMenuController::layoutSubcontrolsUsingCenteredLayout() {
    const double W = bounds().size.width, H = bounds().size.height;
    pf::Rect header = _header->frame();
    header.origin.x = std::ceil((W - header.size.width) * 0.5);
    _header->setFrame(header);
    // y0 is the lower edge of whatever was placed last, and moves down from the header with each
    // text; inset adds up the height the list must give up.
    double y0 = header.origin.y, inset = 0;
    const pf::Size maximum{std::ceil(W * 0.66), H};
    if (_primaryInfo) {
        pf::Size size = _primaryInfo->renderedSizeWithMaxSize(maximum);
        // With H 720, a header at 620 and a text 40 high, y0 becomes 620 - 14.4 - 40, rounded to
        // 566, and inset 54.4.
        y0 = std::round(y0 - H * 0.02 - size.height);
        _primaryInfo->setFrame({std::round((W - size.width) * 0.5), y0, size.width, size.height});
        inset = size.height + H * 0.02;
    }
    if (_secondaryInfo) {
        pf::Size size = _secondaryInfo->renderedSizeWithMaxSize(maximum);
        y0 = std::round(y0 - size.height - H * 0.023);
        _secondaryInfo->setFrame({std::round((W - size.width) * 0.5), y0, size.width, size.height});
        inset += size.height + H * 0.023;
    }
    // One further gap between the texts and the list, added once whether there are one or two
    // texts. In the example above inset grows by 79.92 to 134.32.
    if (_primaryInfo || _secondaryInfo) inset += H * 0.111;
    // The label hangs below the last text, or below the header if there is none, and takes no
    // height from the list.
    if (_labelControl) {
        pf::Size size = _labelControl->renderedSizeWithMaxSize({W * 0.25, H});
        // Its right edge on the first quarter of the width.
        _labelControl->setFrame({std::round(W * 0.25 - size.width), std::round(y0 - size.height - H * 0.112), size.width,
                                 size.height});
    }
    pf::Rect list = _list->frame();
    if (_menuWidthFactor > 0) list.size.width = std::ceil(W * _menuWidthFactor);
    list.origin.x = std::ceil((W - list.size.width) * 0.5);
    // The lower edge stays where it was; the upper edge comes down to make room for the texts.
    list.size.height -= inset;
    _list->setFrame(list);
}
