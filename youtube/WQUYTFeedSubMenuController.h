#pragma once

#include "ui/controllers/GXViewController.h"
#include "youtube/WQUYTDocument.h"
#include "youtube/WQUYTListDataSourceAspect.h"

#include <cstdint>
#include <optional>

class GXHeaderControl;
class GXMediaMenuView;
class WQUYTAssetsInfo;
class WQUYTAssetsListSection;

// What the three feed screens share: one paged feed in a media menu view under the channel's
// header, the first page either handed in by the opener or loaded when pushed, further pages of
// 20 asked for by the list. The view is installed with the first page, or with its failure so
// that the list shows the error. The subclasses name the feed family and the rows' handler.
class WQUYTFeedSubMenuController : public GXViewController,
                                   public WQUYTDocumentLoaderDelegate,
                                   public WQUYTListDataSourceAspectDelegate {
public:
    const pf::Ref<pf::Object>& spec() const { return _spec; }
    const pf::Ref<WQUYTDocumentLoader>& documentLoader() const { return _documentLoader; }
    const pf::Ref<WQUYTListDataSourceAspect>& listDataSourceAspect() const { return _listDataSourceAspect; }
    const pf::Ref<GXMediaMenuView>& mediaMenuView() const { return _mediaMenuView; }

    void wasPushed() override;
    bool listDataSourceAspectLoadMoreItemsForSectionCount(WQUYTListDataSourceAspect& aspect, int32_t section,
                                                          int32_t count) override;
    void documentLoaderDidLoadDocument(WQUYTDocumentLoader* loader, WQUYTDocument* document) override;

protected:
    // The header is the list header of the media menu view (the sortable screen passes its
    // header with tabs); the screen's identifier is the spec's.
    WQUYTFeedSubMenuController(pf::Ref<pf::Object> spec, const std::optional<std::string>& identifier,
                               pf::Ref<GXControl> listHeader);
    ~WQUYTFeedSubMenuController() override;

    // A header set up as the channel's with the title.
    static pf::Ref<GXControl> channelHeader(const std::optional<std::string>& title);

    // The handler of the feed's rows, made when the screen is pushed.
    virtual pf::IRef<WQUYTListSectionHandling> makeSectionHandler() = 0;
    // The page the section shows first; null when it has to be loaded.
    virtual pf::Ref<WQUYTAssetsInfo> firstPage() const = 0;
    virtual void configureSection(WQUYTAssetsListSection&) const {}
    // A new document of the feed for the results from start, count of them.
    virtual pf::Ref<WQUYTDocument> pageDocument(uint32_t startIndex, uint32_t count) = 0;
    virtual bool acceptsDocument(const WQUYTDocument&) const { return true; }
    virtual pf::Ref<WQUYTAssetsInfo> infoFromDocument(const WQUYTDocument& document,
                                                      std::optional<pf::Date> timeStamp) const = 0;
    // Told after a page went to the list.
    virtual void didLoadPage(const pf::Ref<WQUYTAssetsInfo>&) {}
    // Told when the view came with a first page that was handed in.
    virtual void didInstallFirstPage() {}

    // The one section again, showing the page (null: nothing yet).
    void setSectionWithPage(pf::Ref<WQUYTAssetsInfo> page);
    void installView();
    WQUYTAssetsListSection* section() const;

private:
    pf::Ref<pf::Object> _spec;
    pf::Ref<WQUYTDocumentLoader> _documentLoader;
    pf::Ref<WQUYTListDataSourceAspect> _listDataSourceAspect;
    pf::IRef<WQUYTListSectionHandling> _sectionHandler;
    pf::Ref<GXMediaMenuView> _mediaMenuView;
};
