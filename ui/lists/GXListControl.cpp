#include "ui/lists/GXListControl.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Transaction.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlHeightFactory.h"
#include "ui/lists/GXMenuListItemProvider.h"
#include "ui/lists/GXProvider.h"
#include "ui/lists/GXSelectionLozengeLayer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kFocusMoveSound = 15;

// The rows' parent: when the focus enters it, it goes to the selected row.
class GXListPlane final : public GXControl {
public:
    explicit GXListPlane(GXListControl* list) : _list(list) { setAcceptsFocus(true); }
    GXControl* initialFocus() override {
        auto list = _list.strongRef();
        GXControl* row = list ? list->rowAtIndex(list->selection()) : nullptr;
        if (row && row->acceptsFocus()) return row;
        return GXControl::initialFocus();
    }

private:
    ~GXListPlane() override = default;
    pf::Weak<GXListControl> _list;
};

bool isUp(int32_t action) { return action == kGXRemoteUpButton || action == kGXRemoteTouchUp; }
bool isDown(int32_t action) { return action == kGXRemoteDownButton || action == kGXRemoteTouchDown; }

}  // namespace

GXListControl::GXListControl() {
    _scroll = GXScrollControl::scrollControl();
    _scroll->setAcceptsFocus(true);
    _scroll->setFollowsFocus(false);
    _plane = pf::make<GXListPlane>(this);
    _scroll->setContent(_plane);
    addSubview(_scroll);
    setAcceptsFocus(true);
    setAvoidsCursor(true);
    setSelectionLozengeStyle(0);
}

GXListControl::~GXListControl() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

pf::Ref<GXListControl> GXListControl::listControl() { return pf::make<GXListControl>(); }

void GXListControl::observeProviders(bool observe) {
    auto center = pf::NotificationCenter::defaultCenter();
    for (const auto& provider : _providers) {
        auto* object = provider.object().get();
        if (observe)
            center->addObserverSelectorNameObject(this, &GXListControl::_providerDataSetChanged,
                                                  GXProviderDataSetChangedNotification, object);
        else
            center->removeObserverNameObject(this, GXProviderDataSetChangedNotification, object);
    }
}

void GXListControl::setProviders(std::vector<pf::IRef<GXProvider>> providers) {
    observeProviders(false);
    _providers = std::move(providers);
    observeProviders(true);
    reload();
}

void GXListControl::setProvider(pf::IRef<GXProvider> provider) {
    std::vector<pf::IRef<GXProvider>> providers;
    if (provider) providers.push_back(std::move(provider));
    setProviders(std::move(providers));
}

void GXListControl::setDatasource(pf::IWeak<GXMenuListItemProvider> datasource) {
    _datasource = std::move(datasource);
    reload();
}

GXMenuListItemProvider* GXListControl::datasource() const { return _datasource.strongRef().get(); }

int32_t GXListControl::dataCount() const { return int32_t(_rows.size()); }

GXControl* GXListControl::rowAtIndex(int64_t index) const {
    if (index < 0 || size_t(index) >= _rows.size()) return nullptr;
    return _rows[size_t(index)].control.get();
}

float GXListControl::heightForRowAtIndex(int64_t index) const {
    if (index < 0 || size_t(index) >= _rows.size()) return 0;
    return _rows[size_t(index)].height;
}

void GXListControl::_providerDataSetChanged(pf::Notification*) { reload(); }

void GXListControl::rebuildRows() {
    const float standard = GXThemeInfo::sharedTheme()->listRowHeight();
    std::vector<Row> rows;
    if (!_providers.empty()) {
        for (const auto& provider : _providers) {
            pf::IRef<GXControlFactory> factory = provider->controlFactory();
            auto* heights = dynamic_cast<GXControlHeightFactory*>(factory.get());
            for (int64_t i = 0, n = provider->dataCount(); i < n; ++i) {
                Row row;
                row.datum = provider->dataAtIndex(i);
                row.control = row.datum.objectValueAs<GXControl>();
                if (!row.control && factory) row.control = factory->controlForData(row.datum, nullptr, this);
                if (!row.control) continue;
                if (heights) row.height = heights->heightForControlForData(row.datum, this);
                rows.push_back(std::move(row));
            }
        }
    } else if (auto source = _datasource.strongRef()) {
        for (int64_t i = 0, n = source->itemCount(); i < n; ++i) {
            Row row;
            row.control = source->itemForRow(i);
            if (!row.control) row.control = GXControl::control();
            row.height = source->heightForRow(i);
            if (!source->rowSelectable(i)) row.control->setAcceptsFocus(false);
            rows.push_back(std::move(row));
        }
    }
    for (auto& row : rows)
        if (!(row.height > 0)) row.height = standard;
    for (auto& old : _rows)
        if (old.control->superview() == _plane.get()) old.control->removeFromSuperview();
    _rows = std::move(rows);
    for (auto& row : _rows) _plane->addSubview(row.control);
}

void GXListControl::reload() {
    pf::Ref<GXListControl> protectedThis(this);
    rebuildRows();
    if (_selection >= int64_t(_rows.size())) _selection = _rows.empty() ? 0 : int64_t(_rows.size()) - 1;
    placeRows();
    focusSelectedRow();
    setNeedsLayout();
    postSelectionChanged();
}

void GXListControl::setSelection(int64_t index) {
    pf::Ref<GXListControl> protectedThis(this);
    if (index < 0) index = 0;
    if (!_rows.empty() && index >= int64_t(_rows.size())) index = int64_t(_rows.size()) - 1;
    _selection = index;
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    placeRows();
    pf::Transaction::commit();
    focusSelectedRow();
    setNeedsLayout();
    postSelectionChanged();
}

void GXListControl::postSelectionChanged() {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
        ListControlSelectionChangedNotification, this);
}

void GXListControl::focusSelectedRow() {
    GXControl* row = rowAtIndex(_selection);
    if (row && row->acceptsFocus()) _plane->setFocusedControl(row);
}

GXControl* GXListControl::initialFocus() { return _scroll.get(); }

void GXListControl::controlWasFocused() {
    if (_topWidget) _topWidget->setFocused(true);
    if (_bottomWidget) _bottomWidget->setFocused(true);
}

void GXListControl::controlWasUnfocused() {
    if (_topWidget) _topWidget->setFocused(false);
    if (_bottomWidget) _bottomWidget->setFocused(false);
}

void GXListControl::placeRows() {
    pf::Size size = bounds().size;
    double total = 0;
    for (const auto& row : _rows) total += row.height;
    _plane->setBounds({0, 0, size.width, std::max(total, 0.0)});
    double top = total;
    for (auto& row : _rows) {
        top -= row.height;
        row.control->setFrame({0, top, size.width, row.height});
    }
    if (GXControl* selected = rowAtIndex(_selection)) _scroll->scrollToControl(selected);
    else _scroll->scrollToPoint({size.width / 2, total});
    placeLozenge();
}

void GXListControl::placeLozenge() {
    GXControl* selected = rowAtIndex(_selection);
    for (GXSelectionLozengeLayer* widget : {_topWidget.get(), _bottomWidget.get()}) {
        if (!widget) continue;
        widget->setHidden(!selected);
        if (!selected) continue;
        pf::Rect item = selected->frame();
        pf::Point origin = convertPointFromControl(item.origin, _plane.get());
        item.origin = origin;
        item = item.integral();
        double inset = widget->edgeInset();
        widget->setFrame({std::floor(inset), item.origin.y - std::ceil(widget->bottomGlowHeight()),
                          std::floor(bounds().size.width - 2 * inset),
                          item.size.height + std::ceil(widget->bottomGlowHeight() + widget->topGlowHeight())});
    }
}

void GXListControl::layoutSubcontrols() {
    _scroll->setFrame({0, 0, bounds().size.width, bounds().size.height});
    placeRows();
}

void GXListControl::setSelectionLozengeStyle(int32_t style) {
    _lozengeStyle = style;
    if (_topWidget) _topWidget->removeFromSuperview();
    if (_bottomWidget) _bottomWidget->removeFromSuperview();
    _topWidget = nullptr;
    _bottomWidget = nullptr;
    if (style == kGXListControlNoLozenge) return;
    _topWidget = pf::make<GXBlueGlowSelectionLozengeLayer>();
    _bottomWidget = pf::make<GXBlueGlowSelectionLozengeLayerBacking>();
    auto at = std::find(subviews().begin(), subviews().end(), _scroll);
    size_t index = size_t(at - subviews().begin());
    insertSubviewAtIndex(_bottomWidget, index);
    insertSubviewAtIndex(_topWidget, index + 2);
    placeLozenge();
}

float GXListControl::glowAllowance() const {
    float bottom = 0, top = 0;
    for (GXSelectionLozengeLayer* widget : {_topWidget.get(), _bottomWidget.get()}) {
        if (!widget) continue;
        bottom = std::max(bottom, widget->bottomGlowHeight());
        top = std::max(top, widget->topGlowHeight());
    }
    return bottom + top;
}

float GXListControl::listHeightToMaximum(float maximum) const {
    float g = glowAllowance();
    if (maximum - g < 0) return 0;
    float room = maximum - g, used = 0;
    for (const auto& row : _rows) {
        if (used + row.height > room) break;
        used += row.height;
    }
    return g + used;
}

bool GXListControl::moveSelection(int direction) {
    for (int64_t i = _selection + direction; i >= 0 && i < int64_t(_rows.size()); i += direction) {
        if (!_rows[size_t(i)].control->acceptsFocus()) continue;
        setSelection(i);
        GXSoundHandler::playSound(kFocusMoveSound);
        return true;
    }
    return false;
}

bool GXListControl::gxEventAction(GXEvent& event) {
    if (!active()) return false;
    pf::Ref<GXListControl> protectedThis(this);
    int32_t action = event.remoteAction();
    if (isUp(action) || isDown(action)) {
        int32_t value = event.value();
        if (value == kGXEventValueButtonUp) return true;
        if (value == kGXEventValueButtonDown || value == kGXEventValueRepeat)
            if (moveSelection(isUp(action) ? -1 : 1)) return true;
        // At an end the press goes on, so that the screen can move the focus elsewhere.
        return GXControl::gxEventAction(event);
    }
    return GXControl::gxEventAction(event);
}

std::vector<pf::Ref<pf::Object>> GXListControl::visibleRowsAndRange(GXIndexRange* range) const {
    std::vector<pf::Ref<pf::Object>> rows;
    for (const auto& row : _rows) rows.push_back(row.control);
    if (range) *range = {0, _rows.size()};
    return rows;
}
