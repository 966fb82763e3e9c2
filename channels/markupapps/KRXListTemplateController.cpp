#include "channels/markupapps/KRXListTemplateController.h"

#include "channels/markupapps/KRXAppControlConfigurationFactory.h"
#include "channels/markupapps/KRXAppControlConversion.h"
#include "channels/markupapps/KRXAppControlFactory.h"
#include "channels/markupapps/KRXAppBackgroundPlayer.h"
#include "channels/markupapps/KRXAppDocumentController.h"
#include "channels/markupapps/KRXCollectionViewControllers.h"
#include "channels/markupapps/KRXListItemLockupConfiguration.h"
#include "channels/screens/KRXSnapScrollPointAdjusterInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXSelectionLozengeLayer.h"

#include <algorithm>
#include <cmath>

namespace {

// Lengths of the 1920x1080 design on the current screen.
double designWidth(double width) { return KRXNormToWidth(KRXNormFromWidth(width, kKRXReferenceResolution1080)); }
double designHeight(double height) { return KRXNormToHeight(KRXNormFromHeight(height, kKRXReferenceResolution1080)); }

pf::Ref<pf::Object> factoryControl(const pf::Ref<LKViewElement>& element, const pf::Ref<pf::Object>& current,
                                   bool forceRefresh) {
    KRXAppControlFactory* factory = KRXAppControlFactory::sharedInstance();
    if (!element || !factory) return nullptr;
    return factory->controlForElementUsingControlForceRefresh(element, current, forceRefresh);
}

// What a related content holds: the markup wraps the element shown in a relatedContent element.
pf::Ref<LKViewElement> relatedContentOf(const pf::Ref<LKViewElement>& element) {
    pf::Ref<LKViewElement> wrapper = element ? element->elementForProperty("relatedContent") : nullptr;
    if (!wrapper || wrapper->children().empty()) return nullptr;
    return wrapper->children().front();
}

bool samePath(const pf::IndexPath* a, const pf::IndexPath* b) {
    if (!a || !b) return a == b;
    return a->section() == b->section() && a->row() == b->row();
}

}  // namespace

void KRXInstallSnapScrollPointAdjuster(GXScrollControl& scrollControl) {
    auto maker = KRXSnapScrollPointAdjusterInterface::maker();
    if (!maker) return;
    pf::IRef<KRXSnapScrollPointAdjusterInterface> adjuster = maker();
    if (!adjuster) return;
    scrollControl.setScrollPointAdjuster([adjuster](GXScrollControl& control, pf::Point position) {
        return adjuster->scrollControlAdjustedScrollPosition(control, position);
    });
}

// List.

KRXListViewController::KRXListViewController() : _listView(pf::make<GXListView>()) {
    _listView->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    _listView->setDelegate(pf::IWeak<GXListViewDelegate>(this));
}

KRXListViewController::~KRXListViewController() = default;

pf::Ref<GXControl> KRXListViewController::view() { return _listView; }

void KRXListViewController::updateWithViewElementForceRefresh(const pf::Ref<LKViewElement>& element, bool) {
    auto collection = pf::dynamicCast<LKCollectionElement>(element);
    _sections = collection ? collection->sections() : std::vector<pf::Ref<LKSectionElement>>();
    _disabled = element && element->isDisabled();
    _listView->reload();
}

pf::Ref<LKViewElement> KRXListViewController::itemAtIndexPath(const pf::IndexPath& path) const {
    if (path.length() < 2 || path.section() < 0 || size_t(path.section()) >= _sections.size() || path.row() < 0)
        return nullptr;
    auto items = _sections[size_t(path.section())]->items();
    return size_t(path.row()) < items.size() ? items[size_t(path.row())] : nullptr;
}

std::optional<int32_t> KRXListViewController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    if (section < 0 || size_t(section) >= _sections.size()) return 0;
    return int32_t(_sections[size_t(section)]->items().size());
}

std::optional<pf::Ref<GXControl>> KRXListViewController::listSectionHeaderForSection(GXListView&, int32_t section) {
    if (section < 0 || size_t(section) >= _sections.size()) return pf::Ref<GXControl>();
    return toAppView(factoryControl(_sections[size_t(section)]->elementForProperty("header"), nullptr, false));
}

std::optional<pf::Ref<GXControl>> KRXListViewController::listMenuItemForRowAtIndexPath(GXListView& list,
                                                                                       const pf::IndexPath& path) {
    pf::Ref<GXControl> row = toAppView(factoryControl(itemAtIndexPath(path), nullptr, false));
    if (auto item = pf::dynamicCast<GXMenuItem>(row); item && list.isDimmed())
        item->setDimmed(!samePath(&path, list.selectedIndexPath().get()));
    return row;
}

std::optional<std::string> KRXListViewController::listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) {
    auto item = itemAtIndexPath(path);
    if (!item) return std::nullopt;
    return item->elementID();
}

std::optional<pf::Ref<pf::IndexPath>> KRXListViewController::listIndexPathForItemID(GXListView&,
                                                                                   const std::string& itemID) {
    return KRXIndexPathForItemIDInSections(_sections, itemID);
}

std::optional<float> KRXListViewController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath& path) {
    auto item = itemAtIndexPath(path);
    auto config = item ? KRXAppControlConfigurationFactory::sharedInstance()->listItemLockupConfigurationForViewElement(item)
                       : nullptr;
    return config ? float(config->boundingBoxHeight()) : 0.0f;
}

bool KRXListViewController::listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    GXControl* row = path ? list.visibleRowAtIndexPath(*path) : nullptr;
    if (!row) return true;
    pf::Ref<GXControl> keep(row);
    KRXAppEventDelegate::sharedInstance()->dispatchAppEventWithControl(kKRXAppEventHighlight, *row);
    return true;
}

bool KRXListViewController::listDidFinishLayout(GXListView& list) {
    if (!_disabled) return true;
    // The script of a list that takes no focus still hears which item stands first; the row made
    // for it stands outside the screen, so its default action changes nothing.
    for (size_t section = 0; section < _sections.size(); ++section) {
        if (_sections[section]->items().empty()) continue;
        auto made = listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(int32_t(section), 0));
        if (made && *made) KRXAppEventDelegate::sharedInstance()->dispatchAppEventWithControl(kKRXAppEventHighlight, **made);
        break;
    }
    return true;
}

// View.

KRXListTemplateView::KRXListTemplateView()
    : _cursor(pf::make<GXCursorControl>()),
      _listCursor(pf::make<GXBlueGlowSelectionLozengeLayer>()),
      _listBackingCursor(pf::make<GXBlueGlowSelectionLozengeLayerBacking>()),
      _scrollView(GXScrollControl::scrollControl()) {
    setAcceptsFocus(true);
    _scrollView->setAcceptsFocus(true);
    _scrollView->setFollowsFocus(false);
    addSubview(_listBackingCursor);
    addSubview(_scrollView);
    addSubview(_listCursor);
    addSubview(_cursor);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXListTemplateView::_focusChanged, kGXControlFocusChangedNotification, this);
}

KRXListTemplateView::~KRXListTemplateView() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void KRXListTemplateView::setImageHeaderView(pf::Ref<GXControl> view) {
    if (view == _imageHeaderView) return;
    if (_imageHeaderView) _imageHeaderView->removeFromSuperview();
    _imageHeaderView = std::move(view);
    if (_imageHeaderView) insertSubviewAtIndex(_imageHeaderView, 0);
    setNeedsLayout();
}

void KRXListTemplateView::setListHeaderView(pf::Ref<GXControl> view) {
    if (view == _listHeaderView) return;
    if (_listHeaderView) _listHeaderView->removeFromSuperview();
    _listHeaderView = std::move(view);
    if (_listHeaderView) insertSubviewBelowSubview(_listHeaderView, _scrollView.get());
    setNeedsLayout();
}

void KRXListTemplateView::setListAlignment(uint32_t alignment) {
    if (alignment == _listAlignment) return;
    _listAlignment = alignment;
    setNeedsLayout();
}

void KRXListTemplateView::setListView(pf::Ref<GXListView> list) {
    if (list == _listView) return;
    _listView = std::move(list);
    if (_listView) {
        _listView->setCursor(_listCursor);
        _listView->setBackingCursor(_listBackingCursor);
        _listView->setIgnoreDirectionalInfoForFocus(true);
    }
    _scrollView->setContent(_listView);
    setNeedsLayout();
}

void KRXListTemplateView::setContentView(pf::Ref<GXControl> view) {
    if (view == _contentView) return;
    if (_contentView) _contentView->removeFromSuperview();
    _contentView = std::move(view);
    if (_contentView) insertSubviewAboveSubview(_contentView, _scrollView.get());
    setNeedsLayout();
}

std::string KRXListTemplateView::accessibilityScreenContent() const {
    return _contentView ? _contentView->accessibilityScreenContent() : std::string();
}

void KRXListTemplateView::_focusChanged(pf::Notification*) {
    GXControl* focused = focusedControl();
    if (!focused) return;
    const bool listHasFocus = focused == _scrollView.get();
    _cursor->setCursorInactive(listHasFocus);
    if (_listView) _listView->setDimmed(!listHasFocus);
}

void KRXListTemplateView::layoutSubcontrols() {
    const pf::Size bounds = this->bounds().size;
    const double W = bounds.width, H = bounds.height;
    const bool left = _listAlignment == 1;
    const double top = _imageHeaderView ? designHeight(300) : designHeight(54);
    const double listWidth = left ? designWidth(630) : designWidth(793);
    const double listX = left ? designWidth(80) : W - designWidth(80) - listWidth;
    const double band = _listHeaderView ? designHeight(128) : 0;
    const double headerGap = _listHeaderView ? designHeight(15) : 0;
    const double gap = left ? designWidth(50) : designWidth(102);
    const double bottom = designHeight(35);

    if (_imageHeaderView) {
        const pf::Size size = _imageHeaderView->sizeThatFits(bounds);
        _imageHeaderView->setFrame(pf::Rect(0, H - size.height, size.width, size.height));
    }
    if (_listHeaderView) {
        pf::Size size = _listHeaderView->sizeThatFits(pf::Size(listWidth - 2 * designWidth(6), H));
        size.width = std::min(size.width, listWidth);
        const double x = left ? listX + designWidth(6) : listX + std::floor((listWidth - size.width) / 2);
        _listHeaderView->setFrame(pf::Rect(x, H - top - designWidth(74), size.width, size.height));
    }
    const double listHeight = H - top - band - bottom;
    _scrollView->setFrame(pf::Rect(listX, bottom, listWidth, listHeight));
    if (_listView) {
        const pf::Size fitted = _listView->sizeThatFits(pf::Size(listWidth, listHeight));
        _listView->setFrame(pf::Rect(0, 0, listWidth, std::max(fitted.height, listHeight)));
    }
    if (_contentView) {
        const double x = left ? listX + listWidth + gap : designWidth(74);
        const double width = W - designWidth(74) - gap - listWidth - designWidth(80);
        const bool scrolls = dynamic_cast<GXScrollControl*>(_contentView.get()) != nullptr;
        const double height = scrolls ? H - top - band - bottom : H - top - headerGap - bottom;
        _contentView->setFrame(pf::Rect(x, bottom, width, height));
    }
}

// Template screen.

KRXListTemplateController::KRXListTemplateController() : _listTemplateView(pf::make<KRXListTemplateView>()) {}

KRXListTemplateController::~KRXListTemplateController() = default;

pf::Ref<GXControl> KRXListTemplateController::view() { return _listTemplateView; }

KRXAppDocumentController* KRXListTemplateController::parentController() const {
    return _parentController.strongRef().get();
}

void KRXListTemplateController::setParentController(KRXAppDocumentController* controller) {
    _parentController = controller;
}

void KRXListTemplateController::updateWithViewElementForceRefresh(const pf::Ref<LKViewElement>& element,
                                                                  bool forceRefresh) {
    auto weak = pf::make<KRXWeakEventDelegate>(pf::IRef<GXEventDelegate>(pf::Ref<KRXAppEventDelegate>(this)));
    _weakEventDelegate = weak;
    _list = element->elementForProperty("list");
    _selectedIndexPath = nullptr;
    _listTemplateView->setAcceptsFocus(!element->isDisabled());

    _imageHeaderControl = factoryControl(element->elementForProperty("documentBanner"), _imageHeaderControl, forceRefresh);
    _listTemplateView->setImageHeaderView(toAppView(_imageHeaderControl));
    _listHeaderControl =
        factoryControl(_list ? _list->elementForProperty("header") : nullptr, _listHeaderControl, forceRefresh);
    _listTemplateView->setListHeaderView(toAppView(_listHeaderControl));
    _listControl = factoryControl(_list, _listControl, forceRefresh);
    auto listView = pf::dynamicCast<GXListView>(toAppView(_listControl));
    if (listView) listView->setEventDelegate(pf::IWeak<GXEventDelegate>(weak.get()));
    _listTemplateView->setListView(listView);

    _listTemplateView->setListAlignment(_list && _list->boolForProperty("isLeftAligned") ? 1 : 0);
    std::string label = element->accessibilityText();
    if (label.empty() && _listTemplateView->listHeaderView()) label = _listTemplateView->listHeaderView()->accessibilityLabel();
    _listTemplateView->setAccessibilityLabel(label);
    if (listView) {
        _updateContentViewWithListView(*listView);
    } else {
        _listTemplateView->setContentView(nullptr);
    }
    auto background = element->elementForProperty("background");
    _audioElement = background ? pf::Ref<pf::Object>(background->elementForProperty("audio")) : nullptr;
}

void KRXListTemplateController::_updateContentViewWithListView(GXListView& listView) {
    pf::Ref<pf::IndexPath> path = listView.selectedIndexPath();
    auto list = pf::dynamicCast<LKCollectionElement>(_list);
    if (!path || path->length() < 2 || !list) {
        _listTemplateView->setContentView(nullptr);
        return;
    }
    auto sections = list->sections();
    pf::Ref<LKViewElement> item;
    if (path->section() >= 0 && size_t(path->section()) < sections.size()) {
        auto items = sections[size_t(path->section())]->items();
        if (path->row() >= 0 && size_t(path->row()) < items.size()) item = items[size_t(path->row())];
    }
    const bool again = samePath(path.get(), _selectedIndexPath.get());
    _selectedIndexPath = path;

    pf::Ref<LKViewElement> content = relatedContentOf(item);
    if (!content) content = relatedContentOf(list);
    _contentControl = factoryControl(content, _contentControl, !again);
    pf::Ref<GXControl> contentView = toAppView(_contentControl);

    if (content && content->isKindOfClass(LKGridElement::elementClass()) && contentView) {
        contentView->setFrame(pf::Rect(pf::Point(0, 0), contentView->sizeThatFits(pf::Size(0, 0))));
        _contentHeaderControl = factoryControl(content->elementForProperty("header"), _contentHeaderControl, !again);
        pf::Ref<GXControl> shown = contentView;
        if (pf::Ref<GXControl> header = toAppView(_contentHeaderControl)) {
            header->removeFromSuperview();
            contentView->removeFromSuperview();
            auto panel = pf::make<GXPanelControl>();
            panel->setPanelMode(GXPanelModeVerticalFlow);
            panel->setVerticalSpacing(24.0f);
            panel->setControls({header, contentView});
            panel->setFrame(pf::Rect(pf::Point(0, 0), panel->sizeThatFits(pf::Size(0, 0))));
            shown = panel;
        }
        auto scroll = pf::dynamicCast<GXScrollControl>(pf::Ref<GXControl>(_listTemplateView->contentView()));
        if (!scroll) {
            scroll = GXScrollControl::scrollControl();
            scroll->setAcceptsFocus(true);
            KRXInstallSnapScrollPointAdjuster(*scroll);
        }
        if (scroll->content() != shown.get()) scroll->setContent(shown);
        contentView = scroll;
    }
    _listTemplateView->setContentView(contentView);
}

bool KRXListTemplateController::_handleDefaultActionForAppEventWithControl(int64_t type, GXControl& control) {
    auto* list = dynamic_cast<GXListView*>(&control);
    if (type != kKRXAppEventHighlight || !list) return false;
    pf::Ref<KRXListTemplateController> keep(this);
    _updateContentViewWithListView(*list);
    return true;
}
