#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace pf {

class Error;

inline constexpr const char* kImageErrorDomain = "PFImageErrorDomain";
inline constexpr int64_t kImageErrorCorrupt = 1;      // not an image, or damaged or truncated
inline constexpr int64_t kImageErrorTooLarge = 2;     // more pixels than the box can hold
inline constexpr int64_t kImageErrorEncoding = 3;     // could not be written
inline constexpr int64_t kImageErrorUnreadable = 4;   // the file could not be read

// An immutable bitmap in premultiplied ARGB (cairo's ARGB32: one 32-bit word per pixel, alpha in
// the top byte). Decoded from PNG, JPEG, GIF, TIFF, WebP or BMP data; encoded as PNG or JPEG.
class Image final : public Object {
public:
    // Pictures wider or taller than this are refused before their pixels are allocated.
    static constexpr int kMaximumSide = 8192;

    // Null with an error for data that is not a whole picture; never crashes on bad input.
    static Ref<Image> imageWithData(const void* bytes, size_t length, Ref<Error>* error = nullptr);
    static Ref<Image> imageWithData(const Bytes& data, Ref<Error>* error = nullptr);
    // Decoded with its larger side at most `maxPixelSize` (0: as stored); never enlarged.
    static Ref<Image> imageWithDataFittingSize(const void* bytes, size_t length, int maxPixelSize,
                                               Ref<Error>* error = nullptr);
    static Ref<Image> imageWithContentsOfFile(const std::string& path, Ref<Error>* error = nullptr);
    // Pixels given as premultiplied ARGB words, row by row.
    static Ref<Image> imageWithPixels(int width, int height, const uint32_t* pixels);
    // Takes over a reference to an image surface of format ARGB32.
    static Ref<Image> imageAdoptingSurface(cairo_surface_t* surface);

    int width() const { return _width; }
    int height() const { return _height; }
    Size size() const { return Size{double(_width), double(_height)}; }
    Rect pixelBounds() const { return Rect(0, 0, _width, _height); }
    // Width over height; 0 for an empty image.
    double aspectRatio() const { return _height ? double(_width) / _height : 0; }

    // Premultiplied ARGB of one pixel (0 outside the image).
    uint32_t pixelAt(int x, int y) const;

    std::optional<Bytes> pngData(Ref<Error>* error = nullptr) const;
    // Quality from 0 (smallest) to 1 (best).
    std::optional<Bytes> jpegData(double quality, Ref<Error>* error = nullptr) const;
    [[nodiscard]] bool writePNGToFile(const std::string& path, Ref<Error>* error = nullptr) const;
    // Uncompressed 32-bit TGA with alpha, top row first.
    Bytes tgaData() const;
    [[nodiscard]] bool writeTGAToFile(const std::string& path, Ref<Error>* error = nullptr) const;

    // A new image of the given pixel size, resampled with a high-quality filter.
    Ref<Image> scaledToSize(int width, int height) const;
    // The part inside `rect` (pixel coordinates, clipped to the image); null when nothing is left.
    Ref<Image> croppedToRect(const Rect& rect) const;

    cairo_surface_t* surface() const { return _surface; }

    std::string description() const override;

private:
    explicit Image(cairo_surface_t* surface);
    ~Image() override;
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);

    cairo_surface_t* _surface;
    int _width;
    int _height;
};

}  // namespace pf
