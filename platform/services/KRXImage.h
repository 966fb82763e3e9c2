#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <mutex>
#include <string>

namespace pf {
class Image;
class URL;
}  // namespace pf

// The image object the screens pass around: a decoded bitmap with the label that accessibility
// speaks for it. The bitmap never changes once made, so one image may be shown by many controls
// and handed between threads.
class KRXImage final : public pf::Object {
public:
    // Null when the file is missing, unreadable or not a whole picture.
    static pf::Ref<KRXImage> imageWithPath(const std::string& path);
    // Only file URLs are read; any other scheme gives null, as does a file that cannot be decoded.
    static pf::Ref<KRXImage> imageWithURL(const pf::URL& url);
    // Wraps a bitmap drawn in memory. Without `preserveAlpha` the picture becomes opaque, as if
    // laid on black, which is what badges drawn for a solid background expect.
    static pf::Ref<KRXImage> imageWithCGImageRefPreserveAlpha(const pf::Ref<pf::Image>& image,
                                                              bool preserveAlpha);

    const pf::Ref<pf::Image>& image() const { return _image; }
    // The picture's size in pixels, at the origin.
    pf::Rect pixelBounds() const;
    // Width over height; 0 for an empty picture.
    double aspectRatio() const;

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

private:
    explicit KRXImage(pf::Ref<pf::Image> image);
    ~KRXImage() override;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    const pf::Ref<pf::Image> _image;
    // The label and insets are what changes; screens set them while loaders may read them.
    mutable std::mutex _labelLock;
    std::string _accessibilityLabel;
    pf::EdgeInsets _alignmentRectInsets;
};
