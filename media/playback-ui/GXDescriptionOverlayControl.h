#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

#include <functional>
#include <optional>
#include <string>

class GXImageProxy;
class GXMediaAsset;
class GXMediaPlayer;
class KRXImage;
class PFColor;
namespace pf {
class Animation;
class AttributedString;
class Notification;
class Timer;
}  // namespace pf

// The translucent panel that tells what plays or is about to play: artwork at the left, title,
// publisher and description beside it, the rating badge in the top corner and, when the player
// has chapters, subtitles, other audio or speakers to pick, a line inviting a press and hold of
// select. It describes the player's current item, or an asset or store offer without a player;
// an asset with an overlay of its own gets that framed instead. It shows for a while and then
// fades. Main thread.
class GXDescriptionOverlayControl : public GXControl {
public:
    // Where each part is drawn, in the control's own coordinates (y up); zero rectangles for the
    // parts not drawn.
    struct Layout {
        pf::Rect panel, artwork, rating, title, publisher, description, pressAndHold;
    };
    // The artwork of a store offer, made by the store's catalog; without a maker offers show
    // none.
    using OfferImageProxyMaker = std::function<pf::IRef<GXImageProxy>(const pf::Value& offer)>;

    GXDescriptionOverlayControl();
    static pf::Rect defaultFrameWithBounds(pf::Size bounds);
    static void setOfferImageProxyMaker(OfferImageProxyMaker maker);

    void setPlayer(pf::Ref<GXMediaPlayer> player);
    GXMediaPlayer* player() const { return _player.get(); }
    void setAsset(pf::IRef<GXMediaAsset> asset);
    void setOffer(const pf::Value& offer);
    bool hasContent();

    void showOverlayWithLongTimeout();
    void showOverlayWithShortTimeout();
    // The long time-out without the press-and-hold line: asked for by a swipe on a touch remote.
    void showOverlayWithLongTimeoutFromTapdeck();
    void hideOverlay();

    void setTitle(const std::optional<std::string>& title);
    void setPublisher(const std::optional<std::string>& publisher);
    void setDescription(const std::optional<std::string>& description);

    // What tests and the gallery look at.
    std::string title() const;
    std::string publisher() const;
    std::string descriptionText() const;
    KRXImage* image() const { return _image.get(); }
    KRXImage* ratingImage() const { return _ratingImage.get(); }
    GXControl* customOverlay() const { return _customOverlay.get(); }
    bool fading() const;
    bool pressAndHoldLineShown() { return _pressAndHoldOptionAvailable(); }
    Layout drawingLayout();

    void controlWasDeactivated() override;
    void layoutSubcontrols() override;
    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

protected:
    ~GXDescriptionOverlayControl() override;

private:
    pf::IRef<GXMediaAsset> currentAsset() const;
    void _updateCurrentMediaInfo();
    void _setImageForSizeWithImageProxy(uint32_t size, const pf::IRef<GXImageProxy>& proxy);
    void _imageUpdated(pf::Notification* notification);
    void showImage(pf::Ref<KRXImage> image);
    void setDescriptionString(pf::Ref<pf::AttributedString> description);
    bool _pressAndHoldOptionAvailable();
    void _showOverlayWithTimeout(double seconds);
    void _showOverlay();
    void _hideOverlay();
    void _fadeOverlay(pf::Timer* timer);
    void animationDidStopFinished(pf::Animation& animation, bool finished);
    void removeCustomOverlay();
    double scale() const;

    pf::Ref<GXControl> _customOverlay;
    pf::Ref<PFColor> _fillColor;
    pf::Ref<GXMediaPlayer> _player;
    pf::IRef<GXMediaAsset> _asset;
    std::optional<std::string> _imageID;
    pf::Ref<KRXImage> _image;
    pf::IRef<GXImageProxy> _imageProxy;
    pf::Ref<KRXImage> _ratingImage;
    pf::Ref<pf::AttributedString> _title, _publisher, _description, _pressAndHoldDescription;
    bool _showPressAndHoldDescription = false;
    bool _observingImages = false;
    pf::Ref<pf::Timer> _fadeTimer;
};
