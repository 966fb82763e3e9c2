/*
 * Loads display information for a list's rows when its selection settles and cancels it when
 * scrolling starts. Both are driven by notifications posted with the list as their object, so
 * setListControl() has to observe each list anew. _loadingRange holds the window of data indexes
 * last asked to load; it lets a repeated notification load just the rows that have come into the
 * window. The list is held weakly, so it is looked up again for each use.
 */
#include "ui/lists/GXListControlMonitor.h"

#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace {
constexpr size_t kLoadWindow = 10;
constexpr size_t kLoadWindowBefore = 5;
}  // namespace

GXListControlMonitor::~GXListControlMonitor() { stopObserving(); }

void GXListControlMonitor::stopObserving() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void GXListControlMonitor::setListControl(pf::IWeak<GXListControlInterface> list) {
    stopObserving();
    _listControl = std::move(list);
    if (auto strong = _listControl.strongRef()) {
        auto center = pf::NotificationCenter::defaultCenter();
        center->addObserverSelectorNameObject(this, &GXListControlMonitor::_scrollWillStart,
                                              ListControlScrollWillStartNotification,
                                              strong->notificationObject());
        center->addObserverSelectorNameObject(this, &GXListControlMonitor::_listSelectionFinalized,
                                              ListControlSelectionFinalizedNotification,
                                              strong->notificationObject());
    }
    _loadingRange = {};
}

void GXListControlMonitor::cancelCurrentLoads() { _cancelLoads(); }

void GXListControlMonitor::_cancelLoads() {
    if (_loadingRange.isEmpty()) return;
    if (auto list = _listControl.strongRef()) {
        // The cancel goes to the rows now in view, not only to those inside _loadingRange.
        GXIndexRange visible;
        for (auto& row : list->visibleRowsAndRange(&visible))
            if (auto* loading = dynamic_cast<GXListRowDisplayInfoLoading*>(row.get()))
                loading->cancelLoadDisplayInfo();
    }
    _loadingRange = {};
}

void GXListControlMonitor::_listSelectionFinalized(pf::Notification*) {
    _loadImagesForOnScreenRows();
}

void GXListControlMonitor::_loadImagesForOnScreenRows() {
    auto list = _listControl.strongRef();
    if (!list) return;
    pf::Ref<GXListControlMonitor> protectedThis(this);
    GXIndexRange visible;
    std::vector<pf::Ref<pf::Object>> rows = list->visibleRowsAndRange(&visible);
    int32_t count = list->dataCount();

    GXIndexRange window = visible;
    // With more rows in view than the window holds, loading starts five before the selection, cut
    // to what is visible. Selection 12 asks for indexes 7 to 16; if rows 10 to 21 are visible,
    // that leaves 10 to 16.
    if (visible.length > kLoadWindow) {
        int64_t selection = list->selection();
        size_t start = selection < int64_t(kLoadWindowBefore) ? 0
                                                              : size_t(selection) - kLoadWindowBefore;
        window = visible.intersection({start, kLoadWindow});
    }
    // After a change of row count the same index may mean another row, so the remembered window is
    // dropped and its rows load again.
    if (count != _dataCount) _loadingRange = {};
    if (window == _loadingRange) return;
    if (window.isEmpty()) {
        _cancelLoads();
        return;
    }
    for (size_t index = window.location; index < window.location + window.length; ++index) {
        if (_loadingRange.contains(index)) continue;
        // The rows vector starts at visible.location: with the first visible index 7, index 12 is
        // rows[5].
        size_t row = index - visible.location;
        if (row >= rows.size()) continue;
        if (auto* loading = dynamic_cast<GXListRowDisplayInfoLoading*>(rows[row].get()))
            loading->loadDisplayInfo();
    }
    _loadingRange = window;
    _dataCount = count;
}
