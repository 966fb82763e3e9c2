#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>

namespace pf {

class Error;
class Image;

// Uniform type identifiers of the picture formats the decoder reads.
inline constexpr const char* kImageTypeJPEG = "public.jpeg";
inline constexpr const char* kImageTypePNG = "public.png";
inline constexpr const char* kImageTypeGIF = "com.compuserve.gif";

// Encoded picture bytes, described from their header without decoding the pixels: the size the
// picture has once turned upright, its EXIF orientation, whether it has alpha and its type.
// Pictures come out of it already upright, whole or as thumbnails decoded at the size needed.
class ImageSource final : public Object {
public:
    // Null with an error for bytes that are not a picture the decoder knows.
    static Ref<ImageSource> imageSourceWithData(Bytes data, Ref<Error>* error = nullptr);
    static Ref<ImageSource> imageSourceWithContentsOfFile(const std::string& path,
                                                          Ref<Error>* error = nullptr);

    // The upright size: the stored size with its sides swapped for orientations 5 to 8.
    int width() const { return _width; }
    int height() const { return _height; }
    Size pixelSize() const { return Size{double(_width), double(_height)}; }
    // The EXIF orientation, 1 (upright) to 8; 1 when the picture carries none.
    int orientation() const { return _orientation; }
    bool hasAlpha() const { return _hasAlpha; }
    // "public.jpeg", "public.png", "com.compuserve.gif" ...
    const std::string& type() const { return _type; }
    const Bytes& data() const { return _data; }

    // The whole picture, upright.
    Ref<Image> createImage(Ref<Error>* error = nullptr) const;
    // The picture upright with its larger side at most `maxPixelSize`; a smaller picture is not
    // enlarged. Large JPEGs are decoded at a reduced scale, not decoded whole and shrunk.
    Ref<Image> createThumbnail(int maxPixelSize, Ref<Error>* error = nullptr) const;

    std::string description() const override;

private:
    ImageSource(Bytes data, int width, int height, int orientation, bool hasAlpha, std::string type);
    ~ImageSource() override;
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);

    const Bytes _data;
    const int _width;
    const int _height;
    const int _orientation;
    const bool _hasAlpha;
    const std::string _type;
};

// The usual file-name extension of an image type ("jpg", "png", "gif" ...), "" for an unknown one.
std::string preferredFilenameExtensionForImageType(const std::string& type);

}  // namespace pf
