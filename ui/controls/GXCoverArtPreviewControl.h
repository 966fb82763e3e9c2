#pragma once

#include "ui/core/controls/GXControl.h"

#include <mutex>
#include <vector>

class GXImageProxy;
class GXMediaType;
class KRXImage;
namespace pf {
class Notification;
class Timer;
}

// Posted by a cover-art layer whenever its picture changed; object: the layer.
inline constexpr const char* GXCoverArtImageLayerUpdatedNotification =
    "GXCoverArtImageLayerUpdatedNotification";

// The large cover art of one or several proxies: the first picture at once, then, while two or
// more are at hand, the next one every 4 s in a 1 s cross-fade; optionally turned in perspective
// and freed of letterbox bars, with the media type's art standing in for missing art.
class GXCoverArtPreviewControl : public GXControl {
public:
    static constexpr double kCycleInterval = 4.0;

    GXCoverArtPreviewControl();

    void setImageProxy(pf::IRef<GXImageProxy> proxy);
    void setImageProxies(std::vector<pf::IRef<GXImageProxy>> proxies);
    // The spelling is the one callers know.
    void setImageProxiesImmedateLoad(std::vector<pf::IRef<GXImageProxy>> proxies, bool load);
    const std::vector<pf::IRef<GXImageProxy>>& imageProxies() const { return _imageProxies; }
    void setMissingAssetType(pf::Ref<GXMediaType> type);
    void setDeletterboxAssetArtwork(bool deletterbox) { _artworkNeedsDeletterboxing = deletterbox; }
    void setRotation(float degrees) { _rotation = degrees; }

    size_t availableImageCount() const;
    long imageIndex() const { return _imageIndex; }
    bool cycling() const { return bool(_crossfadeTimer); }

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void layoutSubcontrols() override;

protected:
    ~GXCoverArtPreviewControl() override;

private:
    void _loadImage(const pf::Ref<KRXImage>& image);
    void _crossFadeToNextImage();
    void _cleanupTimer();
    void _scheduleTimerOnMainThread();
    void _updateCoverArt(pf::Notification* notification);
    void _imageUnavailable(pf::Notification* notification);
    bool storesProxyWithImageID(const std::string& imageID) const;

    std::vector<pf::IRef<GXImageProxy>> _imageProxies;
    std::vector<pf::Ref<KRXImage>> _availableImages;
    // The ids whose pictures arrived since the list was last made.
    std::vector<std::string> _receivedImageIDs;
    pf::Ref<GXMediaType> _mediaType;
    pf::Ref<pf::Timer> _crossfadeTimer;
    long _imageIndex = 0;
    float _rotation = 0;
    bool _artworkNeedsDeletterboxing = false;
    bool _actionAdded = false;
    bool _onlyDefaultsAvailable = false;
    bool _controlWasDeactivated = false;
    mutable std::recursive_mutex _lock;
};

// The cover art of one proxy as layer contents, downsampled to the theme's size; missing art is
// replaced by the proxy's default after 1 s.
class GXCoverArtImageLayer : public GXControl {
public:
    static constexpr double kDefaultArtDelay = 1.0;

    GXCoverArtImageLayer();

    void setImageProxy(pf::IRef<GXImageProxy> proxy);
    bool deletterboxImage() const { return _deletterboxImage; }
    void setDeletterboxImage(bool deletterbox);
    bool showsDefaultCoverArt() const { return _showsDefaultCoverArt; }
    void setShowsDefaultCoverArt(bool shows) { _showsDefaultCoverArt = shows; }
    bool showsBorder() const { return _showsBorder; }
    void setShowsBorder(bool shows);
    KRXImage* image() const { return _image.get(); }

protected:
    ~GXCoverArtImageLayer() override;

private:
    void _updateCoverArt();
    void _setCoverArtImage(pf::Ref<KRXImage> image);
    void _coverArtChanged(pf::Notification* notification);

    pf::IRef<GXImageProxy> _imageProxy;
    pf::Ref<KRXImage> _image;
    bool _deletterboxImage = false;
    bool _showsDefaultCoverArt = true;
    bool _showsBorder = false;
    pf::Ref<pf::Timer> _setCoverArtTimer;
};
