#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/URL.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pf {
class Notification;
class Operation;
class OperationQueue;
struct Size;
}  // namespace pf
class GXURLImageProxy;
class KRXDataCollection;
class KRXImage;
class KRXRadioStationImageLoader;
class KRXStackItemAttributes;

class KRXRadioStationImageLoaderDelegate {
public:
    virtual ~KRXRadioStationImageLoaderDelegate() = default;
    // `stackImages` are the three pictures behind the primary one, front to back.
    virtual void stationImageLoaderDidLoadPrimaryImageStackImages(KRXRadioStationImageLoader& loader,
                                                                  const pf::Ref<KRXImage>& primaryImage,
                                                                  const std::vector<pf::Ref<KRXImage>>& stackImages) = 0;
};

// Makes the four pictures of one station's stack for one tile style from the station's artwork:
// the artwork in front, three cropped, mirrored and faded copies behind. The pictures are kept in
// the general-purpose image cache under names taken from the artwork URL, so a station's stack is
// drawn once per artwork, style and size. Decoration runs on one serial queue shared by every
// loader; the delegate hears on the main thread. Main thread, but for what the queue reads.
class KRXRadioStationImageLoader final : public pf::Object {
public:
    static constexpr size_t kNumberOfImages = 4;

    KRXRadioStationImageLoader(const pf::Ref<KRXDataCollection>& station, uint32_t style);

    void setDelegate(const pf::IWeak<KRXRadioStationImageLoaderDelegate>& delegate) { _delegate = delegate; }
    std::optional<pf::URL> artworkURL() const;
    uint32_t style() const { return _style.load(); }

    // From the cache at once when every picture is there, else after download and decoration.
    void startLoadingImages();
    // No delegate call follows.
    void stopLoadingImages();

    // One operation at a time, for every loader.
    static pf::Ref<pf::OperationQueue> processingQueue();

    // The attributes of picture `index` of a style's stack.
    static KRXStackItemAttributes _attributesForImageAtIndexWithStyle(size_t index, uint32_t style);
    // Null for an artwork without pixels or a style without a stack.
    static pf::Ref<KRXImage> _decorateOriginalImageWithStyleForItemAtIndex(const pf::Ref<KRXImage>& original,
                                                                          uint32_t style, size_t index);
    // The drawing itself, at a pixel size.
    static pf::Ref<KRXImage> _decorateOriginalImageWithAttributes(const pf::Ref<KRXImage>& original,
                                                                 const pf::Size& pixelSize,
                                                                 const KRXStackItemAttributes& attributes);
    // The cache name of picture `index`; none without an artwork URL or a stack.
    std::optional<std::string> _nameForDecoratedImageAtIndex(size_t index) const;
    bool isLoadingOriginalImage() const { return _originalImageProxy != nullptr; }
    bool isDecorating() const { return _decorationOperation != nullptr; }

private:
    ~KRXRadioStationImageLoader() override;

    size_t _numberOfImages() const;
    void _loadOriginalImage();
    void _imageUpdated(pf::Notification* notification);
    void _imageNotAvailable(pf::Notification* notification);
    void _stopObservingImages();
    void _createStackImagesWithOriginalImage(const pf::Ref<KRXImage>& original);
    // All four pictures, or none when one is missing or `operation` was cancelled.
    std::optional<std::vector<pf::Ref<KRXImage>>> _decoratedImagesFromCacheForOperation(const pf::Operation* operation) const;
    void _didLoadImages(const std::vector<pf::Ref<KRXImage>>& images);

    pf::IWeak<KRXRadioStationImageLoaderDelegate> _delegate;
    // Read by the queue: set once, at creation.
    const std::optional<pf::URL> _artworkURL;
    std::atomic<uint32_t> _style;
    pf::Ref<GXURLImageProxy> _originalImageProxy;
    pf::Ref<pf::Operation> _decorationOperation;
};
