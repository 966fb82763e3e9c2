#pragma once

#include "platform/base/IndexPath.h"
#include "platform/base/Object.h"
#include "ui/lists/GXListView.h"
#include "youtube/WQUYTListSection.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class GXControl;
class GXControllerStack;
class GXMenuItem;
class WQUYTAssetsInfo;

class WQUYTListDataSourceAspect;

// The screen behind a list: it loads the next page of a section when asked.
class WQUYTListDataSourceAspectDelegate {
public:
    // YES when a page load was started; the screen answers through moreAssetsAvailable or
    // moreAssetsFailed with the section's time stamp.
    virtual bool listDataSourceAspectLoadMoreItemsForSectionCount(WQUYTListDataSourceAspect&, int32_t section,
                                                                  int32_t count) = 0;

protected:
    ~WQUYTListDataSourceAspectDelegate() = default;
};

// The event actions the aspect tells apart.
inline constexpr int32_t kWQUYTActionPlay = 10;
inline constexpr int32_t kWQUYTActionSelect = 12;
// The menu-row accessories it sets.
inline constexpr int32_t kWQUYTAccessoryMenuArrow = 1;
inline constexpr int32_t kWQUYTAccessorySpinner = 6;

// Feeds one list of the channel from an ordered array of sections, each with a handler named by
// the screen's closure: it answers the list, appends a more row to paged sections, asks the
// delegate for the next page and merges pages as they come (dropping those of an older set of
// sections), keeps a selection that waits for data as the spinning row, and fills the preview
// pane. Failures are told with one alert that never shows the raw error. Main thread.
class WQUYTListDataSourceAspect final : public pf::Object,
                                        public GXListViewDataSource,
                                        public GXListViewDelegate {
public:
    using HandlerSelecting = std::function<pf::IRef<WQUYTListSectionHandling>(int32_t section)>;
    using PreviewSetting = std::function<void(const pf::Ref<GXControl>& preview)>;
    static constexpr int32_t kPageSize = 20;
    // Lists stop offering pages at this many assets, whatever the service's total.
    static constexpr size_t kMaximumAssets = 1000;

    WQUYTListDataSourceAspect(const pf::Ref<GXListView>& listView, pf::Ref<GXControllerStack> controllerStack);
    ~WQUYTListDataSourceAspect() override;

    pf::Ref<GXListView> listView() const { return _listView.strongRef(); }
    const std::vector<pf::Ref<WQUYTListSection>>& sections() const { return _sections; }
    // Replaces the sections, forgets pages in flight and a pending selection, stamps each assets
    // section with now (so answers to older requests are dropped) and reloads the list.
    void setSections(std::vector<pf::Ref<WQUYTListSection>> sections);
    void setSectionHandlerSelecting(HandlerSelecting selecting) { _sectionHandlerSelecting = std::move(selecting); }
    void setDelegate(pf::IWeak<WQUYTListDataSourceAspectDelegate> delegate) { _delegate = std::move(delegate); }
    const pf::Ref<GXControl>& defaultPreviewControl() const { return _defaultPreviewControl; }
    void setDefaultPreviewControl(pf::Ref<GXControl> control) { _defaultPreviewControl = std::move(control); }
    void setPreviewSetting(PreviewSetting setting) { _previewSetting = std::move(setting); }

    // The first row, section by section, whose item identifier is the one given; null for none.
    pf::Ref<pf::IndexPath> indexForItemID(const std::string& itemID);
    void selectItemAtIndex(const pf::IndexPath& path);
    void selectItemAtIndexAction(const pf::IndexPath& path, int32_t action);
    bool loadMoreItemsForSection(int32_t section) { return _loadMoreItemsForAssetsSectionCount(section, kPageSize); }
    void moreAssetsAvailableForSection(const pf::Ref<WQUYTAssetsInfo>& page, int32_t section);
    void moreAssetsFailedForSectionTimeStamp(const pf::Error* error, int32_t section,
                                             std::optional<pf::Date> timeStamp);
    void discardPendingAction() { _setSpinningRowAction(nullptr, 0); }
    // The data the spinning row waited for is in: repeats its selection, and refreshes the
    // preview of the row when it is the list's selected one.
    void resolvePendingActionsForIndex(const pf::IndexPath& path);
    const pf::Ref<pf::IndexPath>& spinningRow() const { return _spinningRow; }
    bool isSectionBeingLoaded(int32_t section) const { return _sectionsBeingLoaded.count(section) != 0; }
    // The alert of a failure the user cannot mend: the generic failure over "YTServerError", or
    // over the text given.
    void _showError() { _showErrorWithText(std::nullopt); }
    void _showErrorWithText(const std::optional<std::string>& text);
    pf::Ref<GXMenuItem> _moreItemForAssetsSection(const WQUYTAssetsListSection& section) const;

    // The list's questions.
    std::optional<int32_t> numberOfSectionsInList(GXListView&) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<std::string> listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<pf::Ref<pf::IndexPath>> listIndexPathForItemID(GXListView&, const std::string& itemID) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView&, const pf::IndexPath* path) override;

private:
    WQUYTListSection* sectionAt(int32_t section) const;
    WQUYTAssetsListSection* assetsSectionAt(int32_t section) const;
    pf::IRef<WQUYTListSectionHandling> handlerFor(int32_t section) const;
    bool isMoreRow(const pf::IndexPath& path) const;
    static bool canLoadMore(const WQUYTAssetsListSection& section);
    static bool showsMoreRow(const WQUYTAssetsListSection& section);
    int32_t rowCount(int32_t section) const;
    bool _loadMoreItemsForAssetsSectionCount(int32_t section, int32_t count);
    // Whether an answer stamped so is for the section's current request; forgets the request.
    bool acceptAnswer(int32_t section, const std::optional<pf::Date>& timeStamp);
    void reloadUnlessLowerSectionLoading(int32_t section);
    void _itemSelectedAction(const pf::IndexPath& path, int32_t action);
    void _setSpinningRowAction(pf::Ref<pf::IndexPath> path, int32_t action);
    void _loadPreviewForItem(const pf::IndexPath& path);
    GXMenuItem* visibleMenuItem(const pf::IndexPath& path) const;

    pf::Weak<GXListView> _listView;
    // Weak: the stack holds the screen that holds this aspect.
    pf::Weak<GXControllerStack> _controllerStack;
    std::vector<pf::Ref<WQUYTListSection>> _sections;
    HandlerSelecting _sectionHandlerSelecting;
    pf::IWeak<WQUYTListDataSourceAspectDelegate> _delegate;
    pf::Ref<GXControl> _defaultPreviewControl;
    PreviewSetting _previewSetting;
    std::set<int32_t> _sectionsBeingLoaded;
    pf::Ref<pf::IndexPath> _spinningRow;
    int32_t _spinningRowAction = 0;
};
