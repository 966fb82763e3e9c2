#pragma once

#include "photos/KRXHalvernPhotoBrowserTemplate.h"
#include "ui/widgets/KRXCarouselViewDataSource.h"

#include <cstdint>
#include <string>
#include <vector>

class GXPhotoBrowserBannerButton;
class KRXPhotoBatchBrowserView;
class KRXPhotoBatchCarouselViewUIDelegate;

// One cloud photo collection (the personal stream or a shared album) as a carousel of batches,
// the photos grouped by the batch they were shared in, newest batch first, under a header with
// the collection's name, count and banner buttons: slideshow, use as screen saver, unsubscribe,
// and the new-comments button that counts unread comments and opens those photos. Selecting a
// photo opens the full-screen browser through the template. Main thread.
class KRXHalvernPhotoBatchBrowserController : public KRXHalvernPhotoBrowserTemplate, public KRXCarouselViewDataSource {
public:
    static constexpr int32_t kNotFound = 0x7fffffff;
    static constexpr const char* kDefaultBatchID = "defaultID";
    static constexpr const char* kRootControllerLabel = "KRXParvelPhotosMainControllerLabel";

    KRXHalvernPhotoBatchBrowserController();
    static pf::Ref<KRXHalvernPhotoBatchBrowserController> controllerForCollectionDataClient(
        pf::Ref<KRXDataCollection> collection, pf::Ref<KRXDataClient> dataClient) {
        return KRXHalvernPhotoBrowserTemplate::controllerForCollectionDataClient<KRXHalvernPhotoBatchBrowserController>(
            std::move(collection), std::move(dataClient));
    }
    // Also follows the screen saver's choice, which decides the screen-saver button.
    void initForCollectionDataClient(pf::Ref<KRXDataCollection> collection, pf::Ref<KRXDataClient> dataClient) override;

    KRXPhotoBatchBrowserView* photoBatchBrowserView() const { return _photoBatchBrowserView.get(); }
    const std::vector<pf::Ref<KRXHalvernPhotoBatch>>& photoBatches() const { return _photoBatches; }
    int32_t selectedBatchIndex() const { return _selectedBatchIndex; }
    void setSelectedBatchIndex(int32_t index);
    GXPhotoBrowserBannerButton* commentsButton() const { return _commentsButton.get(); }
    bool commentButtonUpdatePending() const { return _commentButtonUpdatePending; }

    // The photos grouped by batch ID in the order the IDs first come, each batch dated by its
    // last photo, the latest batch first.
    static std::vector<pf::Ref<KRXHalvernPhotoBatch>> _batchesForPhotos(const Results& photos);
    // The photos with unread comments, those listed before kept in place while they stay in the
    // collection; `total` is the number of unread comments.
    Results _photosWithNewComments(uint32_t* total) const;
    void _updateNewCommentsButton();
    void _updateButtons();
    bool _shouldDisplayScreensaverButton() const;
    bool _handleNewCommentsSelection(GXControl& button);

    // The template's hooks.
    Results _sortedResultForResult(const Results& results) override;
    void _reloadView() override;
    void _focusPhotoAtIndex(int32_t index) override;
    int32_t _fullScreenControllerType() override;
    bool _dataRequiresUpdateWithNotification(pf::Notification* notification) override;

    // KRXCarouselViewDataSource.
    uint32_t numberOfItemsForCarouselView(KRXCarouselView& carousel) override;
    pf::Ref<GXControl> carouselViewItemAtIndex(KRXCarouselView& carousel, uint32_t index) override;

    std::vector<pf::IRef<GXProvider>> providersForContextMenu() override;
    void wasPushed() override;
    void wasExhumed() override;
    // "selectedBatchIndex", which the carousel's selection is bound to.
    pf::Value valueForKey(const std::string& key) const override;
    void setValueForKey(const pf::Value& value, const std::string& key) override;

protected:
    ~KRXHalvernPhotoBatchBrowserController() override;

private:
    void _screensaverPhotosDidChange(pf::Notification* notification);
    bool _isCollectionType(const char* type) const;
    std::string _collectionID() const;
    pf::Ref<GXControl> _photoControl(KRXDataItem& photo);

    pf::Ref<KRXPhotoBatchBrowserView> _photoBatchBrowserView;
    pf::Ref<KRXPhotoBatchCarouselViewUIDelegate> _carouselDelegate;
    std::vector<pf::Ref<KRXHalvernPhotoBatch>> _photoBatches;
    int32_t _selectedBatchIndex = kNotFound;
    pf::Ref<GXPhotoBrowserBannerButton> _commentsButton;
    bool _commentButtonUpdatePending = false;
    bool _reloadingCarousel = false;
};
