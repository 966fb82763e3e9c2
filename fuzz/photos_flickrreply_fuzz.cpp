// Photo-sharing service replies from any bytes: reading one never crashes, every photo kept has
// the four parts its image URLs are made of, every photo set its identifier, and every image
// chosen for a size is one the reply listed on the service's image hosts.
#include "photos/KRXFlickrParserDelegate.h"
#include "photos/KRXFlickrURLFactory.h"
#include "platform/base/Check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool configured = KRXFlickrURLFactory::setImageDomain("img.test");
    (void)configured;
    pf::Ref<KRXFlickrParserDelegate> reply = KRXFlickrParserDelegate::parseReply(pf::Bytes(data, data + size));
    if (!reply) return 0;
    for (const pf::Value& photo : reply->photoInfos())
        for (const char* key : {"id", "secret", "farm", "server"}) PF_CHECK(photo[key].isString());
    for (const pf::Value& set : reply->photosetInfos()) PF_CHECK(set["photosetID"].isString());
    for (const auto& [label, entry] : reply->photoSizeInfo())
        PF_CHECK(KRXFlickrURLFactory::isServiceImageURL(entry["source"].stringValue()));
    for (double side : {50.0, 300.0, 800.0, 2000.0}) {
        std::optional<std::string> path = reply->imagePathForSizeCrop({side, side}, false);
        PF_CHECK(!path || KRXFlickrURLFactory::isServiceImageURL(*path));
    }
    if (auto large = reply->largeImagePath()) PF_CHECK(KRXFlickrURLFactory::isServiceImageURL(*large));
    (void)reply->photosetInfosAlphabetically();
    return 0;
}
