/*
 * Builds event chapters through the shared date-chapter maker and turns the stored artwork address
 * into a URL image proxy on request, touching the address only under _lock.
 */
#include "media/model/GXEventChapter.h"

#include "media/images/GXImageProxy.h"
#include "media/images/GXURLImageProxyFactory.h"
#include "platform/foundation/URL.h"

GXEventChapter::~GXEventChapter() = default;

pf::Ref<GXEventChapter> GXEventChapter::chapterWithAssetIDStartDateEndDate(
    const std::optional<std::string>& assetID, std::optional<pf::Date> startDate,
    std::optional<pf::Date> endDate) {
    return makeDateChapter<GXEventChapter>(assetID, startDate, endDate);
}

std::optional<std::string> GXEventChapter::artworkURL() const {
    std::lock_guard lock(_lock);
    return _artworkURL;
}

void GXEventChapter::setArtworkURL(std::optional<std::string> url) {
    std::lock_guard lock(_lock);
    _artworkURL = std::move(url);
}

pf::IRef<GXImageProxy> GXEventChapter::imageProxy() const {
    // One locked copy is taken, so the test and the use below see the same address even if another
    // thread sets a new one in between.
    std::optional<std::string> address = artworkURL();
    if (!address) return nullptr;
    GXURLImageProxyFactory* factory = GXURLImageProxyFactory::shared();
    return factory ? factory->proxyWithURL(pf::URL::URLWithString(*address)) : nullptr;
}
