#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <string>

// Posted on the main thread when an image arrives under an image id (user info: GXImageIDKey,
// GXImageKey) or when the image of an id cannot be had (GXImageIDKey).
inline constexpr const char* GXImageUpdated = "GXImageUpdated";
inline constexpr const char* GXImageNotAvailable = "GXImageNotAvailable";
inline constexpr const char* GXImageIDKey = "GXImageIDKey";
inline constexpr const char* GXImageKey = "GXImageKey";

// Posted on the main thread once an image's file is in the cache (user info: GXImageIDKey,
// GXImageSizeKey {"width", "height"} of the requested size, zero for the image itself, and
// GXImageCroppedKey true for a cropped variant only).
inline constexpr const char* GXImageWriteCompleteNotification = "GXImageWriteCompleteNotification";
inline constexpr const char* GXImageSizeKey = "GXImageSizeKey";
inline constexpr const char* GXImageCroppedKey = "GXImageCroppedKey";

// The object of GXImageNotAvailable: the image id, which observers compare with theirs.
class GXImageIDObject final : public pf::Object {
public:
    explicit GXImageIDObject(std::string imageID) : _imageID(std::move(imageID)) {}
    const std::string& imageID() const { return _imageID; }
    std::string description() const override { return _imageID; }
    bool isEqual(const pf::Object& other) const override {
        auto* id = dynamic_cast<const GXImageIDObject*>(&other);
        return id && id->_imageID == _imageID;
    }
    size_t hash() const override { return std::hash<std::string>()(_imageID); }

private:
    ~GXImageIDObject() override = default;
    const std::string _imageID;
};
