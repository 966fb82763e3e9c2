#pragma once

#include "platform/services/KRXImage.h"
#include "ui/controls/GXTabControl.h"
#include "youtube/WQUYTFeedSubMenuController.h"

#include <map>
#include <string>
#include <vector>

class WQUYTHeaderWithTabControl;
class WQUYTVideosDocumentSpec;
class WQUYTVideosTimeFilterInfo;

// The videos of a feed that can be narrowed by time, one tab per filter. Each filter keeps its
// first page and the row last selected under it, so going back to a tab shows it at once; the
// chosen filter is remembered under the spec's preference key.
class WQUYTSortableVideosSubMenuController final : public WQUYTFeedSubMenuController, public GXTabControlDelegate {
public:
    using AssetsInfoDictionary = std::map<std::string, pf::Ref<WQUYTAssetsInfo>>;

    static pf::Ref<WQUYTSortableVideosSubMenuController> controllerWithSpecTimeFilter(
        pf::Ref<WQUYTVideosDocumentSpec> spec, const std::optional<std::string>& timeFilter) {
        return controllerWithSpecTimeFilterAssetsInfoDictionary(std::move(spec), timeFilter, {});
    }
    static pf::Ref<WQUYTSortableVideosSubMenuController> controllerWithSpecTimeFilterAssetsInfoDictionary(
        pf::Ref<WQUYTVideosDocumentSpec> spec, const std::optional<std::string>& timeFilter,
        AssetsInfoDictionary assetsInfoDictionary);
    // Today, this week, all time.
    static std::vector<pf::Ref<WQUYTVideosTimeFilterInfo>> _defaultTimeFilterInfos();

    WQUYTSortableVideosSubMenuController(pf::Ref<WQUYTVideosDocumentSpec> spec,
                                         const std::optional<std::string>& timeFilter,
                                         std::vector<pf::Ref<WQUYTVideosTimeFilterInfo>> timeFilterInfos,
                                         AssetsInfoDictionary assetsInfoDictionary);

    const std::string& selectedTimeFilter() const { return _selectedTimeFilter; }
    const AssetsInfoDictionary& assetsInfoDictionary() const { return _assetsInfoDictionary; }
    const pf::Ref<WQUYTHeaderWithTabControl>& headerWithTabControl() const { return _headerWithTabControl; }

    void tabControlWillSelectTabItem(GXTabControl& tabControl, GXTabControlItem& item) override;
    void tabControlDidSelectTabItem(GXTabControl& tabControl, GXTabControlItem& item) override;
    // Left empty on the box: the sort tabs are made once with the screen and never change.
    void tabControlDidChangeNumberOfTabItems(GXTabControl&) override {}

protected:
    ~WQUYTSortableVideosSubMenuController() override;
    pf::IRef<WQUYTListSectionHandling> makeSectionHandler() override;
    pf::Ref<WQUYTAssetsInfo> firstPage() const override;
    pf::Ref<WQUYTDocument> pageDocument(uint32_t startIndex, uint32_t count) override;
    bool acceptsDocument(const WQUYTDocument& document) const override;
    pf::Ref<WQUYTAssetsInfo> infoFromDocument(const WQUYTDocument& document,
                                              std::optional<pf::Date> timeStamp) const override;
    void didLoadPage(const pf::Ref<WQUYTAssetsInfo>& page) override;

private:
    WQUYTSortableVideosSubMenuController(pf::Ref<WQUYTVideosDocumentSpec> spec,
                                         pf::Ref<WQUYTHeaderWithTabControl> header,
                                         const std::optional<std::string>& timeFilter,
                                         std::vector<pf::Ref<WQUYTVideosTimeFilterInfo>> timeFilterInfos,
                                         AssetsInfoDictionary assetsInfoDictionary);
    std::string _timeFilterFromPreference() const;

    pf::Ref<WQUYTVideosDocumentSpec> _videosSpec;
    pf::Ref<WQUYTHeaderWithTabControl> _headerWithTabControl;
    std::vector<pf::Ref<WQUYTVideosTimeFilterInfo>> _timeFilterInfos;
    std::string _selectedTimeFilter;
    AssetsInfoDictionary _assetsInfoDictionary;
    std::map<std::string, int32_t> _selectionIndices;
};
