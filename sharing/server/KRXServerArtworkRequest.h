#pragma once

#include "platform/base/Geometry.h"
#include "media/images/GXImageProxy.h"
#include "platform/base/Object.h"
#include "sharing/server/KRXServerRequestReference.h"

#include <cstdint>
#include <string>

class KRXImage;
class KRXServerRequest;

// One artwork request while it waits for its image: the record keeps the server request alive
// exactly as long as it lives.
class KRXServerArtworkRequest final : public pf::Object {
public:
    explicit KRXServerArtworkRequest(KRXServerRequest* serverRequest);

    KRXServerRequest* serverRequest() const { return _serverRequest.get(); }
    // Takes a reference on the new request before dropping the one on the old.
    void setServerRequest(KRXServerRequest* serverRequest);

    const std::string& artworkID() const { return _artworkID; }
    void setArtworkID(std::string artworkID) { _artworkID = std::move(artworkID); }
    // Zero sends the image unscaled.
    pf::Size scaledSize() const { return _scaledSize; }
    void setScaledSize(pf::Size size) { _scaledSize = size; }
    const pf::Ref<KRXImage>& artworkImage() const { return _artworkImage; }
    void setArtworkImage(pf::Ref<KRXImage> image);
    const pf::Ref<KRXImage>& artworkScaledImage() const { return _artworkScaledImage; }
    void setArtworkScaledImage(pf::Ref<KRXImage> image);
    // Set while the record waits for the image.
    const pf::IRef<GXImageProxy>& artworkImageProxy() const { return _artworkImageProxy; }
    void setArtworkImageProxy(pf::IRef<GXImageProxy> proxy) { _artworkImageProxy = std::move(proxy); }
    // The status answered when there is no image; 0 means none was set.
    int32_t responseCode() const { return _responseCode; }
    void setResponseCode(int32_t code) { _responseCode = code; }

private:
    ~KRXServerArtworkRequest() override;

    KRXServerRequestReference _serverRequest;
    std::string _artworkID;
    pf::Size _scaledSize{0, 0};
    pf::Ref<KRXImage> _artworkImage;
    pf::Ref<KRXImage> _artworkScaledImage;
    pf::IRef<GXImageProxy> _artworkImageProxy;
    int32_t _responseCode = 0;
};
