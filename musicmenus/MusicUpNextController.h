#pragma once

#include "music/KRXPlayQueueTrackList.h"
#include "platform/base/IndexPath.h"
#include "platform/base/Value.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <optional>
#include <string>

class GXMediaMenuView;
namespace pf {
class Notification;
}

// The Up Next list: what plays after the current song, the user's queued songs first (under a
// clear row) and then the songs of the list playback goes back to. Songs can be removed, played
// now or next, moved into or out of the queue, and reordered in an edit mode driven by Up and
// Down. It reads and changes the queue only through the play queue, and it closes itself when it
// finds nothing left to list. Main thread.
class MusicUpNextController final : public GXViewController, public GXListViewDataSource, public GXListViewDelegate {
public:
    enum Section : int32_t { kClearSection = 0, kQueuedSection = 1, kBackToSection = 2 };
    static constexpr uint32_t kNoTrackList = 2147483647;

    MusicUpNextController();

    GXMediaMenuView* mediaMenuView() const { return _mediaMenuView.get(); }
    bool editMode() const { return _editMode; }
    uint32_t manualQueueCount() const { return _manualQueueCount; }
    // Up Next position of a row; kNoTrackList for the clear row.
    uint32_t positionForIndexPath(const pf::IndexPath& path) const;

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    bool gxEventAction(GXEvent& event) override;
    std::vector<pf::IRef<GXProvider>> providersForContextMenu() override;
    void _handleContextMenuSelection(const pf::Value& sender);

    std::optional<int32_t> numberOfSectionsInList(GXListView&) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView&, int32_t section) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    // The queue actions on the selected song.
    void _playCurrentSelectionNow();
    void _playCurrentSelectionNext();
    void _addCurrentSelectionToQueue();
    void _removeCurrentSelection();
    void _purge();
    void _enterEditMode();
    void _leaveEditMode();

protected:
    ~MusicUpNextController() override;

private:
    size_t _listedCount() const { return _queuedAssets ? _queuedAssets->size() : 0; }
    bool _hasQueue() const { return _manualQueueCount != 0 && _manualQueueCount != kNoTrackList; }
    uint32_t _queueCount() const { return _manualQueueCount == kNoTrackList ? 0 : _manualQueueCount; }
    uint32_t _currentlySelectedIndex() const;
    KRXPlayQueueTrackList::Asset _assetAt(uint32_t position) const;
    pf::Ref<pf::IndexPath> _indexPathForPosition(uint32_t position, uint32_t queueCount) const;
    void _reenqueueSelection(int32_t action);
    void _moveSelection(bool up);
    void _loadData();
    void _refresh();
    void _redraw();
    void _refreshWithSelectedIndexPath(const pf::Ref<pf::IndexPath>& path);
    void _showPreviewForPath(const pf::IndexPath& path);
    void _popIfTop();
    void _queueChanged(pf::Notification* notification);
    void _mediaChanged(pf::Notification* notification);

    pf::Ref<GXMediaMenuView> _mediaMenuView;
    std::optional<KRXPlayQueueTrackList::MediaList> _queuedAssets;
    uint32_t _manualQueueCount = kNoTrackList;
    bool _editMode = false;
    pf::Ref<pf::IndexPath> _refreshIndexPath;
};
