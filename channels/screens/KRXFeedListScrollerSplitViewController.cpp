/*
 * Builds two list screens on a common list-and-preview base class and makes each screen the data
 * source and delegate of its own list. The split screen sets the widths of list, header and
 * preview and places them in a focusable holder together with a cursor. Its more-info flag selects
 * the push transition and lets Up on the first row remove the screen from its controller stack.
 * The collection screen uses a view of its own type, which takes the list header directly.
 */
#include "channels/screens/KRXFeedListScrollerSplitViewController.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/screens/KRXListsWithImageHeader.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/window/GXWindow.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXSelectionLozengeLayer.h"

namespace {

// The remote's Up, as a button and as a swipe.
constexpr int32_t kSwipeUp = 37;

// Widths are given for the 720 reference resolution and converted here, so the constants in the
// header must stay in that scale.
float normalised(float width) { return float(KRXNormFromWidth(width, kKRXReferenceResolution720)); }

// The list gets weak references, because the screen owns the view that holds the list; strong ones
// would close a cycle and keep both alive.
template <typename View>
void feedList(View& view, KRXListPreviewController& screen) {
    pf::Ref<KRXListPreviewController> self(&screen);
    view.list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    view.list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
}

}  // namespace

pf::Ref<KRXFeedListScrollerSplitViewController> KRXFeedListScrollerSplitViewController::initWithFeedElement(
    const pf::Ref<KRXFeedRootElement>& element) {
    return made<KRXFeedListScrollerSplitViewController>(element);
}

pf::Ref<KRXFeedListScrollerSplitViewController> KRXFeedListScrollerSplitViewController::initWithDictionary(
    const pf::Value& dictionary) {
    return made<KRXFeedListScrollerSplitViewController>(dictionary);
}

pf::Ref<GXMediaMenuView> KRXFeedListScrollerSplitViewController::_createMediaMenuView() {
    auto view = pf::make<GXMediaMenuView>(0);
    view->setListLeadingGap(normalised(kListLeadingGap));
    view->setListWidth(normalised(kListWidth));
    view->setHeaderCanExpandListWidth(true);
    view->setHeaderMaxWidth(normalised(kHeaderMaxWidth));
    view->setPreviewTrailingGap(normalised(kPreviewTrailingGap));
    // The list may have no backing cursor of this kind; the dimmed background is then simply not
    // set.
    if (GXBlueGlowSelectionLozengeLayerBacking* backing = view->list()->backingCursor())
        backing->setUsesDimmedUnfocusedBackground(true);
    feedList(*view, *this);
    setDimUnselectedOnFocusOut(true);
    return view;
}

// The menu view is used here without a null check, so it must have been created before this runs.
// The cursor is a sibling of the menu view inside the holder.
pf::Ref<GXControl> KRXFeedListScrollerSplitViewController::_createView() {
    auto holder = GXControl::control();
    holder->setAcceptsFocus(true);
    pf::Ref<GXMediaMenuView> view(mediaMenuView());
    view->setFrame(GXWindow::interfaceFrame());
    holder->addSubview(view);
    auto cursor = pf::make<GXCursorControl>();
    cursor->setCursorTrackingDisabledWhenAvoidsCursor(true);
    holder->addSubview(cursor);
    return holder;
}

// The flag is read when the transition is asked for, so setMoreInfo has to be called before the
// screen is shown.
std::string KRXFeedListScrollerSplitViewController::transitionType() const {
    if (_moreInfo) return std::string(kPFTransitionPush);
    return KRXListPreviewController::transitionType();
}

bool KRXFeedListScrollerSplitViewController::_topOfListIsFocused() const {
    GXListView* list = mediaMenuView()->list();
    // The list must be on the chain of focused controls from this screen down.
    const GXControl* link = this;
    while (link && link != list) link = link->focusedControl();
    // The walk ends at the list or at null. Null means the focus lies elsewhere, such as in the
    // preview, and the selected row then does not count.
    if (!link) return false;
    pf::Ref<pf::IndexPath> selected = list->selectedIndexPath();
    // Both parts are needed: row 0 of section 1 is the first of its section but not the top of the
    // list.
    return selected && selected->section() == 0 && selected->row() == 0;
}

bool KRXFeedListScrollerSplitViewController::gxEventAction(GXEvent& event) {
    const int32_t action = event.remoteAction();
    // The cheap tests come first, and the focus chain is walked just for an Up press on a
    // more-info screen. Other events, including Up from a lower row, go to the base class.
    if (_moreInfo && event.value() == kGXEventValueButtonDown && (action == kGXRemoteUpButton || action == kSwipeUp) &&
        _topOfListIsFocused()) {
        // Removal from the stack may drop the last outside reference; this one keeps the screen
        // alive until the method has returned. The press counts as handled even without a stack.
        pf::Ref<KRXFeedListScrollerSplitViewController> keep(this);
        if (GXControllerStack* controllers = stack()) controllers->removeController(keep);
        return true;
    }
    return KRXListPreviewController::gxEventAction(event);
}

pf::Ref<KRXFeedItemCollectionWithImageHeaderController> KRXFeedItemCollectionWithImageHeaderController::initWithFeedElement(
    const pf::Ref<KRXFeedRootElement>& element) {
    return made<KRXFeedItemCollectionWithImageHeaderController>(element);
}

pf::Ref<KRXFeedItemCollectionWithImageHeaderController> KRXFeedItemCollectionWithImageHeaderController::initWithDictionary(
    const pf::Value& dictionary) {
    return made<KRXFeedItemCollectionWithImageHeaderController>(dictionary);
}

pf::Ref<GXMediaMenuView> KRXFeedItemCollectionWithImageHeaderController::_createMediaMenuView() {
    auto view = pf::make<KRXItemCollectionWithImageHeaderView>();
    feedList(*view, *this);
    return view;
}

// The header goes to exactly one receiver, so moving it in both branches is sound. A menu view of
// another type, or none, leaves the work to the base class.
void KRXFeedItemCollectionWithImageHeaderController::_installListHeader(pf::Ref<GXControl> header) {
    if (auto* view = dynamic_cast<KRXItemCollectionWithImageHeaderView*>(mediaMenuView())) view->setListHeader(std::move(header));
    else KRXListPreviewController::_installListHeader(std::move(header));
}
