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

// An image proxy that names one image and answers nothing else: the player asks only for the id
// and, to load it, the image.
class OneImageProxy : public pf::Object, public GXImageProxy {
public:
    explicit OneImageProxy(std::optional<std::string> id) : _id(std::move(id)) {}
    std::optional<std::string> imageIDForImageSize(GXImageSize) const override { return _id; }
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override { return nullptr; }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return nullptr; }
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override { return nullptr; }

protected:
    const std::optional<std::string>& id() const { return _id; }

private:
    std::optional<std::string> _id;
};

// A photo served over loopback, loaded into one given cache.
class ServedProxy final : public OneImageProxy {
public:
    ServedProxy(pf::Ref<GXImageManager> cache, pf::URL url, std::string id)
        : OneImageProxy(std::move(id)), _cache(std::move(cache)), _url(std::move(url)) {}
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override {
        (void)_cache->loadImageFromURLImageIDHeaderFieldsWriteToCache(_url, *id(), pf::Value(), true);
        return nullptr;
    }

private:
    pf::Ref<GXImageManager> _cache;
    pf::URL _url;
};

class ServedPhoto final : public GXPhotoMediaAsset {
public:
    explicit ServedPhoto(pf::Ref<ServedProxy> proxy) : _proxy(std::move(proxy)) { setIsLocal(false); }
    pf::IRef<GXImageProxy> imageProxy() const override { return pf::IRef<GXImageProxy>(_proxy); }

private:
    pf::Ref<ServedProxy> _proxy;
};

// A photo on the box's disk: the player shows its file as it is.

class LocalPhoto final : public GXPhotoMediaAsset {
public:
    LocalPhoto(const std::string& id, const std::string& path) : _proxy(pf::make<OneImageProxy>(id)) {
        setFullURL(path);
        setTitle(id);
    }
    pf::IRef<GXImageProxy> imageProxy() const override { return pf::IRef<GXImageProxy>(_proxy); }

private:
    pf::Ref<OneImageProxy> _proxy;
};
