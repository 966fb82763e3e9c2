/*
 * Turns a list's questions into lookups in the current sections and their handlers, and the user's
 * choices into page loads or handler calls. A page request goes from the more row to the delegate,
 * marks its section in _sectionsBeingLoaded, and comes back through acceptAnswer, which admits a
 * page only while the mark stands and the time stamp agrees. A handler that has to wait for data
 * defers: the row spins until resolvePendingActionsForIndex repeats the action or the focus moves
 * elsewhere. Both kinds of waiting are kept by position, so setSections forgets them together with
 * the old sections.
 */
#include "youtube/WQUYTListDataSourceAspect.h"

#include "platform/base/Format.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMenuItem.h"
#include "youtube/GXThemeInfoYTAdditions.h"
#include "youtube/WQUYTAssetsInfo.h"

#include <algorithm>

namespace {

// Null when the section has no string under the key, so that callers can leave the text out.
std::optional<std::string> localisedResource(const WQUYTListSection& section, const char* key) {
    pf::Value text = section.resourceForKey(key);
    if (!text.isString()) return std::nullopt;
    return GXLocalizedString(text.stringValue());
}

}  // namespace

WQUYTListDataSourceAspect::WQUYTListDataSourceAspect(const pf::Ref<GXListView>& listView,
                                                     pf::Ref<GXControllerStack> controllerStack)
    : _listView(listView), _controllerStack(std::move(controllerStack)) {
    if (listView) {
        listView->setDataSource(pf::IWeak<GXListViewDataSource>(this));
        listView->setDelegate(pf::IWeak<GXListViewDelegate>(this));
    }
}

WQUYTListDataSourceAspect::~WQUYTListDataSourceAspect() = default;

WQUYTListSection* WQUYTListDataSourceAspect::sectionAt(int32_t section) const {
    if (section < 0 || size_t(section) >= _sections.size()) return nullptr;
    return _sections[size_t(section)].get();
}

WQUYTAssetsListSection* WQUYTListDataSourceAspect::assetsSectionAt(int32_t section) const {
    return dynamic_cast<WQUYTAssetsListSection*>(sectionAt(section));
}

pf::IRef<WQUYTListSectionHandling> WQUYTListDataSourceAspect::handlerFor(int32_t section) const {
    return _sectionHandlerSelecting ? _sectionHandlerSelecting(section) : nullptr;
}

bool WQUYTListDataSourceAspect::canLoadMore(const WQUYTAssetsListSection& section) {
    const pf::Ref<WQUYTAssetsInfo>& info = section.assetsInfo();
    // Without info the first page is still to come, so loading is allowed. With it both limits
    // count: 40 of 55 results allows another page, 55 of 55 does not, and 1000 held assets stop it
    // whatever the total.
    return !info || (info->count() < info->totalQueryResults() && info->assets().size() < kMaximumAssets);
}

bool WQUYTListDataSourceAspect::showsMoreRow(const WQUYTAssetsListSection& section) {
    // A section waiting for its first page has no info and so no more row, though canLoadMore
    // would let it load.
    return section.assetsInfo() && section.requestsPageLoad() && canLoadMore(section);
}

bool WQUYTListDataSourceAspect::isMoreRow(const pf::IndexPath& path) const {
    WQUYTAssetsListSection* section = assetsSectionAt(path.section());
    // The more row sits one past the assets: with 25 assets, rows 0 to 24 are theirs and row 25 is
    // the more row.
    return section && section->assetsInfo() && showsMoreRow(*section) &&
           size_t(path.row()) == section->assetsInfo()->assets().size();
}

int32_t WQUYTListDataSourceAspect::rowCount(int32_t index) const {
    if (WQUYTAssetsListSection* section = assetsSectionAt(index)) {
        if (!section->assetsInfo()) return 0;
        return int32_t(section->assetsInfo()->assets().size()) + (showsMoreRow(*section) ? 1 : 0);
    }
    if (auto* custom = dynamic_cast<WQUYTCustomListSection*>(sectionAt(index))) return int32_t(custom->numberOfItems());
    return 0;
}

void WQUYTListDataSourceAspect::setSections(std::vector<pf::Ref<WQUYTListSection>> sections) {
    _sections = std::move(sections);
    // Positions kept for the old sections would name other rows in the new ones. The spinning row
    // is dropped without touching its accessory, because the reload below asks for the rows
    // afresh.
    _sectionsBeingLoaded.clear();
    _spinningRow = nullptr;
    _spinningRowAction = 0;
    pf::Date now = pf::Date::now();
    for (const auto& section : _sections)
        if (auto* assets = dynamic_cast<WQUYTAssetsListSection*>(section.get()); assets && assets->assetsInfo())
            assets->assetsInfo()->setTimeStamp(now);
    pf::Ref<GXListView> list = listView();
    if (list) list->reload();
    // With no row selected, nothing would replace the preview of an old row, so the pane is
    // emptied here.
    if (_previewSetting && (!list || !list->selectedIndexPath())) _previewSetting(nullptr);
}

pf::Ref<pf::IndexPath> WQUYTListDataSourceAspect::indexForItemID(const std::string& itemID) {
    for (int32_t s = 0; s < int32_t(_sections.size()); ++s) {
        pf::IRef<WQUYTListSectionHandling> handler = handlerFor(s);
        if (!handler) continue;
        for (int32_t row = 0, rows = rowCount(s); row < rows; ++row) {
            pf::Ref<pf::IndexPath> path = pf::IndexPath::make(s, row);
            if (isMoreRow(*path)) continue;
            if (handler->itemIDForIndex(*path) == itemID) return path;
        }
    }
    return nullptr;
}

void WQUYTListDataSourceAspect::selectItemAtIndex(const pf::IndexPath& path) {
    pf::Ref<GXListView> list = listView();
    if (!list) return;
    list->selectRowAtIndexPath(path);
    list->updatePersistentSavedSelection();
}

void WQUYTListDataSourceAspect::selectItemAtIndexAction(const pf::IndexPath& path, int32_t action) {
    selectItemAtIndex(path);
    _itemSelectedAction(path, action);
}

GXMenuItem* WQUYTListDataSourceAspect::visibleMenuItem(const pf::IndexPath& path) const {
    pf::Ref<GXListView> list = listView();
    return list ? dynamic_cast<GXMenuItem*>(list->visibleRowAtIndexPath(path)) : nullptr;
}

bool WQUYTListDataSourceAspect::_loadMoreItemsForAssetsSectionCount(int32_t index, int32_t count) {
    // A load under way counts as started, so choosing the more row again asks for no second page.
    if (_sectionsBeingLoaded.count(index)) return true;
    WQUYTAssetsListSection* section = assetsSectionAt(index);
    if (!section || !canLoadMore(*section)) return false;
    if (showsMoreRow(*section)) {
        pf::Ref<pf::IndexPath> more = pf::IndexPath::make(index, int32_t(section->assetsInfo()->assets().size()));
        if (GXMenuItem* row = visibleMenuItem(*more)) row->addAccessoryOfType(kWQUYTAccessorySpinner);
    }
    pf::IRef<WQUYTListDataSourceAspectDelegate> delegate = _delegate.strongRef();
    if (!delegate || !delegate->listDataSourceAspectLoadMoreItemsForSectionCount(*this, index, count)) return false;
    // Marked only after the delegate has agreed, so the delegate must answer after it has
    // returned: acceptAnswer drops an answer given from inside the call.
    _sectionsBeingLoaded.insert(index);
    return true;
}

bool WQUYTListDataSourceAspect::acceptAnswer(int32_t index, const std::optional<pf::Date>& timeStamp) {
    WQUYTAssetsListSection* section = assetsSectionAt(index);
    if (!section) return false;
    const pf::Ref<WQUYTAssetsInfo>& info = section->assetsInfo();
    // Without info only an unstamped answer can be ours: a stamped one was asked for by an
    // earlier set of sections.
    if (!info && timeStamp) return false;
    // An answer that comes twice, or after setSections with no new request, finds no mark and is
    // dropped.
    if (!_sectionsBeingLoaded.count(index)) return false;
    // If sections stamped T1 asked for a page and were replaced by ones stamped T2 that asked
    // again, the mark is there but the stamps differ. The late answer is dropped, and the mark
    // stays for the right one.
    if (info && info->timeStamp() != timeStamp) return false;
    _sectionsBeingLoaded.erase(index);
    return true;
}

void WQUYTListDataSourceAspect::reloadUnlessLowerSectionLoading(int32_t index) {
    // The set is ordered, so its first element is the lowest section still loading. If section 2
    // answers while 0 loads, the list waits, and the answer for 0 reloads it with both; if section
    // 1 answers while 3 loads, it reloads at once.
    if (!_sectionsBeingLoaded.empty() && *_sectionsBeingLoaded.begin() < index) return;
    if (pf::Ref<GXListView> list = listView()) list->reload();
}

void WQUYTListDataSourceAspect::moreAssetsAvailableForSection(const pf::Ref<WQUYTAssetsInfo>& page, int32_t index) {
    if (!page || !acceptAnswer(index, page->timeStamp())) return;
    WQUYTAssetsListSection* section = assetsSectionAt(index);
    if (const pf::Ref<WQUYTAssetsInfo>& info = section->assetsInfo()) {
        // The info object stays, and with it the stamp and the total; only assets and count grow.
        // A changed stamp would no longer match the one that set this section's requests apart.
        std::vector<pf::Ref<pf::Object>> assets = info->assets();
        assets.insert(assets.end(), page->assets().begin(), page->assets().end());
        info->setAssets(std::move(assets));
        info->setCount(info->count() + page->count());
    } else {
        // The first page becomes the section's info, so it needs a stamp of its own, by which the
        // answers to later requests are recognised.
        page->setTimeStamp(pf::Date::now());
        section->setAssetsInfo(page);
    }
    reloadUnlessLowerSectionLoading(index);
    // The handler hears of the page even if the reload was put off, and gets the section's merged
    // info rather than the new page alone.
    if (pf::IRef<WQUYTListSectionHandling> handler = handlerFor(index))
        handler->moreAssetsAvailableForSection(section->assetsInfo().get(), index);
}

void WQUYTListDataSourceAspect::moreAssetsFailedForSectionTimeStamp(const pf::Error* error, int32_t index,
                                                                    std::optional<pf::Date> timeStamp) {
    if (!acceptAnswer(index, timeStamp)) return;
    // The mark is already gone, so a reload builds the more row without its spinner and the page
    // can be asked for again.
    reloadUnlessLowerSectionLoading(index);
    pf::IRef<WQUYTListSectionHandling> handler = handlerFor(index);
    if (!handler || !handler->moreAssetsFailedForSection(error, index)) _showError();
}

pf::Ref<GXMenuItem> WQUYTListDataSourceAspect::_moreItemForAssetsSection(const WQUYTAssetsListSection& section) const {
    const pf::Ref<WQUYTAssetsInfo>& info = section.assetsInfo();
    int64_t count = info ? info->count() : 0;
    int64_t total = info ? info->totalQueryResults() : 0;
    // With 40 of 55 results loaded, 15 remain, less than a page, so the row offers 41 to 55; with
    // 40 of 200 it offers 41 to 60.
    int64_t next = std::min<int64_t>(total - count, kPageSize);
    std::optional<std::string> text;
    if (next == 1) {
        text = localisedResource(section, "moreSingleTitle");
    } else if (auto format = localisedResource(section, "moreNToMTitle")) {
        text = pf::format(*format, int(count + 1), int(count + next));
    }
    std::optional<std::string> detail;
    if (total - count - 1 == 0) {
        detail = localisedResource(section, "moreSingleRemainingSubTitle");
    } else {
        // An exact total lets the row tell what remains, 15 for 40 of 55. Against a rounded total
        // such a difference would mislead, so the approximate total is told instead.
        int64_t approximate = ytApproximateTotalResults(total);
        if (approximate == total) {
            if (auto format = localisedResource(section, "moreNRemainingSubTitle"))
                detail = pf::format(*format, ytFormattedTotalResults(total - count));
        } else if (auto format = localisedResource(section, "moreNTotalSubTitle")) {
            detail = pf::format(*format, ytFormattedTotalResults(approximate));
        }
    }
    pf::Ref<GXMenuItem> item = GXMenuItem::control();
    item->setTextWithAttributes(text, item->centeredTextAttributes());
    item->setDetailedTextWithAttributes(detail, GXMenuItem::centeredDetailedTextAttributes());
    return item;
}

void WQUYTListDataSourceAspect::_itemSelectedAction(const pf::IndexPath& path, int32_t action) {
    if (isMoreRow(path)) {
        if (action == kWQUYTActionSelect) _loadMoreItemsForAssetsSectionCount(path.section(), kPageSize);
        return;
    }
    pf::IRef<WQUYTListSectionHandling> handler = handlerFor(path.section());
    if (!handler) return;
    if (action == kWQUYTActionPlay && !handler->isItemPlayableAtIndex(path)) return;
    bool deferred = false;
    // Only false together with deferred makes the row wait; false alone ends the matter here. The
    // path is copied because the caller's reference may not outlast the wait.
    if (!handler->itemSelectedAtIndexActionDefer(path, action, &deferred) && deferred)
        _setSpinningRowAction(pf::IndexPath::make(path.indexes()), action);
}

// At most one row waits: a new one takes over from the old, whose spinner must go before its path
// is overwritten. A null path just ends the waiting.
void WQUYTListDataSourceAspect::_setSpinningRowAction(pf::Ref<pf::IndexPath> path, int32_t action) {
    if (_spinningRow)
        if (GXMenuItem* row = visibleMenuItem(*_spinningRow)) row->removeAccessoryOfType(kWQUYTAccessorySpinner);
    _spinningRow = std::move(path);
    _spinningRowAction = action;
    if (_spinningRow)
        if (GXMenuItem* row = visibleMenuItem(*_spinningRow)) row->addAccessoryOfType(kWQUYTAccessorySpinner);
}

void WQUYTListDataSourceAspect::resolvePendingActionsForIndex(const pf::IndexPath& path) {
    if (_spinningRow && _spinningRow->isEqual(path)) {
        int32_t action = _spinningRowAction;
        // Cleared before the action is repeated, since the handler may defer again and set a new
        // spinning row, which a later clearing would wipe out.
        _setSpinningRowAction(nullptr, 0);
        _itemSelectedAction(path, action);
    }
    // This also runs for a row that was not spinning, so that a preview its handler deferred is
    // asked for again once the data is in.
    pf::Ref<GXListView> list = listView();
    pf::Ref<pf::IndexPath> selected = list ? list->selectedIndexPath() : nullptr;
    if (selected && selected->isEqual(path)) _loadPreviewForItem(path);
}

void WQUYTListDataSourceAspect::_loadPreviewForItem(const pf::IndexPath& path) {
    if (!_previewSetting) return;
    if (isMoreRow(path)) {
        _previewSetting(_defaultPreviewControl);
        return;
    }
    pf::IRef<WQUYTListSectionHandling> handler = handlerFor(path.section());
    // A deferred preview leaves the pane as it is until the row is resolved; no preview and no
    // deferral brings the default.
    bool deferred = false;
    pf::Ref<GXControl> preview = handler ? handler->previewForIndexDefer(path, &deferred) : nullptr;
    if (preview)
        _previewSetting(preview);
    else if (!deferred)
        _previewSetting(_defaultPreviewControl);
}

void WQUYTListDataSourceAspect::_showErrorWithText(const std::optional<std::string>& text) {
    pf::Ref<GXControllerStack> stack = _controllerStack.strongRef();
    if (!stack) return;
    std::string primary = GXLocalizedStringManager::gexloLocalizedStringForKeyInFile("300", "GXErrorFailureReasons");
    stack->pushController(GXAlertController::alertOfTypeTitledPrimaryTextSecondaryText(
        GXAlertTypeError, std::nullopt, primary, text ? *text : GXLocalizedString("YTServerError")));
}

// MARK: The list's questions

std::optional<int32_t> WQUYTListDataSourceAspect::numberOfSectionsInList(GXListView&) {
    return int32_t(_sections.size());
}

std::optional<int32_t> WQUYTListDataSourceAspect::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return rowCount(section);
}

std::optional<pf::Ref<GXControl>> WQUYTListDataSourceAspect::listSectionHeaderForSection(GXListView&, int32_t index) {
    WQUYTListSection* section = sectionAt(index);
    if (!section || !section->shouldDisplaySectionDivderHint() || rowCount(index) < 1) return pf::Ref<GXControl>();
    pf::Value title = section->resourceForKey("title");
    // The first section needs a title to get a header; a later one without a title gets a bare
    // divider that parts it from the section above.
    if (index == 0 && !title.isString()) return pf::Ref<GXControl>();
    auto divider = pf::make<GXHorizontalDividerControl>();
    if (title.isString()) divider->setLabel(title.stringValue());
    return pf::Ref<GXControl>(divider);
}

std::optional<pf::Ref<GXControl>> WQUYTListDataSourceAspect::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                          const pf::IndexPath& path) {
    if (isMoreRow(path)) {
        pf::Ref<GXMenuItem> more = _moreItemForAssetsSection(*assetsSectionAt(path.section()));
        // A page still loading keeps its spinner across a reload.
        if (_sectionsBeingLoaded.count(path.section())) more->addAccessoryOfType(kWQUYTAccessorySpinner);
        return pf::Ref<GXControl>(more);
    }
    pf::IRef<WQUYTListSectionHandling> handler = handlerFor(path.section());
    if (!handler) return pf::Ref<GXControl>();
    pf::Ref<GXControl> item = handler->itemForIndex(path);
    // A row rebuilt while it waits gets its spinner again, since the handler's new item does not
    // carry it.
    if (_spinningRow && _spinningRow->isEqual(path))
        if (auto* row = dynamic_cast<GXMenuItem*>(item.get())) row->addAccessoryOfType(kWQUYTAccessorySpinner);
    return item;
}

std::optional<std::string> WQUYTListDataSourceAspect::listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) {
    if (isMoreRow(path)) return std::nullopt;
    pf::IRef<WQUYTListSectionHandling> handler = handlerFor(path.section());
    return handler ? handler->itemIDForIndex(path) : std::nullopt;
}

std::optional<pf::Ref<pf::IndexPath>> WQUYTListDataSourceAspect::listIndexPathForItemID(GXListView&,
                                                                                       const std::string& itemID) {
    return indexForItemID(itemID);
}

std::optional<float> WQUYTListDataSourceAspect::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath& path) {
    if (isMoreRow(path)) return GXThemeInfo::sharedTheme()->twoLineRowHeight();
    pf::IRef<WQUYTListSectionHandling> handler = handlerFor(path.section());
    std::optional<float> height = handler ? handler->itemHeightForIndex(path) : std::nullopt;
    return height.value_or(0.0f);
}

// A null path gives up the waiting row as well, and leaves the preview as it is.
bool WQUYTListDataSourceAspect::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    // Moving away gives up a row waiting to open; the list's own later report of the row just
    // chosen (its selection moves the focus there) does not.
    if (!path || !_spinningRow || !_spinningRow->isEqual(*path)) discardPendingAction();
    if (path) _loadPreviewForItem(*path);
    return true;
}

bool WQUYTListDataSourceAspect::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (path) _itemSelectedAction(*path, kWQUYTActionSelect);
    return path != nullptr;
}

// False means that there was no path; a row that can't be played still returns true.
bool WQUYTListDataSourceAspect::listDidPlayItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (path) _itemSelectedAction(*path, kWQUYTActionPlay);
    return path != nullptr;
}
