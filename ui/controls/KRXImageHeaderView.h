#pragma once

#include "media/images/GXImageProxy.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/KRXImageHeaderViewButton.h"
#include "ui/core/controls/GXControl.h"

#include <vector>

class GXImageControl;
namespace pf {
class Notification;
}

// A control laid over an image header, kept inside the header by its margins (normalised:
// horizontal, vertical) on each side.
class KRXImageHeaderViewOverlay final : public pf::Object {
public:
    static pf::Ref<KRXImageHeaderViewOverlay> overlayWithControlMargins(pf::Ref<GXControl> control, pf::Size margins);
    GXControl* overlayControl() const { return _control.get(); }
    pf::Size overlayMargins() const { return _margins; }

private:
    ~KRXImageHeaderViewOverlay() override = default;
    pf::Ref<GXControl> _control;
    pf::Size _margins;
};

// The row of action buttons over an image header: left to right, all as wide as the widest when
// none is very wide, so that a short row looks even.
class KRXImageHeaderViewButtonsPanel : public GXControl {
public:
    explicit KRXImageHeaderViewButtonsPanel(std::vector<pf::Ref<KRXImageHeaderViewButton>> buttons);

    std::vector<pf::Ref<KRXImageHeaderViewButton>> buttons() const { return _buttons; }
    // Normalised.
    double buttonSpacing() const { return _buttonSpacing; }
    double buttonSyncWidth() const { return _buttonSyncWidth; }
    void setButtonSyncWidth(double normalized) { _buttonSyncWidth = normalized; }

    pf::Rect focusCursorFrame() const override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;

protected:
    ~KRXImageHeaderViewButtonsPanel() override;

private:
    std::vector<pf::Ref<KRXImageHeaderViewButton>> _buttons;
    std::vector<double> _naturalWidths;
    double _buttonSpacing;
    double _buttonSyncWidth = 0;
};

// The wide picture at the top of a page: hung from the top edge and scaled to the header's
// width, optionally shaded along its lower edge, with controls laid over it. A proxy's picture
// is only held while the header is on screen. It is sized from the picture its proxy will
// deliver before that picture has arrived, so the page does not jump.
class KRXImageHeaderView : public GXControl {
public:
    KRXImageHeaderView();

    KRXImage* image() const { return _image.get(); }
    GXImageControl* imageView() const { return _imageView.get(); }
    GXImageControl* imageViewMask() const { return _imageViewMask.get(); }
    // Shows the image itself: any proxy and its pending load are dropped.
    void setImage(pf::Ref<KRXImage> image);

    GXImageProxy* imageProxy() const { return _imageProxy.get(); }
    pf::Size proxyPixelBounds() const { return _proxyPixelBounds; }
    pf::EdgeInsets proxyInsets() const { return _proxyInsets; }
    // The proxy, the pixel size of the picture it will deliver, and the margins of that picture
    // that do not count for its shape.
    void setImageProxyPixelBoundsAlignmentRectInsets(pf::IRef<GXImageProxy> proxy, pf::Size pixelBounds,
                                                      pf::EdgeInsets insets);
    // Normalised; 0 for none.
    double preferredWidth() const { return _preferredWidth; }
    void setPreferredWidth(double normalized) { _preferredWidth = normalized; }
    bool shouldDisplayGradient() const { return _shouldDisplayGradient; }
    void setShouldDisplayGradient(bool shows);

    // A non-empty list adds a row of them as an overlay; an empty one takes the first row away.
    void setButtons(std::vector<pf::Ref<KRXImageHeaderViewButton>> buttons);
    // Those of the first row; empty when there is none.
    std::vector<pf::Ref<KRXImageHeaderViewButton>> buttons() const;

    // A copy of the overlays in the order they were added.
    std::vector<pf::Ref<KRXImageHeaderViewOverlay>> overlays() const { return _overlays; }
    // Moves the overlay's control into the header; the header takes focus when that control does.
    void addOverlay(const pf::Ref<KRXImageHeaderViewOverlay>& overlay);
    void removeOverlay(const pf::Ref<KRXImageHeaderViewOverlay>& overlay);
    void removeOverlays();

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;

protected:
    ~KRXImageHeaderView() override;

private:
    struct Content {
        double width = 0, height = 0;
        pf::EdgeInsets insets;
    };
    Content content(pf::Size space) const;
    void _loadImage();
    void _cancelImageLoad();
    void _imageUpdated(pf::Notification* notification);
    void _setImageLoadedFromProxy(pf::Ref<KRXImage> image);
    void _setImage(pf::Ref<KRXImage> image);

    pf::Ref<KRXImage> _image;
    pf::Ref<GXImageControl> _imageView;
    pf::Ref<GXImageControl> _imageViewMask;
    bool _shouldDisplayGradient = false;
    pf::IRef<GXImageProxy> _imageProxy;
    pf::Size _proxyPixelBounds;
    pf::EdgeInsets _proxyInsets;
    pf::Ref<pf::Object> _imageNotificationToken;
    double _preferredWidth = 0;
    std::vector<pf::Ref<KRXImageHeaderViewOverlay>> _overlays;
};
