#pragma once

#include "media/images/GXImageProxy.h"
#include "platform/foundation/URL.h"

#include <atomic>
#include <mutex>

class GXImageManager;
class GXMediaType;

// Artwork at a URL: a file of the shell's own folders, read as it stands, or a network image
// fetched and cached by the image manager. Every size code names the same picture.
class GXURLImageProxy : public pf::Object, public GXImageProxy {
public:
    // A null URL gives a proxy without artwork: no id and never an image.
    GXURLImageProxy(pf::URL url, pf::Value headerFields);
    static pf::Ref<GXURLImageProxy> proxyWithURL(const pf::URL& url);
    static pf::Ref<GXURLImageProxy> proxyWithURLHeaderFields(const pf::URL& url,
                                                             const pf::Value& headerFields);
    // Nothing decrypts artwork here; callers pass no agent.
    static pf::Ref<GXURLImageProxy> proxyWithURLHeaderFieldsDecryptionAgent(
        const pf::URL& url, const pf::Value& headerFields, const pf::Ref<pf::Object>& decryptionAgent);

    // Makes the media model's URL artwork these proxies.
    static void installFactory();

    // GXImageProxy.
    std::optional<std::string> imageIDForImageSize(GXImageSize size) const override;
    pf::Ref<KRXImage> imageForImageSize(GXImageSize size) const override;
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize size) const override;
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    // A started fetch runs to its end: other views may wait on the same id.
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override { return nullptr; }
    std::optional<bool> imageForImageSizeIsAvailable(GXImageSize size) const override;
    void setUsesScreenSaverImageManager(bool uses) override { _usesScreenSaverImageManager.store(uses); }

    const pf::URL& url() const { return _url; }
    pf::Value headerFields() const;
    void setHeaderFields(pf::Value headerFields);
    void setMediaTypeForDefaultImage(pf::Ref<GXMediaType> type);
    void setDefaultImage(pf::Ref<KRXImage> image);
    bool writeToDisk() const { return _writeToDisk.load(); }
    void setWriteToDisk(bool write) { _writeToDisk.store(write); }
    bool usesScreenSaverImageManager() const { return _usesScreenSaverImageManager.load(); }

protected:
    ~GXURLImageProxy() override;

private:
    pf::Ref<GXImageManager> imageManager() const;

    mutable std::optional<std::string> _imageID;
    const pf::URL _url;
    mutable std::mutex _lock;  // guards the settable fields below
    pf::Value _headerFields;
    pf::Ref<GXMediaType> _mediaTypeForDefaultImage;
    pf::Ref<KRXImage> _defaultImage;
    std::atomic<bool> _writeToDisk;
    mutable std::once_flag _imageIDLazyInitializationGuard;
    std::atomic<bool> _usesScreenSaverImageManager{false};
};
