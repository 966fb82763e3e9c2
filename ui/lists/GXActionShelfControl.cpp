#include "ui/lists/GXActionShelfControl.h"

#include "platform/base/IndexPath.h"
#include "ui/lists/GXProviderDataSourceAdapter.h"
#include "ui/lists/IndexPathGXAdditions.h"

namespace {
constexpr const char* kPlayButtonIdentifier = "PlayButton";
}

GXActionShelfControl::GXActionShelfControl() = default;
GXActionShelfControl::~GXActionShelfControl() = default;

void GXActionShelfControl::configureCoverflowMarginForPreferredItemWidth(double width) {
    _preferredItemWidth = width;
    GXMediaShelfView::configureCoverflowMarginForPreferredItemWidth(width);
}

void GXActionShelfControl::setDataSource(pf::Ref<GXProviderDataSourceAdapter> source) {
    _ownedDataSource = std::move(source);
    GXMediaShelfView::setDataSource(pf::IWeak<GXMediaShelfViewDataSource>(_ownedDataSource));
}

pf::Ref<GXProviderDataSourceAdapter> GXActionShelfControl::delegate() const { return _delegateAdapter.strongRef(); }

void GXActionShelfControl::setDelegate(GXProviderDataSourceAdapter* delegate) {
    _delegateAdapter = pf::Weak<GXProviderDataSourceAdapter>(delegate);
}

void GXActionShelfControl::reloadData() {
    _calls.push_back("reloadData");
    GXMediaShelfView::reloadData();
}

void GXActionShelfControl::updatePersistentSavedSelection() {
    _calls.push_back("update");
    GXMediaShelfView::updatePersistentSavedSelection();
}

void GXActionShelfControl::restorePersistentSavedSelection() {
    _calls.push_back("restore");
    (void)GXMediaShelfView::restorePersistentSavedSelection();  // nothing saved: the row stays as it is
}

void GXActionShelfControl::setFocusedIndexPath(const pf::Ref<pf::IndexPath>& path) {
    if (path) GXMediaShelfView::setFocusedIndexPath(*path);
}

void GXActionShelfControl::layoutSubcontrols() {
    GXMediaShelfView::layoutSubcontrols();
    const auto& children = subviews();
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i]->identifier() != kPlayButtonIdentifier) continue;
        GXMediaShelfView::setFocusedIndexPath(*indexPathForColumnInSection(int32_t(i), 0));
        break;
    }
}

GXControl* GXActionShelfControl::focusedControlForEventFocusPoint(GXEvent& event, pf::Point& focusPoint) {
    if (focusedControl()) {
        if (auto path = focusedIndexPath()) _previousIndex = column(*path);
        return GXMediaShelfView::focusedControlForEventFocusPoint(event, focusPoint);
    }
    const auto& children = subviews();
    if (_style == 0 && !children.empty()) return children.front().get();
    if (_style == 1) {
        if (children.size() > size_t(std::max(0, _previousIndex))) return children[size_t(_previousIndex)].get();
        if (!children.empty()) return children.back().get();
    }
    return GXMediaShelfView::focusedControlForEventFocusPoint(event, focusPoint);
}
