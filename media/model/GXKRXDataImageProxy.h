#pragma once

#include "media/images/GXImageProxy.h"
#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class GXImageManager;
class KRXDataClient;
class KRXDataObject;
class KRXDataQuery;

// Artwork of a data-server item or collection. For each size code it forms a cache id, answers
// from the image manager's cache when it can, and otherwise starts the request that suits the
// object's data client (an image request of the client, a query of the cloud photo service, or a
// URL load through the image manager); arrivals are announced by the image notifications. The
// proxy keeps every request's token under its id, so single sizes or everything can be
// cancelled. Main thread.
class GXKRXDataImageProxy : public pf::Object, public GXImageProxy {
public:
    // A data-client image request, a cloud-photo query, or the id of an image manager's load.
    using Token = std::variant<pf::Ref<pf::Object>, pf::Ref<KRXDataQuery>, std::string>;

    // The cloud music library's mixes draw their own artwork; the music item installs their
    // proxy's maker. Without one a mix gets a plain proxy.
    using CloudMerrowMixMaker = std::function<pf::Ref<GXKRXDataImageProxy>(const pf::Ref<KRXDataObject>& object)>;
    static void setCloudMerrowMixImageProxyMaker(CloudMerrowMixMaker maker);

    // Null without an object or when the object has no data client.
    static pf::Ref<GXKRXDataImageProxy> imageProxyWithMediaObject(const pf::Ref<KRXDataObject>& object);
    static pf::Ref<GXKRXDataImageProxy> initWithMediaObject(const pf::Ref<KRXDataObject>& object);

    std::optional<std::string> imageIDForImageSize(GXImageSize size) const override;
    pf::Ref<KRXImage> imageForImageSize(GXImageSize size) const override;
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize size) const override;
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize sizes) override;
    pf::Ref<pf::Object> object() const override;
    std::optional<bool> imageForImageSizeIsAvailable(GXImageSize size) const override;
    void setUsesScreenSaverImageManager(bool uses) override { _usesScreenSaverImageManager = uses; }
    bool usesScreenSaverImageManager() const { return _usesScreenSaverImageManager; }

    const pf::Ref<KRXDataObject>& mediaObject() const { return _mediaObject; }
    const pf::Ref<KRXDataClient>& dataClient() const { return _dataClient; }
    // The cache to read and write: the screen saver's when asked, else the object's, else the
    // general one.
    pf::Ref<GXImageManager> imageManager() const;
    // Cancels every saved token; the records stay.
    void cancelAllImageRequests();
    size_t savedTokenCount() const { return _savedTokens.size(); }

    // The id this class forms for a size (subclasses name their own images from it).
    std::optional<std::string> _imageIDForImageSize(GXImageSize size) const;

    GXKRXDataImageProxy(pf::Ref<KRXDataObject> object, pf::Ref<KRXDataClient> client);

protected:
    ~GXKRXDataImageProxy() override;

private:
    void _saveTokenForImageID(Token token, const std::string& imageID) const;
    const Token* _tokenInfoForImageID(const std::string& imageID) const;
    void _removeTokenForImageID(const std::string& imageID) const;
    void _cancelImageForImageID(const std::string& imageID);
    void _cancelToken(const Token& token);
    pf::Ref<KRXImage> requestFromClient(const pf::Ref<KRXDataClient>& client, const std::string& imageID,
                                        pf::Size size, bool crop) const;
    void submitCloudPhotoQuery(const std::string& imageID, pf::Size size) const;

    bool _usesScreenSaverImageManager = false;
    const pf::Ref<KRXDataObject> _mediaObject;
    const pf::Ref<KRXDataClient> _dataClient;
    // The views ask for images through const operations; the requests they start are the
    // proxy's bookkeeping, not its value.
    mutable std::vector<std::pair<std::string, Token>> _savedTokens;
};
