#pragma once

#include "ui/controllers/GXController.h"

#include <optional>
#include <string>
#include <vector>

class GXMediaPlayer;
class GXPhotoProviderForCollection;
namespace pf {
class Notification;
}

// Told when the browser leaves the screen and when a slideshow it started is about to show.
class GXFullScreenPhotoControllerDelegate {
public:
    virtual void setLastViewedSlideIndex(int32_t index) = 0;
    virtual void photoPlaybackWillStartForPlayer(GXMediaPlayer* player) = 0;

protected:
    ~GXFullScreenPhotoControllerDelegate() = default;
};

// The photos of one collection one at a time, filling the screen: Left and Right (or a drag)
// step to the previous and next photo, wrapping at both ends; choosing a photo starts a slideshow
// from it, choosing a video plays it. Its children are always the image controls of the previous,
// the current and the next photo; a step reuses two of them. While active it prefetches the large
// images of the following photos into the cache, one at a time. Main thread.
class GXFullScreenPhotoController : public GXController {
public:
    GXFullScreenPhotoController(pf::IRef<GXPhotoProviderForCollection> provider, int32_t startIndex);
    static pf::Ref<GXFullScreenPhotoController> fullScreenPhotoControllerForProviderStartIndex(
        pf::IRef<GXPhotoProviderForCollection> provider, int32_t startIndex);

    int32_t currentIndex() const { return _currentIndex; }
    const pf::IRef<GXPhotoProviderForCollection>& provider() const { return _provider; }
    // Retained.
    void setControllerDelegate(pf::IRef<GXFullScreenPhotoControllerDelegate> delegate) { _delegate = std::move(delegate); }
    void setIsNetworkDependent(bool dependent) { _isNetworkDependent = dependent; }
    bool imagePrefetchDisabled() const { return _imagePrefetchDisabled; }
    void setImagePrefetchDisabled(bool disabled) { _imagePrefetchDisabled = disabled; }
    // Builds the three controls for the current index again.
    void reload();

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;
    bool isValidAfterDataUpdate() override;
    bool isNetworkDependent() override { return _isNetworkDependent; }
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

    // The image ids of the prefetches in flight.
    const std::vector<std::string>& prefetchImageIDs() const { return _prefetchImageIDs; }
    float dragOffset() const { return _curTouchOffset; }

protected:
    ~GXFullScreenPhotoController() override;

private:
    void _nextSlide();
    void _previousSlide();
    void _nextSlideWithTransition();
    void _previousSlideWithTransition();
    int32_t _switchToImageControlForIndexUsingSwipeTransition(int32_t index, bool swipe, bool reuse = true);
    void _setImageLayerTargetBounds();
    void _handleSelection();
    void _prefetchNextImage();
    void _prefetchImageWritten(pf::Notification* notification);
    void _playerStateChanged(pf::Notification* notification);

    const pf::IRef<GXPhotoProviderForCollection> _provider;
    const int32_t _startIndex;
    int32_t _currentIndex;
    pf::IRef<GXFullScreenPhotoControllerDelegate> _delegate;
    bool _isNetworkDependent = false;
    std::vector<std::string> _prefetchImageIDs;
    std::optional<std::string> _lastPrefetchAssetID;
    int32_t _numPrefetchInProgress = 0;
    bool _imagePrefetchDisabled = false;
    bool _initialLayoutCompleted = false;
    bool _active = false;
    int32_t _startTouchXPosition = 0;
    float _curTouchOffset = 0;
};
