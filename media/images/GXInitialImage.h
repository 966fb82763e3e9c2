#pragma once

#include "platform/services/KRXImage.h"

#include <mutex>

// An image decoded from downloaded bytes that keeps those bytes, so the cache can store exactly
// what was served instead of re-encoding the bitmap. Only upright sources keep them: the bitmap
// of a tagged picture is turned already, and its file is written re-encoded, so no cached file
// depends on an orientation tag.
class GXInitialImage final : public KRXImage {
public:
    // Null for no data or data that does not decode.
    static pf::Ref<GXInitialImage> initialImageWithData(const pf::Bytes& data);

    std::optional<pf::Bytes> rawData() const override;
    void purgeRawData() override;

private:
    GXInitialImage(pf::Ref<pf::Image> image, int orientation, bool hasAlpha, std::string type);
    ~GXInitialImage() override;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    // The writer releases the bytes on its thread while readers may ask for them.
    mutable std::mutex _dataLock;
    std::optional<pf::Bytes> _data;
};
