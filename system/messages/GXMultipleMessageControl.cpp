/*
 * Builds a full-screen dialog for a message and serves as data source for both its grid and its
 * button list. The constructor creates the subviews, and _configureGrid() fixes the item and
 * column counts that the grid later reads back through the data source methods. Pages are made on
 * request from the message the control holds. The grid refuses focus and the button list takes it;
 * what a key press does is decided by the event handler block installed from outside.
 */
#include "system/messages/GXMultipleMessageControl.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXNormalization.h"
#include "system/messages/GXMessagePopupContentControl.h"
#include "platform/services/KRXImage.h"
#include "system/messages/KRXMessage.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/window/GXWindow.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXSelectionLozengeLayer.h"

#include <cmath>

namespace {

constexpr int32_t kMostEntries = 6;

// Heights and gaps are measured against the 1080 reference and normalised in _configureGrid(); the
// margin goes to the grid unchanged.
struct GridConfig {
    int32_t columns;
    double itemHeight, verticalGap, horizontalGap;
    float margin;
};

// By the number of entries shown; fewer than two never come here (one entry is a pop-up).
GridConfig gridConfigForEntries(int32_t entries) {
    // The rows must fit between header and button row, 746 high at 1080. Three entries in one
    // column need 3 * 204 + 2 * 37 = 686, as do six in two columns; two or four entries need 2 *
    // 333 + 33 = 699.
    switch (entries) {
    case 2: return {1, 333, 33, 0, 0.2104167f};
    case 3: return {1, 204, 37, 0, 0.2104167f};
    case 4: return {2, 333, 33, 83, 0.05f};
    case 5:
    case 6: return {2, 204, 37, 83, 0.05f};
    default: return {0, 0, 0, 0, 0};
    }
}

}  // namespace

GXMultipleMessageControl::GXMultipleMessageControl(std::string identifier, pf::Ref<KRXMessage> message)
    : _identifier(std::move(identifier)), _message(std::move(message)) {
    _headerControl = pf::make<GXHeaderControl>();
    _headerControl->setTitle(_message->title().value_or(""));
    addSubview(_headerControl);
    _grid = pf::make<GXGridView>();
    _configureGrid(*_grid);
    addSubview(_grid);
    // The backing is added ahead of the list and the cursor after it, so the row sits between the
    // two in subview order.
    _backing = pf::make<GXBlueGlowSelectionLozengeLayerBacking>();
    addSubview(_backing);
    _buttonList = pf::make<GXListView>();
    _buttonList->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    _buttonList->setAcceptsFocus(true);
    _cursor = pf::make<GXBlueGlowSelectionLozengeLayer>();
    _buttonList->setCursor(_cursor);
    _buttonList->setBackingCursor(_backing);
    addSubview(_buttonList);
    addSubview(_cursor);
    setAcceptsFocus(true);
    // The observer is registered as a plain this, so the destructor has to remove it before the
    // object goes away.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXMultipleMessageControl::_windowMaxBoundsChanged, kGXWindowMaxBoundsChanged, nullptr);
}

GXMultipleMessageControl::~GXMultipleMessageControl() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void GXMultipleMessageControl::_configureGrid(GXGridView& grid) {
    int32_t entries = int32_t(_message->entries().size());
    if (entries > kMostEntries) {
        _KRXLog(3, kKRXSystemLog, "Unexpected number of columns (%d) for message. Only showing the first 6.", entries);
        entries = kMostEntries;
    }
    const GridConfig config = gridConfigForEntries(entries);
    _gridConfig_NumberOfColumns = config.columns;
    _gridConfig_NumberOfItems = entries;
    grid.setItemHeight(float(KRXNormFromHeight(config.itemHeight, kKRXReferenceResolution1080)));
    grid.setLeftMargin(config.margin);
    grid.setRightMargin(config.margin);
    grid.setVerticalGap(float(KRXNormFromHeight(config.verticalGap, kKRXReferenceResolution1080)));
    grid.setHorizontalGap(float(KRXNormFromWidth(config.horizontalGap, kKRXReferenceResolution1080)));
    grid.setAcceptsFocus(false);
    // The source is set last, when the counts it reports and the grid's measures are already in
    // place.
    grid.setDataSource(pf::IWeak<GXGridViewDataSource>(this));
}

std::optional<pf::Ref<GXControl>> GXMultipleMessageControl::gridItemAtIndex(GXGridView&, int32_t index) {
    // An index out of range gives an optional that holds a null reference, not an empty optional.
    if (index < 0 || size_t(index) >= _message->entries().size()) return pf::Ref<GXControl>();
    const pf::Ref<KRXMessageEntry>& entry = _message->entries()[size_t(index)];
    auto page = GXMessagePopupContentControl::control();
    page->setTitle(entry->title());
    page->setText(entry->text());
    page->setImage(entry->image());
    page->setStyle(1);
    return pf::Ref<GXControl>(page);
}

std::optional<pf::Ref<GXControl>> GXMultipleMessageControl::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                        const pf::IndexPath&) {
    auto item = pf::make<GXMenuItem>();
    item->setTextWithAttributes(GXLocalizedString("Continue"), item->centeredTextAttributes());
    return pf::Ref<GXControl>(item);
}

pf::Size GXMultipleMessageControl::sizeThatFits(pf::Size) const {
    // The grid fills its window; until it is in one it asks for no room.
    for (const auto& window : GXWindow::windowList())
        if (window->plane() && accessibilityIsDescendant(window->plane())) return window->plane()->bounds().size;
    return {0, 0};
}

void GXMultipleMessageControl::_windowMaxBoundsChanged(pf::Notification*) { windowMaxBoundsChanged(); }

void GXMultipleMessageControl::layoutSubcontrols() {
    // Header and button row have fixed heights and the grid gets what is left. With bounds of 1920
    // by 1080 and measures of 160, 174 and 604, the header starts at y 920, the grid spans 174 to
    // 920, and the list starts at x (1920 - 604) / 2 = 658.
    const pf::Rect b = bounds();
    const double W = b.size.width, Y = b.size.height;
    const double A = std::floor(KRXNormToHeight(KRXNormFromHeight(160, kKRXReferenceResolution1080)));
    const double L = std::floor(KRXNormToHeight(KRXNormFromHeight(174, kKRXReferenceResolution1080)));
    const double LW = std::floor(KRXNormToWidth(KRXNormFromWidth(604, kKRXReferenceResolution1080)));
    _headerControl->setFrame({0, Y - A, W, A});
    _grid->setFrame({0, L, W, Y - A - L});
    _buttonList->setFrame({std::round((W - LW) * 0.5), 0, LW, L});
}

// Works only if the dialog was posted under the same identifier the control was made with. Nothing
// here reports the message as seen; the key handler in HNMessagesController does that.
bool GXMultipleMessageControl::autoDismiss() {
    GXDialog::dismissDialogWithIdentifier(_identifier);
    return true;
}
