#pragma once

// Photos the slideshow player plays by hand and in the benchmark: one served over HTTP and
// loaded into a given image cache, and one read from a local file.

#include "media/images/GXImageManager.h"
#include "media/images/GXImageProxy.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"

#include <optional>
#include <string>

// A photo served over loopback, loaded into one given cache.
class ServedProxy final : public pf::Object, public GXImageProxy {
public:
    ServedProxy(pf::Ref<GXImageManager> cache, pf::URL url, std::string id)
        : _cache(std::move(cache)), _url(std::move(url)), _id(std::move(id)) {}
    std::optional<std::string> imageIDForImageSize(GXImageSize) const override { return _id; }
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override {
        (void)_cache->loadImageFromURLImageIDHeaderFieldsWriteToCache(_url, _id, pf::Value(), true);
        return nullptr;
    }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return nullptr; }
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override { return nullptr; }

private:
    pf::Ref<GXImageManager> _cache;
    pf::URL _url;
    std::string _id;
};

class ServedPhoto final : public GXPhotoMediaAsset {
public:
    explicit ServedPhoto(pf::Ref<ServedProxy> proxy) : _proxy(std::move(proxy)) { setIsLocal(false); }
    pf::IRef<GXImageProxy> imageProxy() const override { return pf::IRef<GXImageProxy>(_proxy); }

private:
    pf::Ref<ServedProxy> _proxy;
};

// A photo on the box's disk: the player shows its file as it is.
class LocalPhotoProxy final : public pf::Object, public GXImageProxy {
public:
    explicit LocalPhotoProxy(std::string id) : _id(std::move(id)) {}
    std::optional<std::string> imageIDForImageSize(GXImageSize) const override { return _id; }
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override { return nullptr; }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return nullptr; }
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override { return nullptr; }

private:
    std::string _id;
};

class LocalPhoto final : public GXPhotoMediaAsset {
public:
    LocalPhoto(const std::string& id, const std::string& path) : _proxy(pf::make<LocalPhotoProxy>(id)) {
        setFullURL(path);
        setTitle(id);
    }
    pf::IRef<GXImageProxy> imageProxy() const override { return pf::IRef<GXImageProxy>(_proxy); }

private:
    pf::Ref<LocalPhotoProxy> _proxy;
};
