#pragma once

#include "media/images/GXImageProxy.h"
#include "platform/base/Geometry.h"
#include "platform/services/KRXImage.h"
#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>
#include <vector>

class KRXImage;
namespace pf {
class AttributedString;
class Notification;
}  // namespace pf

// The drawing surface of a game row: the two team logos with a short text between them, the
// game's text (with an optional detail line under it) and a text ending near the right edge,
// all painted into the one layer in a single pass. Logos come only from images the proxies
// already have; a missing one makes the surface watch the image manager until both sides have
// either arrived or failed.
class KRXGameMenuItemContents : public GXControl {
public:
    KRXGameMenuItemContents();

    pf::IRef<GXImageProxy> leftImageProxy() const { return _leftImageProxy; }
    void setLeftImageProxy(pf::IRef<GXImageProxy> proxy) { _leftImageProxy = std::move(proxy); }
    KRXImage* leftImage() const { return _leftImage.get(); }
    void setLeftImage(pf::Ref<KRXImage> image);
    pf::IRef<GXImageProxy> rightImageProxy() const { return _rightImageProxy; }
    void setRightImageProxy(pf::IRef<GXImageProxy> proxy) { _rightImageProxy = std::move(proxy); }
    KRXImage* rightImage() const { return _rightImage.get(); }
    void setRightImage(pf::Ref<KRXImage> image);
    const std::optional<std::string>& imageSeparatorText() const { return _imageSeparatorText; }
    void setImageSeparatorText(std::optional<std::string> text) { _imageSeparatorText = std::move(text); }
    const std::optional<std::string>& text() const { return _text; }
    void setText(std::optional<std::string> text) { _text = std::move(text); }
    const std::optional<std::string>& detailedText() const { return _detailedText; }
    void setDetailedText(std::optional<std::string> text) { _detailedText = std::move(text); }
    const std::optional<std::string>& rightJustifiedText() const { return _rightJustifiedText; }
    void setRightJustifiedText(std::optional<std::string> text) { _rightJustifiedText = std::move(text); }
    bool dimmed() const { return _dimmed; }
    void setDimmed(bool dimmed);
    bool highlightText() const { return _highlightText; }
    void setHighlightText(bool highlight);
    bool waitingForImages() const { return _waitingForImages; }

    // Where the pass puts each part for the current bounds, images and texts; a part that is not
    // drawn has a zero rectangle.
    struct Placement {
        pf::Rect leftImage, separator, rightImage, text, detailedText, rightJustifiedText;
    };
    Placement placement() const;

    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

protected:
    ~KRXGameMenuItemContents() override;

private:
    // The logo of one side: the known image, else the proxy's if it has it now; a proxy without
    // one starts the wait.
    void _takeImageFromProxy(pf::Ref<KRXImage>& image, const pf::IRef<GXImageProxy>& proxy);
    void _drawText(const pf::AttributedString& string, const pf::Rect& frame, const pf::Rect& clip,
                   pf::GraphicsContext& context) const;
    void _setWaitingForImages(bool waiting);
    void _imageLoadSucceeded(pf::Notification* notification);
    void _imageLoadFailed(pf::Notification* notification);
    bool _settled(const pf::Ref<KRXImage>& image, bool failed) const { return image || failed; }

    pf::IRef<GXImageProxy> _leftImageProxy, _rightImageProxy;
    pf::Ref<KRXImage> _leftImage, _rightImage;
    std::optional<std::string> _imageSeparatorText, _text, _detailedText, _rightJustifiedText;
    bool _dimmed = false;
    bool _highlightText = false;
    bool _waitingForImages = false;
    // A side whose image the manager could not have: it counts as settled so the wait ends.
    bool _leftFailed = false, _rightFailed = false;
};

// One list row for a game, 97 (design) high; everything is drawn by its contents within an
// 80-high band centred in the row, which is also where the focus cursor sits.
class KRXGameMenuItem : public GXControl {
public:
    KRXGameMenuItem();

    static pf::Rect contentFrameForControl(const GXControl& control);

    KRXGameMenuItemContents* contents() const { return _contents.get(); }

    pf::IRef<GXImageProxy> leftImageProxy() const { return _contents->leftImageProxy(); }
    void setLeftImageProxy(pf::IRef<GXImageProxy> proxy) { _contents->setLeftImageProxy(std::move(proxy)); }
    KRXImage* leftImage() const { return _contents->leftImage(); }
    void setLeftImage(pf::Ref<KRXImage> image) { _contents->setLeftImage(std::move(image)); }
    pf::IRef<GXImageProxy> rightImageProxy() const { return _contents->rightImageProxy(); }
    void setRightImageProxy(pf::IRef<GXImageProxy> proxy) { _contents->setRightImageProxy(std::move(proxy)); }
    KRXImage* rightImage() const { return _contents->rightImage(); }
    void setRightImage(pf::Ref<KRXImage> image) { _contents->setRightImage(std::move(image)); }
    const std::optional<std::string>& imageSeparatorText() const { return _contents->imageSeparatorText(); }
    void setImageSeparatorText(std::optional<std::string> text) { _contents->setImageSeparatorText(std::move(text)); }
    const std::optional<std::string>& text() const { return _contents->text(); }
    void setText(std::optional<std::string> text) { _contents->setText(std::move(text)); }
    const std::optional<std::string>& detailedText() const { return _contents->detailedText(); }
    void setDetailedText(std::optional<std::string> text) { _contents->setDetailedText(std::move(text)); }
    const std::optional<std::string>& rightJustifiedText() const { return _contents->rightJustifiedText(); }
    void setRightJustifiedText(std::optional<std::string> text) { _contents->setRightJustifiedText(std::move(text)); }
    bool dimmed() const { return _contents->dimmed(); }
    void setDimmed(bool dimmed) { _contents->setDimmed(dimmed); }

    void controlWasFocused() override;
    void controlWasUnfocused() override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    pf::Rect focusCursorFrame() const override;

    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;
    std::vector<std::string> accessibilityTraitsList() const override;
    float accessibilityDelayForScreenContent() const override { return 2.5f; }

    bool drawsContent() const override;
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

protected:
    ~KRXGameMenuItem() override;

private:
    pf::Ref<KRXGameMenuItemContents> _contents;
};
