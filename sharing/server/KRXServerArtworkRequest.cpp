#include "sharing/server/KRXServerArtworkRequest.h"

#include "platform/services/KRXImage.h"

KRXServerArtworkRequest::KRXServerArtworkRequest(KRXServerRequest* serverRequest) : _serverRequest(serverRequest) {}

KRXServerArtworkRequest::~KRXServerArtworkRequest() = default;

void KRXServerArtworkRequest::setServerRequest(KRXServerRequest* serverRequest) {
    // The new reference is taken before the old one goes, so setting the same request never lets
    // it end in between.
    KRXServerRequestReference replacement(serverRequest);
    _serverRequest = std::move(replacement);
}

void KRXServerArtworkRequest::setArtworkImage(pf::Ref<KRXImage> image) { _artworkImage = std::move(image); }

void KRXServerArtworkRequest::setArtworkScaledImage(pf::Ref<KRXImage> image) {
    _artworkScaledImage = std::move(image);
}
