#pragma once

#include "platform/base/Object.h"
#include "ui/lists/GXListControlInterface.h"

namespace pf {
class Notification;
}

// Watches one list and tells the rows on screen when to load their display information and when
// to stop, loading at most ten rows around the selection.
class GXListControlMonitor final : public pf::Object {
public:
    GXListControlMonitor() = default;

    // The list is not owned.
    void setListControl(pf::IWeak<GXListControlInterface> list);
    void cancelCurrentLoads();

    void _cancelLoads();
    void _listSelectionFinalized(pf::Notification* notification);
    void _loadImagesForOnScreenRows();
    const GXIndexRange& loadingRange() const { return _loadingRange; }

private:
    ~GXListControlMonitor() override;
    void _scrollWillStart(pf::Notification*) { _cancelLoads(); }
    void stopObserving();

    pf::IWeak<GXListControlInterface> _listControl;
    GXIndexRange _loadingRange;
    int32_t _dataCount = 0;
};
