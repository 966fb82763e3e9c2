#pragma once

#include "channels/screens/KRXFeedController.h"
#include "channels/screens/KRXListWatchedMarksInterface.h"
#include "platform/base/IndexPath.h"
#include "ui/lists/GXListView.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class GXMediaMenuView;
class KRXFeedGenericCollectionElement;
class KRXURLDocument;

// The screen of a list page with a preview pane beside the list, from a "listWithPreview" page
// element or a "generic-collection" page dictionary. The list's headers, rows and previews are
// made by the control factory; a row's preview is shown at once when the page holds it, or
// loaded half a second after the focus rests on a row that only links to it. Store pages of TV
// episodes carry watched marks. Subclasses replace the view through the two creation hooks and
// take part in the two-phase creation: the init functions construct, then call _setUp(), where
// virtual calls reach the subclass. Main thread.
class KRXListPreviewController : public KRXFeedController, public GXListViewDataSource, public GXListViewDelegate {
public:
    static pf::Ref<KRXListPreviewController> initWithFeedElement(const pf::Ref<KRXFeedRootElement>& element);
    static pf::Ref<KRXListPreviewController> initWithDictionary(const pf::Value& dictionary);

    explicit KRXListPreviewController(const pf::Ref<KRXFeedRootElement>& element);
    explicit KRXListPreviewController(const pf::Value& dictionary);

    GXMediaMenuView* mediaMenuView() const { return _mediaMenuView.get(); }
    GXControl* sharedPreviewControl() const { return _sharedPreviewControl.get(); }
    const pf::Ref<pf::IndexPath>& lastPreviewIndexPath() const { return _lastPreviewIndexPath; }
    pf::Ref<KRXFeedDocument> lastPreviewFeedDocument() const { return _lastPreviewFeedDocument; }
    bool forcePreviewRefresh() const { return _forcePreviewRefresh; }
    bool dimUnselectedOnFocusOut() const { return _dimUnselectedOnFocusOut; }
    bool isListDimmed() const { return _isListDimmed; }
    void setIsListDimmed(bool dimmed);
    bool shouldUseLmrsPurchasePageBlueDots() const { return _shouldUseLmrsPurchasePageBlueDots; }
    bool lmrsPurchasePageBlueDotsDoAnyItemsHaveBlueDots() const { return _lmrsPurchasePageBlueDots_doAnyItemsHaveBlueDots; }
    // The URL of the delayed preview load that is pending, if any.
    const std::optional<std::string>& previousLoadPreviewURL() const { return _previousLoadPreviewURL; }
    // The linked preview's document while it loads.
    const pf::Ref<KRXURLDocument>& documentForPreviewChange() const { return _documentForPreviewChange; }

    void wasPushed() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    std::vector<pf::IRef<GXProvider>> providersForContextMenu() override;
    pf::IRef<GXProvider> cancelProviderForContextMenu() override;

    // GXListViewDataSource
    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<std::string> listItemIDForIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<pf::Ref<pf::IndexPath>> listIndexPathForItemID(GXListView& list, const std::string& itemID) override;
    // GXListViewDelegate
    std::optional<float> listHeightForItemAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listWasActivated(GXListView& list) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    // The watched-mark operations of the context menu.
    void _markAsWatched() { _markAsWatchedBlueDotParams(true, selectedEpisodes()); }
    void _markAsUnwatched() { _markAsWatchedBlueDotParams(false, selectedEpisodes()); }
    void _markAllTVEpisodesAsWatched() { _markAsWatchedBlueDotParams(true, _blueDotParamsForMenuItems()); }
    void _markAllTVEpisodesAsUnwatched() { _markAsWatchedBlueDotParams(false, _blueDotParamsForMenuItems()); }

    // The name under which a burst of show-data changes is coalesced into one reload.
    static constexpr const char* kBlueDotListReload = "blueDotListReload";
    // Seconds the focus must rest on a row whose preview is a link before it is loaded.
    static constexpr double kLinkedPreviewDelay = 0.5;

protected:
    ~KRXListPreviewController() override;

    template <typename T, typename Page>
    static pf::Ref<T> made(const Page& page) {
        auto screen = pf::make<T>(page);
        static_cast<KRXListPreviewController&>(*screen)._setUp();
        return screen;
    }
    // The second phase of creation.
    virtual void _setUp();
    // The list's view, with this controller as its list's data source and delegate.
    virtual pf::Ref<GXMediaMenuView> _createMediaMenuView();
    // The controller's view; the media menu view itself unless a subclass wraps it.
    virtual pf::Ref<GXControl> _createView();
    // Puts the list header in the view; views that lay their header out otherwise take it here.
    virtual void _installListHeader(pf::Ref<GXControl> header);

    bool _canHandleUpdateWithPropertyListLoadType(const pf::Value& propertyList, int loadType) override;
    void _handleUpdateWithPropertyListLoadType(const pf::Value& propertyList, int loadType) override;
    bool _canHandleUpdateWithFeedElementLoadType(KRXFeedRootElement& element, int loadType) override;
    void _handleUpdateWithFeedElementLoadType(KRXFeedRootElement& element, int loadType) override;

    void _updateInternalWithLoadTypeWithPageID(int loadType, const std::string& pageID);
    virtual void _updateListHeader();
    std::optional<pf::Ref<pf::IndexPath>> _initialSelection();
    void _reloadMediaMenuViewList();
    void _cancelDocumentRequest(pf::Ref<KRXURLDocument>& document);
    virtual void _cancelAllDocumentRequests();
    void _cancelPreviousLoadPreviewPerformSelector();
    void _setLastPreviewIndexPath(pf::Ref<pf::IndexPath> path) { _lastPreviewIndexPath = std::move(path); }
    void _updatePreviewForIndexPath(const pf::IndexPath& path);
    void _loadPreviewForURL(const std::optional<std::string>& url);
    void setDimUnselectedOnFocusOut(bool dim) { _dimUnselectedOnFocusOut = dim; }

    // The page's shape, for element and dictionary pages alike.
    KRXFeedGenericCollectionElement* genericElement() const;
    std::optional<std::string> pageTemplateName() const;
    std::string pageID() const;
    // The page's header element or dictionary ("page-type" → "template-parameters" → "header").
    pf::Value headerDictionary() const;
    int32_t rowsInSection(int32_t section) const;

private:
    struct Preview;
    void _manageDimming(pf::Notification* notification);
    void prepareRowForDimming(GXControl& row, const pf::IndexPath& path) const;
    void _onItemFocusedIndexPath(const std::string& script, const pf::IndexPath& path);
    void _previewDocumentReady(const pf::Ref<KRXURLDocument>& document);
    void _updatePreviewWithElement(KRXFeedElement& preview);
    void _updatePreviewWithPropertyList(const pf::Value& preview);
    void showPreviewControl(const pf::Ref<GXControl>& made);
    pf::Value sectionsOfPage() const;
    pf::Value itemAt(const pf::IndexPath& path) const;
    pf::Ref<KRXFeedElement> rowElementAt(const pf::IndexPath& path) const;
    bool containsPath(int32_t section, int32_t row) const;

    // Watched marks.
    void setUpWatchedMarks();
    std::vector<KRXListWatchedMarksInterface::Episode> _blueDotParamsForMenuItems() const;
    std::optional<KRXListWatchedMarksInterface::Episode> _blueDotParamsForSelectedItem() const;
    std::vector<KRXListWatchedMarksInterface::Episode> selectedEpisodes() const;
    void _getBlueDotCountNonBlueDotCount(int* marked, int* unmarked) const;
    void _updateDoAnyItemsHaveBlueDotsFlag();
    void _showInfoChanged(pf::Notification* notification);
    void _blueDotReloadNotification(pf::Notification* notification);
    void _markAsWatchedBlueDotParams(bool watched, const std::vector<KRXListWatchedMarksInterface::Episode>& episodes);
    void decorateWithWatchedMark(GXControl& row, const pf::IndexPath& path) const;

    bool _forcePreviewRefresh = true;
    pf::Ref<KRXURLDocument> _documentForPreviewChange;
    std::optional<std::string> _previousLoadPreviewURL;
    pf::Ref<pf::Timer> _previewLoadTimer;
    std::map<int32_t, pf::Ref<GXControl>> _headerCache;
    bool _shouldUseLmrsPurchasePageBlueDots = false;
    bool _lmrsPurchasePageBlueDots_doAnyItemsHaveBlueDots = false;
    bool _dimUnselectedOnFocusOut = false;
    bool _isListDimmed = false;
    bool _observingShowData = false;
    pf::Ref<GXMediaMenuView> _mediaMenuView;
    pf::Ref<GXControl> _sharedPreviewControl;
    pf::Ref<pf::IndexPath> _lastPreviewIndexPath;
    pf::Ref<KRXFeedDocument> _lastPreviewFeedDocument;
    pf::Ref<pf::IndexPath> _selectedRowToHighlight;
};
