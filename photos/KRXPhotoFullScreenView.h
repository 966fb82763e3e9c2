#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <string>
#include <vector>

class KRXDataObject;
class KRXPhotoFullScreenView;
namespace pf {
class Notification;
}

// What a full-screen photo view shows: data items of the box's services.
class KRXPhotoFullScreenViewDataSource {
public:
    virtual ~KRXPhotoFullScreenViewDataSource() = default;
    virtual int32_t numberOfItemsInFullScreenView(KRXPhotoFullScreenView& view) = 0;
    // Null when there is no item there.
    virtual pf::Ref<KRXDataObject> fullScreenViewObjectAtIndex(KRXPhotoFullScreenView& view, int32_t index) = 0;
};

// Both optional.
class KRXPhotoFullScreenViewDelegate {
public:
    virtual ~KRXPhotoFullScreenViewDelegate() = default;
    virtual void fullScreenViewDidSelectItemAtIndex(KRXPhotoFullScreenView&, int32_t) {}
    // On leaving the screen, so that the owner can focus that photo in its grid.
    virtual void fullScreenViewDidDisplayItemAtIndex(KRXPhotoFullScreenView&, int32_t) {}
};

// One photo (or video) over the whole screen with the previous and next ones laid beside it:
// left and right move through them, wrapping at the ends, a drag on the touch surface pulls
// them along, and the select buttons report the photo to the delegate. Its children are the
// previous, current and next pictures once an item shows. Main thread.
class KRXPhotoFullScreenView : public GXControl {
public:
    explicit KRXPhotoFullScreenView(int32_t startIndex);
    static pf::Ref<KRXPhotoFullScreenView> fullScreenWithStartIndex(int32_t startIndex);

    void reload();
    pf::IRef<KRXPhotoFullScreenViewDataSource> dataSource() const { return _dataSource.strongRef(); }
    void setDataSource(pf::IWeak<KRXPhotoFullScreenViewDataSource> source) { _dataSource = std::move(source); }
    pf::IRef<KRXPhotoFullScreenViewDelegate> delegate() const { return _delegate.strongRef(); }
    void setDelegate(pf::IWeak<KRXPhotoFullScreenViewDelegate> delegate) { _delegate = std::move(delegate); }
    // Loads the large images of the photos ahead, at most five at a time. Off after creation.
    bool prefetchImages() const { return _prefetchImages; }
    void setPrefetchImages(bool prefetch) { _prefetchImages = prefetch; }

    int32_t displayedItemIndex() const { return _displayedItemIndex; }
    float touchOffset() const { return _curTouchOffset; }
    const std::vector<std::string>& requestedImages() const { return _requestedImages; }

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

protected:
    ~KRXPhotoFullScreenView() override;

private:
    int32_t _displayItemAtIndex(int32_t index);
    void _showItemAtIndex(int32_t index);
    void _requestNextImage();
    void _imageWriteComplete(pf::Notification* notification);

    bool _prefetchImages = false;
    bool _initialLayoutCompleted = false;
    pf::IWeak<KRXPhotoFullScreenViewDataSource> _dataSource;
    pf::IWeak<KRXPhotoFullScreenViewDelegate> _delegate;
    int32_t _startIndex = 0;
    int32_t _displayedItemIndex = 0;
    int32_t _startTouchXPosition = 0;
    float _curTouchOffset = 0;
    std::vector<std::string> _requestedImages;
    uint32_t _lastRequestedItemIndex = 0;
};
