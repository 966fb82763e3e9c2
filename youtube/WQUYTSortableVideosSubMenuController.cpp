/*
 * Shows one video feed under a row of tabs, one per time filter. The selected filter decides which
 * page is shown, which filter new page documents carry and which arriving documents are accepted.
 * For each filter the screen remembers a page and the selected row, so returning to a tab can show
 * its videos at once. A tab change comes in two steps: the row is saved under the old filter, then
 * the new filter is stored and its page shown or requested.
 */
#include "youtube/WQUYTSortableVideosSubMenuController.h"

#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "youtube/GXThemeInfoYTAdditions.h"
#include "youtube/WQUYTAssetsInfo.h"
#include "youtube/WQUYTCollectionsDocumentSpec.h"
#include "youtube/WQUYTHeaderWithTabControl.h"
#include "youtube/WQUYTScreenMakers.h"
#include "youtube/WQUYTVideosDocument.h"
#include "youtube/WQUYTVideosDocumentSpec.h"

pf::Ref<WQUYTSortableVideosSubMenuController>
WQUYTSortableVideosSubMenuController::controllerWithSpecTimeFilterAssetsInfoDictionary(
    pf::Ref<WQUYTVideosDocumentSpec> spec, const std::optional<std::string>& timeFilter,
    AssetsInfoDictionary assetsInfoDictionary) {
    return pf::make<WQUYTSortableVideosSubMenuController>(std::move(spec), timeFilter, _defaultTimeFilterInfos(),
                                                          std::move(assetsInfoDictionary));
}

std::vector<pf::Ref<WQUYTVideosTimeFilterInfo>> WQUYTSortableVideosSubMenuController::_defaultTimeFilterInfos() {
    return {pf::make<WQUYTVideosTimeFilterInfo>("today", GXLocalizedString("YTSortToday")),
            pf::make<WQUYTVideosTimeFilterInfo>("this_week", GXLocalizedString("YTSortThisWeek")),
            pf::make<WQUYTVideosTimeFilterInfo>("all_time", GXLocalizedString("YTSortAllTime"))};
}

WQUYTSortableVideosSubMenuController::WQUYTSortableVideosSubMenuController(
    pf::Ref<WQUYTVideosDocumentSpec> spec, const std::optional<std::string>& timeFilter,
    std::vector<pf::Ref<WQUYTVideosTimeFilterInfo>> timeFilterInfos, AssetsInfoDictionary assetsInfoDictionary)
    : WQUYTSortableVideosSubMenuController(std::move(spec), pf::make<WQUYTHeaderWithTabControl>(), timeFilter,
                                           std::move(timeFilterInfos), std::move(assetsInfoDictionary)) {}

// The base class is initialised first and is given spec and header without moving them; the
// members then take them over. The body must therefore use _videosSpec and _headerWithTabControl,
// since the parameters have been moved from. A filter passed in wins over the stored preference.
WQUYTSortableVideosSubMenuController::WQUYTSortableVideosSubMenuController(
    pf::Ref<WQUYTVideosDocumentSpec> spec, pf::Ref<WQUYTHeaderWithTabControl> header,
    const std::optional<std::string>& timeFilter, std::vector<pf::Ref<WQUYTVideosTimeFilterInfo>> timeFilterInfos,
    AssetsInfoDictionary assetsInfoDictionary)
    : WQUYTFeedSubMenuController(spec, spec->identifier(), header), _videosSpec(std::move(spec)),
      _headerWithTabControl(std::move(header)), _timeFilterInfos(std::move(timeFilterInfos)),
      _assetsInfoDictionary(std::move(assetsInfoDictionary)) {
    _selectedTimeFilter = timeFilter ? *timeFilter : _timeFilterFromPreference();
    GXTabControl& tabs = *_headerWithTabControl->tabControl();
    GXTabControlItem* selected = nullptr;
    for (const auto& info : _timeFilterInfos) {
        _selectionIndices[info->identifier()] = 0;
        auto item = pf::make<GXTabControlItem>();
        item->setLabel(info->title());
        item->setOpaqueIdentifier(pf::Value(info->identifier()));
        tabs.addTabItem(item);
        if (info->identifier() == _selectedTimeFilter) selected = item.get();
    }
    tabs.selectTabItem(selected);
    // The delegate is set after the first selection, so opening the screen does not run the tab
    // callbacks, which would write the preference.
    tabs.setTabControlDelegate(pf::IWeak<GXTabControlDelegate>(this));
    ytSetupListHeader(*_headerWithTabControl->headerControl(), _videosSpec->title());
}

WQUYTSortableVideosSubMenuController::~WQUYTSortableVideosSubMenuController() {
    // The header is reference counted and may outlive this screen, so its tab control must stop
    // pointing here.
    _headerWithTabControl->tabControl()->setTabControlDelegate(nullptr);
}

std::string WQUYTSortableVideosSubMenuController::_timeFilterFromPreference() const {
    const std::optional<std::string>& key = _videosSpec->sortPreferenceKey();
    // Without a preference key the first filter is used, or an empty string when there are no
    // filters at all.
    if (!key || _timeFilterInfos.empty()) return _timeFilterInfos.empty() ? std::string() : _timeFilterInfos[0]->identifier();
    pf::Ref<KRXPreferences> preferences = sharedDorvanePreferences();
    // The preference is read in two forms. A stored string is taken as the filter identifier
    // itself; otherwise the value is read as a position in the filter list. With the default
    // filters, 2 gives "all_time", while -1 or 7 falls back to position 0, "today".
    if (std::optional<std::string> stored = preferences->stringForKey(*key)) return *stored;
    int64_t index = preferences->integerForKey(*key);
    if (index < 0 || size_t(index) >= _timeFilterInfos.size()) index = 0;
    return _timeFilterInfos[size_t(index)]->identifier();
}

pf::IRef<WQUYTListSectionHandling> WQUYTSortableVideosSubMenuController::makeSectionHandler() {
    return WQUYTMakeVideoSectionHandler(listDataSourceAspect(), pf::Ref<GXControllerStack>(stack()));
}

// Null means that no page is remembered for the selected filter, which makes a tab change request
// one.
pf::Ref<WQUYTAssetsInfo> WQUYTSortableVideosSubMenuController::firstPage() const {
    auto found = _assetsInfoDictionary.find(_selectedTimeFilter);
    return found == _assetsInfoDictionary.end() ? nullptr : found->second;
}

pf::Ref<WQUYTDocument> WQUYTSortableVideosSubMenuController::pageDocument(uint32_t startIndex, uint32_t count) {
    pf::Ref<WQUYTVideosDocument> document = _videosSpec->videosDocument();
    document->setStartIndex(startIndex);
    document->setCount(count);
    // The filter is written on the document so that acceptsDocument can compare it with the tab
    // selected when the page arrives.
    document->setTimeFilter(_selectedTimeFilter);
    return document;
}

// The cast relies on pageDocument making nothing but WQUYTVideosDocument objects. A page asked for
// under "today" is refused once "this_week" is selected.
bool WQUYTSortableVideosSubMenuController::acceptsDocument(const WQUYTDocument& document) const {
    // A page of a tab the user has left.
    return static_cast<const WQUYTVideosDocument&>(document).timeFilter() == _selectedTimeFilter;
}

pf::Ref<WQUYTAssetsInfo> WQUYTSortableVideosSubMenuController::infoFromDocument(
    const WQUYTDocument& document, std::optional<pf::Date> timeStamp) const {
    return WQUYTAssetsInfo::infoFromVideosDocumentTimeStamp(static_cast<const WQUYTVideosDocument&>(document),
                                                            timeStamp);
}

void WQUYTSortableVideosSubMenuController::didLoadPage(const pf::Ref<WQUYTAssetsInfo>& page) {
    // emplace leaves an existing entry alone, so the page first remembered for a filter stays and
    // a later one does not replace it.
    _assetsInfoDictionary.emplace(_selectedTimeFilter, page);
}

void WQUYTSortableVideosSubMenuController::tabControlWillSelectTabItem(GXTabControl&, GXTabControlItem&) {
    // At this point _selectedTimeFilter still names the tab being left, so the row is saved under
    // the right filter. With nothing selected, the row saved earlier remains.
    if (pf::Ref<pf::IndexPath> selected = mediaMenuView()->list()->selectedIndexPath())
        _selectionIndices[_selectedTimeFilter] = selected->row();
}

void WQUYTSortableVideosSubMenuController::tabControlDidSelectTabItem(GXTabControl&, GXTabControlItem& item) {
    _selectedTimeFilter = item.opaqueIdentifier().stringValue();
    // The identifier is stored as a string, the form that _timeFilterFromPreference looks for
    // first.
    if (const std::optional<std::string>& key = _videosSpec->sortPreferenceKey())
        sharedDorvanePreferences()->setObjectForKey(pf::Value(_selectedTimeFilter), *key);
    // Before the aspect exists, the choice is just recorded, and firstPage will look it up under
    // the new filter.
    if (!listDataSourceAspect()) return;
    pf::Ref<WQUYTAssetsInfo> page = firstPage();
    // The section is replaced even when the page is null, so the old tab's videos do not stay
    // under the new one. The row is selected after that, since it refers to the new contents:
    // leaving "today" on row 4 and coming back selects row 4 of section 0 again. A filter without
    // a remembered page starts loading instead.
    setSectionWithPage(page);
    if (page)
        listDataSourceAspect()->selectItemAtIndex(*pf::IndexPath::make(0, _selectionIndices[_selectedTimeFilter]));
    else
        listDataSourceAspect()->loadMoreItemsForSection(0);
}
