#pragma once

#include "ui/widgets/KRXSearchViewController.h"
#include "youtube/WQUYTDocument.h"
#include "youtube/WQUYTListDataSourceAspect.h"

class WQUYTCollectionListSectionHandler;
class WQUYTSearchResultsLoader;
namespace pf {
class Notification;
}

// The channel's search: after a short pause in typing, the videos (which play one at a time)
// and the playlists (which open their videos) matching the text, each list paging on by
// itself. The typed terms go to the channel's typing history and are offered again.
class WQUYTSearchController final : public KRXSearchViewController,
                                    public WQUYTDocumentLoaderDelegate,
                                    public WQUYTListDataSourceAspectDelegate {
public:
    WQUYTSearchController();

    bool isNetworkDependent() override { return true; }
    void wasPushed() override;
    void searchViewFocusDidChangeToControl(KRXSearchView& view, int32_t control) override;
    bool listDataSourceAspectLoadMoreItemsForSectionCount(WQUYTListDataSourceAspect& aspect, int32_t section,
                                                          int32_t count) override;
    void documentLoaderDidLoadDocument(WQUYTDocumentLoader* loader, WQUYTDocument* document) override;

    const pf::Ref<WQUYTListDataSourceAspect>& listDataSourceAspect() const { return _listDataSourceAspect; }
    const pf::Ref<WQUYTDocumentLoader>& documentLoader() const { return _documentLoader; }
    const pf::Ref<WQUYTSearchResultsLoader>& searchResultsLoader() const { return _searchResultsLoader; }

protected:
    ~WQUYTSearchController() override;
    bool _search(const std::string& text) override;
    void _cancelPreviousSearch() override;
    void _updateSearchResultsSearchString(const pf::Value& results, const std::string& text) override;

private:
    void _searchResultsDidLoad(pf::Notification* notification);

    pf::Ref<WQUYTDocumentLoader> _documentLoader;
    pf::Ref<WQUYTListDataSourceAspect> _listDataSourceAspect;
    pf::IRef<WQUYTListSectionHandling> _videoHandler;
    pf::Ref<WQUYTCollectionListSectionHandler> _playlistHandler;
    pf::Ref<WQUYTSearchResultsLoader> _searchResultsLoader;
    pf::Ref<pf::Object> _resultsObserver;
};
