#pragma once

#include "ui/controllers/GXViewController.h"

#include <mutex>

class GXImageProxy;
class GXMerchant;
class KRXImage;

// A screen that draws one image of a page dictionary ("image": a URL, or sources by display
// height) over its whole bounds, waiting for the image to load. When its own image cannot be
// had, an alert takes this screen's place. Store pages name it by class. Main thread.
class KRXImageViewController final : public GXViewController {
public:
    // Null without a page dictionary.
    static pf::Ref<KRXImageViewController> initWithDictionary(const pf::Value& dictionary);
    static void registerTemplateClass();
    KRXImageViewController();

    pf::Ref<GXMerchant> merchant() const;
    pf::Ref<KRXImage> image() const;
    pf::IRef<GXImageProxy> imageProxy() const;
    bool waitingForImage() const { return _waitingForImage; }

    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

    // The image size the screen asks its proxy for.
    static constexpr uint32_t kImageSize = 8;

protected:
    ~KRXImageViewController() override;

private:
    void _setWaitingForImage(bool waiting);
    void _imageLoadSucceeded(pf::Notification* notification);
    void _imageLoadFailed(pf::Notification* notification);
    bool isOwnImage(const pf::Notification& notification) const;

    bool _waitingForImage = false;
    mutable std::mutex _lock;  // the three properties are atomic
    pf::Ref<GXMerchant> _merchant;
    pf::Ref<KRXImage> _image;
    pf::IRef<GXImageProxy> _imageProxy;
};
