#pragma once

#include "media/images/GXImageProxy.h"
#include "ui/core/controls/GXControl.h"

#include <vector>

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

// A list header made of a channel's picture. Menu views only recognise it by its class, to give
// it the whole width and its own header spaces; the channel screens fill it. It is sized from the
// picture its proxy will deliver before that picture has arrived, so the page does not jump.
class KRXImageHeaderView : public GXControl {
public:
    KRXImageHeaderView() { setIgnoreDirectionalInfoForFocus(true); }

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
    void setShouldDisplayGradient(bool shows) { _shouldDisplayGradient = shows; }

    // A copy of the overlays in the order they were added.
    std::vector<pf::Ref<KRXImageHeaderViewOverlay>> overlays() const { return _overlays; }
    // Moves the overlay's control into the header; the header takes focus when that control does.
    void addOverlay(const pf::Ref<KRXImageHeaderViewOverlay>& overlay);

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;

protected:
    ~KRXImageHeaderView() override = default;

private:
    pf::IRef<GXImageProxy> _imageProxy;
    pf::Size _proxyPixelBounds;
    pf::EdgeInsets _proxyInsets;
    double _preferredWidth = 0;
    bool _shouldDisplayGradient = false;
    std::vector<pf::Ref<KRXImageHeaderViewOverlay>> _overlays;
};
