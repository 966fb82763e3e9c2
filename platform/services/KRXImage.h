#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace pf {
class GraphicsContext;
class Image;
class ImageSource;
class URL;
}  // namespace pf

// The image object the screens pass around: a decoded bitmap with the label that accessibility
// speaks for it. The bitmap never changes once made, so one image may be shown by many controls
// and handed between threads. A decoded picture is always upright; the image remembers the
// orientation tag, alpha and type of the bytes it came from.
class KRXImage : public pf::Object {
public:
    // Null for bytes that are not a whole picture.
    static pf::Ref<KRXImage> initWithData(const pf::Bytes& data);
    // Null when the file is missing, unreadable or not a whole picture.
    static pf::Ref<KRXImage> imageWithPath(const std::string& path);
    // Only file URLs are read; any other scheme gives null, as does a file that cannot be decoded.
    static pf::Ref<KRXImage> imageWithURL(const pf::URL& url);
    // Wraps a bitmap drawn in memory. Without `preserveAlpha` the picture becomes opaque, as if
    // laid on black, which is what badges drawn for a solid background expect.
    static pf::Ref<KRXImage> imageWithCGImageRefPreserveAlpha(const pf::Ref<pf::Image>& image,
                                                              bool preserveAlpha);

    const pf::Ref<pf::Image>& image() const { return _image; }
    // The picture's (upright) size in pixels, at the origin.
    pf::Rect pixelBounds() const;
    // The EXIF orientation of the source (1 to 8), 1 for a drawn bitmap.
    int orientation() const { return _orientation; }
    // The source's pixels were stored turned or mirrored (the bitmap here is already upright).
    bool sourceRequiresRotation() const { return _orientation != 1; }
    bool hasAlpha() const { return _hasAlpha; }
    // The source's uniform type identifier; none for a drawn bitmap.
    const std::optional<std::string>& imageType() const { return _imageType; }

    // The encoded bytes the image was decoded from, where a subclass keeps them; none here.
    virtual std::optional<pf::Bytes> rawData() const { return std::nullopt; }
    virtual void purgeRawData() {}

    void drawImageInContextRect(pf::GraphicsContext& context, const pf::Rect& rect) const;
    // A new image of `sourceRect` (pixels, top-left origin) drawn at `size`; null when the
    // rectangle holds no pixel of the picture or the size is empty.
    pf::Ref<KRXImage> mapImageWithSourceRectToSize(const pf::Rect& sourceRect,
                                                   const pf::Size& size) const;
    // Width over height; 0 for an empty picture.
    double aspectRatio() const;
    // Scaled to cover `size`, then its centre cut to exactly that many pixels; null for an empty
    // size or picture.
    pf::Ref<KRXImage> croppedImageForSize(const pf::Size& size) const;
    // Without the bars of uniform colour along its edges (rows at the top and bottom, columns at
    // the sides); itself when there are none or the whole picture is uniform.
    pf::Ref<KRXImage> deletterboxedImage() const;

    // Whether drawers may keep this picture's decoded bitmap between draws; the bitmap here is
    // decoded once and always kept, so the flag only records what the drawers asked for.
    bool enableCache() const { return _enableCache.load(); }
    void setEnableCache(bool enable) { _enableCache.store(enable); }

    std::string accessibilityLabel() const;
    void setAccessibilityLabel(const std::string& label);
    // An element of its own exactly when it has a label.
    bool isAccessibilityElement() const;

    // How far the picture's visible part stands inside its bitmap; zero unless set.
    pf::EdgeInsets alignmentRectInsets() const;
    void setAlignmentRectInsets(const pf::EdgeInsets& insets);
    // A new image of the same bitmap (alpha kept) carrying the insets; this one is unchanged.
    pf::Ref<KRXImage> imageWithAlignmentRectInsets(const pf::EdgeInsets& insets) const;

    std::string description() const override;

protected:
    KRXImage(pf::Ref<pf::Image> image, int orientation, bool hasAlpha,
             std::optional<std::string> imageType);
    // The bitmap of a source, with the source's tag, alpha and type; null when it cannot decode.
    static pf::Ref<pf::Image> decodeSource(const pf::ImageSource& source);
    ~KRXImage() override;

private:
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    const pf::Ref<pf::Image> _image;
    const int _orientation = 1;
    const bool _hasAlpha = true;
    const std::optional<std::string> _imageType;
    // The label and insets are what changes; screens set them while loaders may read them.
    mutable std::mutex _labelLock;
    std::string _accessibilityLabel;
    pf::EdgeInsets _alignmentRectInsets;
    std::atomic<bool> _enableCache{false};
};
