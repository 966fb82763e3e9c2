#include "musicmenus/MusicUpNextController.h"

#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMusicContextMenuUtility.h"
#include "music/KRXPlayQueue.h"
#include "music/MusicController.h"
#include "musicmenus/MusicMenusSupport.h"
#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataItem.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/lists/GXModalMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>
#include <set>

namespace {

using musicmenus::kLimitSound;
using musicmenus::kSelectionSound;
constexpr double kEmptyPopDelay = 0.001;

constexpr const char* kRemoveItem = "_removeCurrentSelection";
constexpr const char* kPlayNow = "_playCurrentSelectionNow";
constexpr const char* kPlayNext = "_playCurrentSelectionNext";
constexpr const char* kAddToQueue = "_addCurrentSelectionToQueue";
constexpr const char* kPurge = "_purge";

pf::Ref<KRXDataItem> itemOf(const KRXPlayQueueTrackList::Asset& asset) {
    auto* wrapping = dynamic_cast<GXKRXMediaItem*>(asset.get());
    return wrapping ? wrapping->mediaItemRef() : nullptr;
}

pf::Value assetValue(const KRXPlayQueueTrackList::Asset& asset) { return pf::Value(asset.object()); }

bool sameList(const std::optional<KRXPlayQueueTrackList::MediaList>& a,
              const std::optional<KRXPlayQueueTrackList::MediaList>& b) {
    if (!a || !b) return false;
    if (a->size() != b->size()) return false;
    for (size_t i = 0; i < a->size(); ++i)
        if ((*a)[i].get() != (*b)[i].get()) return false;
    return true;
}

// A song row whose drag handle shows only while the row has the focus.
class UpNextSongRow final : public GXModalMenuItem {
public:
    void controlWasFocused() override {
        GXModalMenuItem::controlWasFocused();
        if (GXControl* handle = modeSwitch()) handle->setHidden(false);
    }
    void controlWasUnfocused() override {
        GXModalMenuItem::controlWasUnfocused();
        if (GXControl* handle = modeSwitch()) handle->setHidden(true);
    }

private:
    ~UpNextSongRow() override = default;
};

}  // namespace

MusicUpNextController::MusicUpNextController() : _mediaMenuView(pf::make<GXMediaMenuView>()) {
    _mediaMenuView->setTitle(GXLocalizedString("QueueUpNext"));
    pf::Ref<MusicUpNextController> self(this);
    _mediaMenuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _mediaMenuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    setView(_mediaMenuView);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &MusicUpNextController::_queueChanged, GXMPCurrentPlaylistChanged, nullptr);
    _loadData();
}

MusicUpNextController::~MusicUpNextController() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void MusicUpNextController::controlWasActivated() {
    GXViewController::controlWasActivated();
    _editMode = false;
    _refresh();
    if (_listedCount() == 0) {
        pf::Weak<MusicUpNextController> weak(this);
        pf::RunLoop::main()->performAfterDelay(kEmptyPopDelay, [weak] {
            if (auto screen = weak.strongRef()) screen->_popIfTop();
        });
    }
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &MusicUpNextController::_mediaChanged, GXMPCurrentAssetChanged, nullptr);
}

void MusicUpNextController::controlWasDeactivated() {
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXMPCurrentAssetChanged, nullptr);
    GXViewController::controlWasDeactivated();
}

// The screen takes itself away only while it is the one on top: a screen pushed over it stays.
void MusicUpNextController::_popIfTop() {
    GXControllerStack* controllers = stack();
    if (!controllers || controllers->peekController() != this) return;
    controllers->removeController(pf::Ref<GXController>(this));
}

// Rows and positions.

uint32_t MusicUpNextController::positionForIndexPath(const pf::IndexPath& path) const {
    if (path.section() == kQueuedSection) return uint32_t(path.row());
    if (path.section() == kBackToSection) return _queueCount() + uint32_t(path.row());
    return kNoTrackList;
}

uint32_t MusicUpNextController::_currentlySelectedIndex() const {
    pf::Ref<pf::IndexPath> path = _mediaMenuView->list()->selectedIndexPath();
    if (!path) return kNoTrackList;
    const uint32_t position = positionForIndexPath(*path);
    return position < _listedCount() ? position : kNoTrackList;
}

KRXPlayQueueTrackList::Asset MusicUpNextController::_assetAt(uint32_t position) const {
    if (!_queuedAssets || position >= _queuedAssets->size()) return nullptr;
    return (*_queuedAssets)[position];
}

pf::Ref<pf::IndexPath> MusicUpNextController::_indexPathForPosition(uint32_t position, uint32_t queueCount) const {
    if (position < queueCount) return pf::IndexPath::make(kQueuedSection, int32_t(position));
    return pf::IndexPath::make(kBackToSection, int32_t(position - queueCount));
}

std::optional<int32_t> MusicUpNextController::numberOfSectionsInList(GXListView&) {
    return _queueCount() < _listedCount() ? 3 : 2;
}

std::optional<int32_t> MusicUpNextController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    const size_t listed = _listedCount();
    const size_t queued = _queueCount();
    if (section == kClearSection) return _hasQueue() ? 1 : 0;
    if (section == kQueuedSection) return int32_t(std::min(listed, queued));
    if (section == kBackToSection) return queued < listed ? int32_t(listed - queued) : 0;
    return 0;
}

std::optional<pf::Ref<GXControl>> MusicUpNextController::listSectionHeaderForSection(GXListView&, int32_t section) {
    if (!_hasQueue() || section == kClearSection) return pf::Ref<GXControl>();
    auto divider = pf::make<GXHorizontalDividerControl>();
    if (section == kQueuedSection) {
        divider->setLabel(_manualQueueCount == 1 ? GXLocalizedString("QueuedSong")
                                                 : pf::format(GXLocalizedString("QueuedSongs"), int64_t(_manualQueueCount)));
    } else if (std::optional<std::string> name = KRXPlayQueue::playlistName(); name && !name->empty()) {
        divider->setLabel(pf::format(GXLocalizedString("QueueBackTo"), *name));
    }
    return pf::Ref<GXControl>(divider);
}

std::optional<float> MusicUpNextController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    return GXScaleHeightToScreen(75);
}

std::optional<pf::Ref<GXControl>> MusicUpNextController::listMenuItemForRowAtIndexPath(GXListView& list,
                                                                                     const pf::IndexPath& path) {
    if (path.section() == kClearSection) {
        auto row = GXMenuItem::control();
        row->setText(GXLocalizedString("QueuePurge"));
        return pf::Ref<GXControl>(row);
    }
    KRXPlayQueueTrackList::Asset asset = _assetAt(positionForIndexPath(path));
    pf::Ref<KRXDataItem> item = itemOf(asset);
    pf::Ref<GXMenuItem> song = item ? MusicController::songMenuItemForSong(item, true, false) : GXMenuItem::control();
    if (!item && asset) song->setText(asset->title().value_or(""));
    pf::Ref<pf::IndexPath> moving = _refreshIndexPath ? _refreshIndexPath : list.selectedIndexPath();
    if (_editMode && moving && moving->isEqual(path)) {
        song->setRightJustifiedText(std::nullopt);
        song->addAccessoryOfType(kGXMenuItemAccessoryDragBar);
        return pf::Ref<GXControl>(song);
    }
    auto row = pf::make<UpNextSongRow>();
    row->setMenuItem(song);
    std::string height = "720";
    if (KRXSettingsFacadeInterface* settings = KRXSettingsFacadeInterface::shared())
        height = settings->resourceDisplayHeight();
    auto handle = GXButtonControl::actionButtonWithImageSubtitleBadge(
        imageFromPrimaryBundle(pf::format("QueueDrag@%@", height), "png"), nullptr, nullptr);
    handle->setHidden(true);
    row->setModeSwitch(handle);
    pf::Weak<MusicUpNextController> weak(this);
    row->setOnModeSwitch([weak](GXModalMenuItem&, int32_t mode) {
        if (auto screen = weak.strongRef()) screen->_enterEditMode();
        return mode;
    });
    return pf::Ref<GXControl>(row);
}

void MusicUpNextController::_showPreviewForPath(const pf::IndexPath& path) {
    if (pf::Ref<KRXDataItem> item = itemOf(_assetAt(positionForIndexPath(path))))
        _mediaMenuView->setPreview(MusicController::previewForMediaItem(item, nullptr));
}

bool MusicUpNextController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (path && path->section() != kClearSection) _showPreviewForPath(*path);
    return true;
}

bool MusicUpNextController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    if (path->section() == kClearSection)
        _purge();
    else
        _playCurrentSelectionNow();
    return true;
}

bool MusicUpNextController::listDidPlayItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (path && path->section() != kClearSection) _playCurrentSelectionNow();
    return true;
}

// Queue actions.

void MusicUpNextController::_reenqueueSelection(int32_t action) {
    const uint32_t position = _currentlySelectedIndex();
    KRXPlayQueueTrackList::Asset asset = _assetAt(position);
    if (!asset) return;
    KRXPlayQueue::removeQueuedAssetAtIndex(position);
    KRXPlayQueue::enqueueItemAction(assetValue(asset), action);
    _loadData();
}

void MusicUpNextController::_playCurrentSelectionNow() { _reenqueueSelection(KRXPlayQueueActionPlayNow); }

void MusicUpNextController::_playCurrentSelectionNext() {
    // The first listed song plays next already.
    if (_currentlySelectedIndex() == 0) return;
    _reenqueueSelection(KRXPlayQueueActionPlayNext);
}

void MusicUpNextController::_addCurrentSelectionToQueue() { _reenqueueSelection(KRXPlayQueueActionAddToQueue); }

void MusicUpNextController::_removeCurrentSelection() {
    const uint32_t position = _currentlySelectedIndex();
    if (position == kNoTrackList) return;
    KRXPlayQueue::removeQueuedAssetAtIndex(position);
    _refresh();
}

void MusicUpNextController::_purge() {
    if (_hasQueue()) KRXPlayQueue::purge();
}

// Context menu.

std::vector<pf::IRef<GXProvider>> MusicUpNextController::providersForContextMenu() {
    const uint32_t position = _currentlySelectedIndex();
    KRXPlayQueueTrackList::Asset asset = _assetAt(position);
    if (!asset) return {};
    pf::Ref<GXMusicContextMenuUtility> utility = GXMusicContextMenuUtility::utility();
    pf::Weak<MusicUpNextController> weak(this);
    GXMusicContextMenuUtility::Selection selection = [weak](const pf::Value& sender) {
        if (auto screen = weak.strongRef()) screen->_handleContextMenuSelection(sender);
    };
    static const std::set<std::string> kKept{"StartMerrow", "BrowseArtist", "BrowseAlbum", "MelviraSetSpeaker"};
    std::vector<pf::Ref<GXControl>> kept;
    if (pf::IRef<GXProvider> menu = utility->contextMenuProviderForObject(assetValue(asset), selection))
        if (auto* mediators = dynamic_cast<GXMediatorProvider*>(menu.get()))
            for (const auto& mediator : mediators->mediators())
                if (GXControl* control = mediator->control(); control && kKept.count(control->identifier()))
                    kept.emplace_back(control);

    auto renamed = [](pf::Ref<GXMenuItem> item, const char* identifier) {
        if (item) item->setIdentifier(identifier);
        return item;
    };
    std::vector<pf::Ref<GXMenuItem>> queueItems;
    const bool queued = position < _queueCount();
    if (queued) {
        auto remove = GXMenuItem::control();
        remove->setTextWithAttributes(GXLocalizedString("QueueRemoveItem"), remove->centeredTextAttributes());
        remove->setIdentifier(kRemoveItem);
        remove->setSelectionHandler(pf::IRef<GXSelectionHandler>(
            GXInvocationSelectionHandler::handlerWithInvocation([selection](GXControl& control) {
                selection(pf::Value(pf::Ref<pf::Object>(&control)));
                return true;
            })));
        queueItems.push_back(remove);
    }
    queueItems.push_back(renamed(utility->playNowMenuItem(selection), kPlayNow));
    if (position >= 1) queueItems.push_back(renamed(utility->playNextMenuItem(selection), kPlayNext));
    if (!queued) queueItems.push_back(renamed(utility->addToQueueMenuItem(selection), kAddToQueue));
    if (_hasQueue()) queueItems.push_back(renamed(utility->purgeMenuItem(selection), kPurge));

    std::vector<pf::Ref<GXControl>> rows;
    size_t insertAt = kept.empty() ? 0 : 1;
    for (size_t i = 0; i < insertAt; ++i) rows.push_back(kept[i]);
    for (const auto& item : queueItems)
        if (item) rows.emplace_back(item);
    for (size_t i = insertAt; i < kept.size(); ++i) rows.push_back(kept[i]);

    std::vector<pf::Ref<GXControlMediator>> mediators;
    for (const auto& row : rows) mediators.push_back(GXControlMediator::mediatorWithControlIdentifier(row, row->identifier()));
    return {pf::IRef<GXProvider>(GXMediatorProvider::providerWithMediatorArray(std::move(mediators)))};
}

void MusicUpNextController::_handleContextMenuSelection(const pf::Value& sender) {
    pf::Ref<MusicUpNextController> hold(this);
    auto* control = dynamic_cast<GXControl*>(sender.objectValue().get());
    const std::string identifier = control ? control->identifier() : std::string();
    if (identifier == kRemoveItem)
        _removeCurrentSelection();
    else if (identifier == kPlayNow)
        _playCurrentSelectionNow();
    else if (identifier == kPlayNext)
        _playCurrentSelectionNext();
    else if (identifier == kAddToQueue)
        _addCurrentSelectionToQueue();
    else if (identifier == kPurge)
        _purge();
    else if (KRXPlayQueueTrackList::Asset asset = _assetAt(_currentlySelectedIndex()))
        GXMusicContextMenuUtility::utility()->handleSelectionForObjectSenderContext(
            assetValue(asset), sender.objectValue(), pf::Value(pf::Ref<pf::Object>(this)));
    dismissContextMenu();
}

// Edit mode.

void MusicUpNextController::_enterEditMode() {
    _editMode = true;
    GXListView* list = _mediaMenuView->list();
    list->setAvoidsInhibitingFocus(true);
    if (pf::Ref<pf::IndexPath> path = list->selectedIndexPath()) list->reloadItemAtIndexPath(*path);
}

void MusicUpNextController::_leaveEditMode() {
    if (!_editMode) return;
    _editMode = false;
    GXListView* list = _mediaMenuView->list();
    if (pf::Ref<pf::IndexPath> path = list->selectedIndexPath()) list->reloadItemAtIndexPath(*path);
}

bool MusicUpNextController::gxEventAction(GXEvent& event) {
    if (!_editMode || event.value() != 1) return GXViewController::gxEventAction(event);
    switch (event.remoteAction()) {
        case kGXRemoteUpButton:
        case kGXRemoteTouchUp:
            _moveSelection(true);
            return true;
        case kGXRemoteDownButton:
        case kGXRemoteTouchDown:
            _moveSelection(false);
            return true;
        case kGXRemotePlayPauseSelectButton:
        case kGXRemoteLeftButton:
            GXSoundHandler::playSound(kSelectionSound);
            _leaveEditMode();
            return true;
        default:
            return GXViewController::gxEventAction(event);
    }
}

void MusicUpNextController::_moveSelection(bool up) {
    pf::Ref<pf::IndexPath> path = _mediaMenuView->list()->selectedIndexPath();
    const uint32_t position = _currentlySelectedIndex();
    if (!path || position == kNoTrackList || (up && path->section() == kQueuedSection && path->row() == 0)) {
        GXSoundHandler::playSound(kLimitSound);
        return;
    }
    GXSoundHandler::playSound(kSelectionSound);
    const uint32_t queueCount = _queueCount();
    if (up && path->section() == kBackToSection && path->row() == 0) {
        // The first back-to song joins the queue as its last song.
        KRXPlayQueueTrackList::Asset asset = _assetAt(position);
        KRXPlayQueue::removeQueuedAssetAtIndex(position);
        KRXPlayQueue::enqueueItemAction(assetValue(asset), KRXPlayQueueActionAddToQueue);
        _refreshWithSelectedIndexPath(pf::IndexPath::make(kQueuedSection, int32_t(queueCount)));
        return;
    }
    if ((up && position == 0) || (!up && position + 1 >= _listedCount())) return;
    if (up)
        KRXPlayQueue::promoteAssetAtIndex(position);
    else
        KRXPlayQueue::demoteAssetAtIndex(position);
    _refreshWithSelectedIndexPath(_indexPathForPosition(up ? position - 1 : position + 1, queueCount));
}

// Refresh.

void MusicUpNextController::_loadData() {
    _manualQueueCount = kNoTrackList;
    _queuedAssets = KRXPlayQueue::upNext(&_manualQueueCount);
}

void MusicUpNextController::_refresh() {
    _loadData();
    if (_listedCount() == 0 && stack() && stack()->peekController() == this) {
        _popIfTop();
        return;
    }
    _redraw();
}

void MusicUpNextController::_redraw() {
    GXListView* list = _mediaMenuView->list();
    list->reload();
    pf::Ref<pf::IndexPath> path = list->selectedIndexPath();
    if (path && path->section() != kClearSection && positionForIndexPath(*path) < _listedCount())
        _showPreviewForPath(*path);
}

void MusicUpNextController::_refreshWithSelectedIndexPath(const pf::Ref<pf::IndexPath>& path) {
    _refreshIndexPath = path;
    GXListView* list = _mediaMenuView->list();
    list->setAcceptsFocus(false);
    _refresh();
    if (path) list->selectRowAtIndexPath(*path);
    list->setAcceptsFocus(true);
    _refreshIndexPath = nullptr;
}

void MusicUpNextController::_queueChanged(pf::Notification*) {
    if (!active()) return;
    uint32_t queued = kNoTrackList;
    std::optional<KRXPlayQueueTrackList::MediaList> now = KRXPlayQueue::upNext(&queued);
    if (sameList(now, _queuedAssets) && queued == _manualQueueCount) return;
    _refresh();
}

void MusicUpNextController::_mediaChanged(pf::Notification*) {
    _editMode = false;
    _refresh();
}
