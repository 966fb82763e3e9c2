/*
 * Turns a station's artwork into a stack of four decorated pictures and hands them to a delegate.
 * A start first tries the image cache; failing that it fetches the original through a URL proxy,
 * waiting for a notification if it is not at hand, and then queues an operation that draws and
 * caches the pictures. The operation holds the loader only weakly and returns to the main thread
 * to deliver. The pending proxy and the pending operation are the loader's whole progress state,
 * and stopping clears both.
 */
#include "radio/service/KRXRadioStationImageLoader.h"

#include "channels/markupapps/KRXStackItemAttributes.h"
#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "radio/service/KRXStackAttributes.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// How one picture of the stack is cut and shown. The contents rectangle is in fractions of the
// artwork, and the two alphas serve the personal style and all other styles.
struct PictureLook {
    pf::Rect contents;
    bool flipHorizontally;
    bool flipVertically;
    float alphaPersonal;
    float alphaOther;
    float borderAlpha;
};

// The row number is the picture's index. Row 0 is the whole artwork, unmirrored and opaque, and
// must stay first because the delegate receives that picture as the primary one.
constexpr PictureLook kLooks[KRXRadioStationImageLoader::kNumberOfImages] = {
    {{0, 0, 1, 1}, false, false, 1.0f, 1.0f, 0.3f},
    {{0.4, 0.1, 0.6, 0.6}, true, true, 0.7f, 0.65f, 0.2f},
    {{0.1, 0.4, 0.3, 0.3}, false, true, 0.5f, 0.5f, 0.1f},
    {{0.2, 0.1, 0.7, 0.7}, true, false, 0.2f, 0.3f, 0.05f},
};

// The picture's size in pixels on the current screen; empty for a style without a stack.
pf::Size pixelSizeOfPicture(uint32_t style, size_t index) {
    pf::Ref<KRXStackAttributes> attributes = KRXStackAttributes::stackAttributesForStyle(style);
    if (!attributes) return {};
    return KRXNormToSize(attributes->sizeOfItemAtIndex(double(index)));
}

double overlayChannel(double backdrop, double source) {
    return backdrop < 0.5 ? 2 * source * backdrop : 1 - 2 * (1 - source) * (1 - backdrop);
}

// Lays `color` over the ring of pixels `ring` wide along the bitmap's edge in overlay blend, so
// the edge lightens the picture under it rather than covering it. `drawn` is the opaque picture
// as the context holds it; only the ring's pixels are read and written.
void overlayBorder(pf::GraphicsContext& context, const pf::Image& drawn, int ring, const PFColor& color) {
    const int width = drawn.width();
    const int height = drawn.height();
    const double alpha = color.alpha();
    const double source[3] = {color.red(), color.green(), color.blue()};
    context.saveGState();
    // The computed colour already contains the backdrop, so it must replace the pixel instead of
    // being blended with it again.
    context.setCompositeOperation(pf::CompositeOperation::Copy);
    for (int y = 0; y < height; ++y) {
        bool edgeRow = y < ring || y >= height - ring;
        // Edge rows visit every pixel, other rows only the two ends. For a width of 10 and a ring
        // of 2, x runs 0, 1, then jumps to 8 and 9.
        for (int x = 0; x < width; x = edgeRow || x + 1 < ring || x >= width - ring ? x + 1 : width - ring) {
            uint32_t pixel = drawn.pixelAt(x, y);
            double blended[3];
            for (int channel = 0; channel < 3; ++channel) {
                // The shifts 16, 8 and 0 take red, green and blue in turn, matching the order of
                // `source`.
                double backdrop = ((pixel >> (16 - 8 * channel)) & 0xFF) / 255.0;
                blended[channel] = std::clamp((1 - alpha) * backdrop + alpha * overlayChannel(backdrop, source[channel]), 0.0, 1.0);
            }
            auto fill = PFColor::colorWithRGBA(blended[0], blended[1], blended[2], 1);
            context.setFillColor(fill.get());
            context.fillRect(pf::Rect(x, y, 1, 1));
        }
    }
    context.restoreGState();
}

// The decoration of one station's four pictures, on the shared queue. It carries what it needs
// by value, so the queue never touches the loader; the loader hears on the main thread.
class DecorationOperation final : public pf::Operation {
public:
    DecorationOperation(pf::Weak<KRXRadioStationImageLoader> loader, pf::Ref<KRXImage> original, uint32_t style,
                        std::vector<std::string> names,
                        std::function<void(KRXRadioStationImageLoader&, const std::vector<pf::Ref<KRXImage>>&)> deliver)
        : _loader(std::move(loader)), _original(std::move(original)), _style(style), _names(std::move(names)),
          _deliver(std::move(deliver)) {}

protected:
    void main() override {
        // Cancellation is polled between the steps, since a running operation has to stop itself.
        // A cancelled one delivers nothing.
        if (isCancelled()) return;
        auto manager = GXImageManager::generalPurposeManager();
        std::vector<pf::Ref<KRXImage>> images;
        for (size_t index = 0; index < _names.size(); ++index) {
            // The cache is asked for each picture separately, so those finished by an interrupted
            // run can be reused by the next.
            pf::Ref<KRXImage> image = manager->imageNamed(_names[index]);
            if (isCancelled()) return;
            if (!image) {
                image = KRXRadioStationImageLoader::_decorateOriginalImageWithStyleForItemAtIndex(_original, _style, index);
                // One picture that cannot be drawn ends the run, because the delegate is given a
                // complete stack or nothing.
                if (!image || isCancelled()) return;
                manager->writeImage(image, _names[index]);
            }
            images.push_back(image);
            if (isCancelled()) return;
        }
        // The bitmaps are read here, off the main thread.
        for (const auto& image : images) (void)image->image();
        // The hand-off holds the operation, so that a stop in the meantime still shows.
        pf::Ref<pf::Operation> self(this);
        pf::RunLoop::performOnMainThread([self, loader = _loader, images, deliver = _deliver] {
            pf::Ref<KRXRadioStationImageLoader> owner = loader.strongRef();
            // This check runs on the main thread, where stopLoadingImages() also belongs, so a
            // stop made after the hand-off was queued still prevents the delivery.
            if (!owner || self->isCancelled()) return;
            deliver(*owner, images);
        });
    }

private:
    ~DecorationOperation() override = default;

    pf::Weak<KRXRadioStationImageLoader> _loader;
    pf::Ref<KRXImage> _original;
    uint32_t _style;
    std::vector<std::string> _names;
    std::function<void(KRXRadioStationImageLoader&, const std::vector<pf::Ref<KRXImage>>&)> _deliver;
};

}  // namespace

// The artwork URL is read from the station once, here. A later change of the station's artwork
// needs a new loader.
KRXRadioStationImageLoader::KRXRadioStationImageLoader(const pf::Ref<KRXDataCollection>& station, uint32_t style)
    : _artworkURL([&]() -> std::optional<pf::URL> {
          if (!station) return std::nullopt;
          pf::URL url = pf::URL::URLWithString(station->valueForProperty(kKRXDataPropertyArtworkURL).stringValue());
          if (url.isNull()) return std::nullopt;
          return url;
      }()),
      _style(style) {}

KRXRadioStationImageLoader::~KRXRadioStationImageLoader() {
    _stopObservingImages();
    // The operation does not keep the loader alive, so it may still be waiting or running now;
    // cancelling spares the queue the remaining drawing.
    if (_decorationOperation) _decorationOperation->cancel();
}

std::optional<pf::URL> KRXRadioStationImageLoader::artworkURL() const { return _artworkURL; }

pf::Ref<pf::OperationQueue> KRXRadioStationImageLoader::processingQueue() {
    static pf::Ref<pf::OperationQueue> queue = [] {
        auto made = pf::make<pf::OperationQueue>();
        made->setName("KRXRadioStationImageLoader");
        // Running one at a time lets a second loader for the same artwork, style and size find the
        // first one's pictures in the cache instead of drawing them in parallel.
        made->setMaxConcurrentOperationCount(1);
        return made;
    }();
    return queue;
}

size_t KRXRadioStationImageLoader::_numberOfImages() const { return kNumberOfImages; }

std::optional<std::string> KRXRadioStationImageLoader::_nameForDecoratedImageAtIndex(size_t index) const {
    if (!_artworkURL) return std::nullopt;
    pf::Size size = pixelSizeOfPicture(style(), index);
    if (size.width <= 0 || size.height <= 0) return std::nullopt;
    std::optional<std::string> base = GXImageManager::generalPurposeManager()->imageNameFromURL(*_artworkURL);
    if (!base) return std::nullopt;
    // The cast drops any fraction of the height: index 2, style 1 and height 88.6 append
    // "_2_1_88". Index, style and height are all in the name so that the variants of one artwork
    // do not overwrite each other.
    return *base + pf::format("_%ld_%ld_%ld", long(index), long(style()), long(size.height));
}

std::optional<std::vector<pf::Ref<KRXImage>>> KRXRadioStationImageLoader::_decoratedImagesFromCacheForOperation(
    const pf::Operation* operation) const {
    auto manager = GXImageManager::generalPurposeManager();
    std::vector<pf::Ref<KRXImage>> images;
    for (size_t index = 0; index < _numberOfImages(); ++index) {
        std::optional<std::string> name = _nameForDecoratedImageAtIndex(index);
        pf::Ref<KRXImage> image = name ? manager->imageNamed(*name) : nullptr;
        // The first miss gives up on the whole set, as a partial stack cannot be delivered.
        if (!image || (operation && operation->isCancelled())) return std::nullopt;
        images.push_back(image);
    }
    return images;
}

void KRXRadioStationImageLoader::startLoadingImages() {
    // No artwork URL or no stack for the style ends the start silently, without a delegate call.
    if (!_artworkURL || !KRXStackAttributes::stackAttributesForStyle(style())) return;
    if (auto images = _decoratedImagesFromCacheForOperation(nullptr)) {
        // A cache hit calls the delegate before startLoadingImages() returns, so the delegate must
        // be set beforehand.
        _didLoadImages(*images);
        return;
    }
    _loadOriginalImage();
}

void KRXRadioStationImageLoader::_loadOriginalImage() {
    auto center = pf::NotificationCenter::defaultCenter();
    // Registered without an object, so notices about other images arrive too; the handlers filter
    // them by image ID.
    center->addObserverSelectorNameObject(this, &KRXRadioStationImageLoader::_imageUpdated, GXImageUpdated, nullptr);
    center->addObserverSelectorNameObject(this, &KRXRadioStationImageLoader::_imageNotAvailable, GXImageNotAvailable,
                                          nullptr);
    pf::Ref<GXURLImageProxy> proxy = GXURLImageProxy::proxyWithURL(*_artworkURL);
    // An image already at hand goes straight to decoration. The observers are removed first and
    // the proxy member is never set.
    if (pf::Ref<KRXImage> image = proxy->imageForImageSize(GXImageSizeMedium)) {
        _stopObservingImages();
        _createStackImagesWithOriginalImage(image);
        return;
    }
    // Holding the proxy marks the download as pending: both handlers return at once while it is
    // null.
    _originalImageProxy = proxy;
}

void KRXRadioStationImageLoader::_imageUpdated(pf::Notification* notification) {
    if (!_originalImageProxy) return;
    std::optional<std::string> imageID = _originalImageProxy->imageIDForImageSize(GXImageSizeMedium);
    const pf::Value& info = notification->userInfo();
    if (!imageID || info[GXImageIDKey].stringValue() != *imageID) return;
    pf::Ref<KRXImage> image = info[GXImageKey].objectValueAs<KRXImage>();
    pf::Ref<KRXRadioStationImageLoader> keep(this);
    // Waiting ends before decoration starts, so a further update of the same image cannot begin a
    // second run.
    _stopObservingImages();
    _originalImageProxy = nullptr;
    if (image) _createStackImagesWithOriginalImage(image);
}

void KRXRadioStationImageLoader::_imageNotAvailable(pf::Notification* notification) {
    if (!_originalImageProxy) return;
    std::optional<std::string> imageID = _originalImageProxy->imageIDForImageSize(GXImageSizeMedium);
    // Here the image ID travels in the notification's object, not in the user info as for an
    // update.
    auto* object = dynamic_cast<const GXImageIDObject*>(notification->object());
    if (!imageID || !object || object->imageID() != *imageID) return;
    _stopObservingImages();
    _originalImageProxy = nullptr;
}

void KRXRadioStationImageLoader::_stopObservingImages() {
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserverNameObject(this, GXImageUpdated, nullptr);
    center->removeObserverNameObject(this, GXImageNotAvailable, nullptr);
}

void KRXRadioStationImageLoader::_createStackImagesWithOriginalImage(const pf::Ref<KRXImage>& original) {
    original->setEnableCache(true);
    std::vector<std::string> names;
    for (size_t index = 0; index < _numberOfImages(); ++index) {
        std::optional<std::string> name = _nameForDecoratedImageAtIndex(index);
        // The names are gathered before a running operation is cancelled, so failing here leaves
        // that one undisturbed.
        if (!name) return;
        names.push_back(*name);
    }
    // A superseded operation must not deliver: its callback would clear the pointer to the new one
    // and hand over its own pictures.
    if (_decorationOperation) _decorationOperation->cancel();
    _decorationOperation = pf::make<DecorationOperation>(
        pf::Weak<KRXRadioStationImageLoader>(this), original, style(), std::move(names),
        [](KRXRadioStationImageLoader& loader, const std::vector<pf::Ref<KRXImage>>& images) {
            // Cleared before the delegate is called, so a load the delegate starts from its
            // callback is not wiped out afterwards.
            loader._decorationOperation = nullptr;
            loader._didLoadImages(images);
        });
    processingQueue()->addOperation(_decorationOperation);
}

void KRXRadioStationImageLoader::_didLoadImages(const std::vector<pf::Ref<KRXImage>>& images) {
    // Guards the indexing below, which needs a first picture and the others behind it.
    if (images.size() != kNumberOfImages) return;
    pf::IRef<KRXRadioStationImageLoaderDelegate> delegate = _delegate.strongRef();
    if (!delegate) return;
    // The delegate may release its last reference to the loader inside the call.
    pf::Ref<KRXRadioStationImageLoader> keep(this);
    delegate->stationImageLoaderDidLoadPrimaryImageStackImages(*this, images[0],
                                                               {images.begin() + 1, images.end()});
}

void KRXRadioStationImageLoader::stopLoadingImages() {
    if (_originalImageProxy) {
        // The request is cancelled through the proxy, so this has to come before the proxy is
        // dropped.
        _originalImageProxy->cancelImageRequestsForImageSizes(GXImageSizeMedium);
        _originalImageProxy = nullptr;
    }
    _stopObservingImages();
    if (_decorationOperation) {
        _decorationOperation->cancel();
        _decorationOperation = nullptr;
    }
}

KRXStackItemAttributes KRXRadioStationImageLoader::_attributesForImageAtIndexWithStyle(size_t index, uint32_t style) {
    // An index out of range takes the look of the front picture, which keeps the table access
    // within bounds.
    const PictureLook& look = kLooks[index < kNumberOfImages ? index : 0];
    KRXStackItemAttributes attributes;
    attributes.setImageContentsRect(look.contents);
    attributes.setFlipHorizontally(look.flipHorizontally);
    attributes.setFlipVertically(look.flipVertically);
    // Picture 1, for example, gets 0.7 in the personal style and 0.65 in any other.
    attributes.setImageAlpha(style == KRXStackAttributes::kStylePersonal ? look.alphaPersonal : look.alphaOther);
    attributes.setBorderWidth(1.0f);
    attributes.setBorderColor(PFColor::colorWithRGBA(1, 1, 1, look.borderAlpha));
    return attributes;
}

pf::Ref<KRXImage> KRXRadioStationImageLoader::_decorateOriginalImageWithStyleForItemAtIndex(
    const pf::Ref<KRXImage>& original, uint32_t style, size_t index) {
    pf::Size size = pixelSizeOfPicture(style, index);
    // Needed because the attributes would otherwise fall back to row 0 and draw a front picture
    // for an invalid index.
    if (index >= kNumberOfImages) return nullptr;
    return _decorateOriginalImageWithAttributes(original, size, _attributesForImageAtIndexWithStyle(index, style));
}

pf::Ref<KRXImage> KRXRadioStationImageLoader::_decorateOriginalImageWithAttributes(
    const pf::Ref<KRXImage>& original, const pf::Size& pixelSize, const KRXStackItemAttributes& attributes) {
    if (!original || !original->image()) return nullptr;
    const pf::Image& artwork = *original->image();
    int width = int(std::lround(pixelSize.width));
    // Sizes round to the nearest pixel, so 88.6 gives 89 and anything under 0.5 gives 0, which is
    // refused below.
    int height = int(std::lround(pixelSize.height));
    if (artwork.width() == 0 || artwork.height() == 0 || width <= 0 || height <= 0) return nullptr;
    if (width > pf::Image::kMaximumSide || height > pf::Image::kMaximumSide) return nullptr;

    pf::Ref<pf::GraphicsContext> context = pf::GraphicsContext::bitmapContext(width, height);
    // The pictures only ever shrink the artwork, where the good filter already averages every
    // source pixel; the best one costs ten times as much for no visible gain.
    context->setInterpolationQuality(pf::InterpolationQuality::Low);
    // The page colour goes down first because faded artwork is mixed with it: at an alpha of 0.2
    // the result is one fifth artwork and four fifths background.
    context->setFillColor(GXColorPageBackground());
    context->fillRect(pf::Rect(0, 0, width, height));

    // Mirroring and alpha are confined to the artwork; the border drawn after the restore is
    // neither flipped nor faded.
    context->saveGState();
    if (attributes.flipHorizontally()) {
        // The shift must precede the mirroring, or everything would land at negative x. Together
        // they send x to width - x, so 10 becomes 90 in a picture 100 wide. The vertical flip
        // works the same way with the height.
        context->translate(width, 0);
        context->scale(-1, 1);
    }
    if (attributes.flipVertically()) {
        context->translate(0, height);
        context->scale(1, -1);
    }
    const pf::Rect& unit = attributes.imageContentsRect();
    // Fractions become artwork pixels: row 1 on a 600 by 600 artwork cuts 360 by 360 starting at
    // (240, 60).
    pf::Rect crop(unit.origin.x * artwork.width(), unit.origin.y * artwork.height(), unit.size.width * artwork.width(),
                  unit.size.height * artwork.height());
    if (pf::Ref<pf::Image> part = artwork.croppedToRect(crop)) {
        context->setAlpha(attributes.imageAlpha());
        // The target takes the ratio of the whole artwork, not of the crop. They agree because
        // each look's width and height fractions are equal; a look with unequal ones would be
        // stretched.
        context->drawImage(*part, GXCenteredRectWithAspectRatio(artwork.aspectRatio(), width, height));
    }
    context->restoreGState();

    float border = attributes.borderWidth();
    if (attributes.borderColor() && border > FLT_EPSILON) {
        // The border needs a snapshot of the finished picture to read its backdrop from while the
        // context is being written.
        pf::Ref<pf::Image> picture = context->makeImage();
        if (!picture) return nullptr;
        // A visible border is at least one pixel, even when its width, such as 0.3, rounds to 0.
        overlayBorder(*context, *picture, std::max(1, int(std::lround(border))), *attributes.borderColor());
    }
    // A second snapshot is taken because the first one lacks the border.
    pf::Ref<pf::Image> drawn = context->makeImage();
    if (!drawn) return nullptr;
    return KRXImage::imageWithCGImageRefPreserveAlpha(drawn, false);
}
