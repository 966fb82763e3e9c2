#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Value.h"
#include "ui/controllers/GXViewController.h"
#include "ui/widgets/KRXCarouselViewDataSource.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class GXImageProxy;
class GXMediaAsset;
class GXProvider;
class KRXCarouselViewUIDelegate;
class KRXPhotoDetailView;
class KRXPhotoMetadataViewConfigurator;
class KRXPhotoPlayerSwapViewController;
namespace pf {
class Timer;
}

// The browser types: switching between full screen and comments mode, full screen only, and
// comments mode only.
inline constexpr int32_t KRXFullScreenPhotoBrowserTypeSwitchable = 0;
inline constexpr int32_t KRXFullScreenPhotoBrowserTypeFullScreenOnly = 1;
inline constexpr int32_t KRXFullScreenPhotoBrowserTypeCommentsOnly = 2;

// When the current photo was selected (monotonic seconds) and which it was.
struct KRXFullScreenPhotoSelectionMemento {
    static constexpr int32_t kNotFound = 2147483647;
    double timeStamp = 0;
    int32_t index = kNotFound;
};

// Shows a stream's, album's or batch's photos one at a time, full screen (with a comment badge
// and an instruction line) or in the comments row with the selected photo's contributor, like
// button, comment count, caption and comments under it; videos play in place of their poster.
// It keeps no data model: the photos are opaque values its owner describes, and every question
// about a photo and every user action goes through the owner's blocks (each may be missing).
// Comments count as viewed for a photo that stayed selected for 0.85 s. Main thread.
class KRXFullScreenPhotoBrowserController final : public GXViewController, public KRXCarouselViewDataSource {
public:
    static constexpr int32_t kNotFound = KRXFullScreenPhotoSelectionMemento::kNotFound;
    static constexpr double kCommentsViewedDwell = 0.85;
    static constexpr const char* kSwapPlayerActiveIndexKey = "SwapPlayerActiveIndex";
    static constexpr const char* kCaptionIsShowingInCommentsKey = "CaptionIsShowingInComments";

    // What the owner answers about a photo.
    struct PhotoDetails {
        std::optional<std::string> captionText;
        std::optional<std::string> captionFooter;
        int32_t commentStatus = 0;  // 0 no comments, 1 comments, 2 unread comments
        bool isVideo = false;
    };
    struct PhotoAssetDetails {
        float pixelWidth = 0;
        float pixelHeight = 0;
        pf::IRef<GXImageProxy> imageProxy;
    };
    struct PhotoMetadataDetails {
        std::optional<std::string> contributorLine;
        std::optional<bool> liked;
        std::optional<std::string> likeStatus;
        uint32_t totalCommentCount = 0;
        pf::Ref<GXControl> captionView;
        std::vector<pf::Ref<GXControl>> commentViews;
    };
    using PhotoDetailsBlock = std::function<PhotoDetails(const pf::Value& photo)>;
    using PhotoAssetDetailsBlock = std::function<PhotoAssetDetails(const pf::Value& photo)>;
    // `commentIndex`, when given, holds the first comment to show and may be changed.
    using PhotoMetadataDetailsBlock = std::function<PhotoMetadataDetails(const pf::Value& photo, int32_t* commentIndex)>;
    using ControllerBlock = std::function<void(KRXFullScreenPhotoBrowserController& controller)>;
    using IndexBlock = std::function<void(KRXFullScreenPhotoBrowserController& controller, int32_t index)>;
    using ContextMenuBlock =
        std::function<std::vector<pf::IRef<GXProvider>>(KRXFullScreenPhotoBrowserController& controller, int32_t index)>;

    // Scratch data of one mode change.
    struct TransitioningInfo {
        std::optional<int32_t> fromType;
        std::map<std::string, pf::Ref<GXControl>> controls;
        pf::Ref<GXControl> centerCounterPartControl;
        bool loadFlyouts = false;
    };

    KRXFullScreenPhotoBrowserController() : KRXFullScreenPhotoBrowserController(KRXFullScreenPhotoBrowserTypeSwitchable) {}
    explicit KRXFullScreenPhotoBrowserController(int32_t type);
    static pf::Ref<KRXFullScreenPhotoBrowserController> initWithType(int32_t type);

    int32_t type() const { return _type; }
    const std::vector<pf::Value>& photos() const { return _photos; }
    int32_t selectedIndex() const { return _selectedIndex; }
    void setSelectedIndex(int32_t index);
    // Null outside the photos.
    pf::Value selectedPhoto() const;
    KRXPhotoDetailView* photoDetailView() const { return _detailView.get(); }
    KRXPhotoMetadataViewConfigurator* photoMetadataView() const;
    bool shouldDisplayContributorLine() const;
    void setShouldDisplayContributorLine(bool display);
    bool shouldDisplayFullScreenCommentsBadge() const { return _shouldDisplayFullScreenCommentsBadge; }
    void setShouldDisplayFullScreenCommentsBadge(bool display) { _shouldDisplayFullScreenCommentsBadge = display; }

    void setPhotoDetails(PhotoDetailsBlock block) { _photoDetails = std::move(block); }
    void setPhotoAssetDetails(PhotoAssetDetailsBlock block) { _photoAssetDetails = std::move(block); }
    void setPhotoMetadataDetails(PhotoMetadataDetailsBlock block) { _photoMetadataDetails = std::move(block); }
    void setOnPhotoSelection(ControllerBlock block) { _onPhotoSelection = std::move(block); }
    void setOnLikeSelection(ControllerBlock block) { _onLikeSelection = std::move(block); }
    void setOnMetadataRequiresUpdate(ControllerBlock block) { _onMetadataRequiresUpdate = std::move(block); }
    void setOnMarkCommentsAsViewed(IndexBlock block) { _onMarkCommentsAsViewed = std::move(block); }
    void setOnContextMenu(ContextMenuBlock block) { _onContextMenu = std::move(block); }
    const PhotoDetailsBlock& photoDetails() const { return _photoDetails; }
    const PhotoMetadataDetailsBlock& photoMetadataDetails() const { return _photoMetadataDetails; }
    const IndexBlock& onMarkCommentsAsViewed() const { return _onMarkCommentsAsViewed; }

    // "liked" and "default".
    const std::map<std::string, pf::IRef<GXImageProxy>>& likeImageProxies() const { return _likeImageProxies; }
    void setLikeImageProxies(std::map<std::string, pf::IRef<GXImageProxy>> proxies) { _likeImageProxies = std::move(proxies); }
    float likeGap() const { return _likeGap; }
    void setLikeGap(float gap) { _likeGap = gap; }
    // Only http and https addresses are taken; anything else gives the built-in images.
    void setLikeImageUrlDefaultURL(const std::optional<std::string>& likedURL, const std::optional<std::string>& defaultURL);

    const KRXFullScreenPhotoSelectionMemento& photoSelectionMemento() const { return _photoSelectionMemento; }
    const TransitioningInfo& transitioningInfo() const { return _transitioningInfo; }
    pf::Timer* photoMetadataViewRedisplayTimer() const;
    const pf::Value& contributorLineAttributes();
    KRXPhotoPlayerSwapViewController* playerVC() const { return _playerVC.get(); }

    void setPhotosInitialIndex(std::vector<pf::Value> photos, int32_t initialIndex);
    void updatePhotoAtIndexUpdatedPhoto(int32_t index, pf::Value photo);
    void reloadPhotoMetadata();
    void reloadPhotoMetadataHeader();
    void startPlaybackForSelectedPhotoWithMediaAsset(pf::IRef<GXMediaAsset> asset);

    // The carousel's data source.
    uint32_t numberOfItemsForCarouselView(KRXCarouselView& carousel) override;
    pf::Ref<GXControl> carouselViewItemAtIndex(KRXCarouselView& carousel, uint32_t index) override;
    // The UI delegate the detail view installs now.
    pf::IRef<KRXCarouselViewUIDelegate> carouselUIDelegateWithSetupAnimationDuration(double setupAnimationDuration);

    bool gxEventAction(GXEvent& event) override;
    std::vector<pf::IRef<GXProvider>> providersForContextMenu() override;
    void wasPushed() override;
    void wasPopped() override;
    pf::Value valueForKey(const std::string& key) const override;
    void setValueForKey(const pf::Value& value, const std::string& key) override;

    std::string accessibilityLabel() const override;
    std::string accessibilityHint() const override;
    std::string accessibilitySecondaryLabel() const override;
    bool accessibilityOutputsRangeForChildren() const override { return false; }
    std::optional<std::string> accessibilityRangeString() const override;

private:
    ~KRXFullScreenPhotoBrowserController() override;

    bool _inCommentsMode() const;
    bool _isWithinPhotos(int32_t index) const;
    PhotoDetails _detailsOf(const pf::Value& photo) const;
    PhotoAssetDetails _assetDetailsOf(const pf::Value& photo) const;
    double _aspectOf(const PhotoAssetDetails& details) const;
    pf::Size _commentsImageSize() const;
    // For the carousel the item joins a running change's controls and a playing video's cell.
    pf::Ref<GXControl> _itemAtIndex(uint32_t index, bool forCarousel);
    void _handleSelectionChangeWithPhotosUpdated(bool photosUpdated);
    int32_t _updatePhotoSelectionTimestamp();
    void _markCommentsViewedIfDwelled();
    void _hidePhotoMetadataViewOnSelectionChange();
    void _handlePhotoMetadataViewRedisplayTimer(pf::Timer* timer);
    void _clearPhotoMetadataView();
    void _updateHeaderWithContributorLineLikedLikeStatusCommentsBadgeCount(
        const std::optional<std::string>& contributorLine, std::optional<bool> liked,
        const std::optional<std::string>& likeStatus, uint32_t commentCount);
    bool _handleLikeSelection();
    void _updateCommentsBadgeWithAnimationDuration(double duration);
    void _postFocusContextChangeLater(pf::Object* object);
    void _stopPlayer();
    void _transitionBegan();
    void _transitionEnded();

    int32_t _type;
    std::vector<pf::Value> _photos;
    int32_t _selectedIndex = 0;
    pf::Ref<KRXPhotoDetailView> _detailView;
    bool _shouldDisplayFullScreenCommentsBadge = false;
    PhotoDetailsBlock _photoDetails;
    PhotoAssetDetailsBlock _photoAssetDetails;
    PhotoMetadataDetailsBlock _photoMetadataDetails;
    ControllerBlock _onPhotoSelection;
    ControllerBlock _onLikeSelection;
    ControllerBlock _onMetadataRequiresUpdate;
    IndexBlock _onMarkCommentsAsViewed;
    ContextMenuBlock _onContextMenu;
    std::map<std::string, pf::IRef<GXImageProxy>> _likeImageProxies;
    float _likeGap = 0;
    KRXFullScreenPhotoSelectionMemento _photoSelectionMemento;
    TransitioningInfo _transitioningInfo;
    // The run loop owns the scheduled timer.
    pf::Weak<pf::Timer> _photoMetadataViewRedisplayTimer;
    std::optional<double> _photoMetadataViewRedisplayTime;
    pf::Value _contributorLineAttributes;
    pf::Ref<KRXPhotoPlayerSwapViewController> _playerVC;
};
