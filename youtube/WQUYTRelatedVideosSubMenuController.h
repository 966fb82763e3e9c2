#pragma once

#include "platform/services/KRXImage.h"
#include "ui/controllers/GXViewController.h"
#include "youtube/WQUYTDocument.h"
#include "youtube/WQUYTListDataSourceAspect.h"
#include "youtube/WQUYTPlayerControlling.h"

class WQUYTAssetsInfo;
class WQUYTCenteredMenuView;
class WQUYTMediaAsset;
class WQUYTRelatedVideosControllerSectionHandler;

inline constexpr const char* kYTRelatedVideosDepthLimitLabel = "kYTRelatedVideosDepthLimitLabel";
// The label by which the related menu finds the search screen below it.
inline constexpr const char* kYTSearchMenuLabel = "YouTube_SearchMenu";

// Shown over the blurred last frame when the user leaves a playing video or it ends: resume or
// play it again, go back to the search, open the video's options, and the videos related to it
// or more by its author, which play through a playback of the menu's own. Leaving the menu any
// other way than by resuming ends the playback behind it; the stack keeps five of them at most.
class WQUYTRelatedVideosSubMenuController final : public GXViewController,
                                                  public WQUYTDocumentLoaderDelegate,
                                                  public WQUYTListDataSourceAspectDelegate {
public:
    static constexpr int32_t kMaxDepth = 5;

    WQUYTRelatedVideosSubMenuController(pf::Ref<WQUYTMediaAsset> asset, pf::Ref<KRXImage> blurImage,
                                        pf::IRef<WQUYTPlayerControlling> playerController);

    bool isNetworkDependent() override { return true; }
    void wasPushed() override;
    void wasPopped() override;
    void wasExhumed() override;
    bool listDataSourceAspectLoadMoreItemsForSectionCount(WQUYTListDataSourceAspect& aspect, int32_t section,
                                                          int32_t count) override;
    void documentLoaderDidLoadDocument(WQUYTDocumentLoader* loader, WQUYTDocument* document) override;

    pf::Ref<GXControl> _itemForIndex(const pf::IndexPath& path);
    bool _itemSelectedAtIndexActionDefer(const pf::IndexPath& path, int32_t action, bool* deferred);

    const pf::Ref<WQUYTMediaAsset>& playedAsset() const { return _playedAsset; }
    const pf::Ref<WQUYTCenteredMenuView>& menuView() const { return _menuView; }
    const pf::Ref<WQUYTListDataSourceAspect>& listDataSourceAspect() const { return _listDataSourceAspect; }
    const pf::Ref<WQUYTDocumentLoader>& documentLoader() const { return _documentLoader; }
    bool isShowingMoreFromAuthor() const { return _showingMoreFromAuthor; }

private:
    ~WQUYTRelatedVideosSubMenuController() override;
    bool isSearchScreenBuried() const;
    // The command row a row of section 0 stands for: Return to Search only with a search below.
    int32_t normalizedRow(int32_t row) const;
    std::vector<pf::Ref<WQUYTListSection>> _sections() const;
    void setSections();
    pf::Ref<pf::Object> shownSpec() const;
    void _resume();
    void _playAgain();
    void _returnToSearchMenu();
    void _goToOptionsMenu();
    void _swapVideos();

    pf::Ref<WQUYTDocumentLoader> _documentLoader;
    pf::Ref<WQUYTListDataSourceAspect> _listDataSourceAspect;
    pf::Ref<WQUYTRelatedVideosControllerSectionHandler> _customHandler;
    pf::IRef<WQUYTListSectionHandling> _videoHandler;
    pf::Ref<WQUYTMediaAsset> _playedAsset;
    pf::IRef<WQUYTPlayerControlling> _playerController;
    pf::Ref<WQUYTCenteredMenuView> _menuView;
    bool _continuePlaybackOnPop = false;
    bool _showingMoreFromAuthor = false;
    pf::Ref<WQUYTAssetsInfo> _relatedAssetsInfo;
    pf::Ref<WQUYTAssetsInfo> _authorAssetsInfo;
};

// The command rows of the related menu, answered by the menu itself.
class WQUYTRelatedVideosControllerSectionHandler final : public pf::Object, public WQUYTListSectionHandling {
public:
    explicit WQUYTRelatedVideosControllerSectionHandler(WQUYTRelatedVideosSubMenuController* menu) : _menu(menu) {}
    pf::Ref<GXControl> itemForIndex(const pf::IndexPath& path) override;
    bool itemSelectedAtIndexActionDefer(const pf::IndexPath& path, int32_t action, bool* deferred) override;

private:
    pf::Weak<WQUYTRelatedVideosSubMenuController> _menu;
};
