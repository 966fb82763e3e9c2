/*
 * Maps a radio genre to a picture in the application bundle. The constructor converts the genre
 * name once, and the image id and the file lookup both derive their name from that converted text,
 * so they agree. Without a genre, or when no picture is found, the image request falls back to the
 * placeholder for internet radio stations.
 */
#include "media/images/GXInternetRadioImageProxy.h"

#include "media/images/GXImageNotifications.h"
#include "media/model/GXMediaType.h"
#include "platform/base/Format.h"
#include "platform/foundation/Bundle.h"
#include "platform/services/KRXImage.h"
#include "platform/services/StringKRXAdditions.h"
#include "ui/core/foundation/BundleGXAdditions.h"


GXInternetRadioImageProxy::GXInternetRadioImageProxy(std::optional<std::string> category)
    : _category(category ? std::optional<std::string>(convertCategory(*category)) : std::nullopt) {}

std::string GXInternetRadioImageProxy::convertCategory(const std::string& category) {
    static const std::pair<const char*, const char*> kConversions[] = {
        {"Hip-Hop/Rap", "Hip Hop / Rap"}, {"Reggae", "Reggae / Island"}, {"R&B/Soul", "RnB / Soul"},
        {"Pop", "Top 40 / Pop"},          {"'70s", "'70s Retro"},        {"'80s", "'80s Flashback"},
        {"'90s", "'90s Hits"},
    };
    // The match is exact and case-sensitive: "Pop" becomes "Top 40 / Pop", while "pop" passes
    // through unchanged. No converted name is itself in the left column, so converting twice gives
    // the same result as converting once.
    for (const auto& [name, converted] : kConversions)
        if (category == name) return converted;
    return category;
}

namespace {

std::string resourceNameForConverted(const std::string& converted) {
    return krx_stringByReplacingCharactersInSet(krx_filenameSafeString(converted), KRXCharacterSet::Whitespace, "");
}

}  // namespace

std::optional<std::string> GXInternetRadioImageProxy::resourceName() const {
    if (!_category) return std::nullopt;
    // The constructor has already converted _category, so convertCategory() is not needed here,
    // unlike in resourceNameForCategory().
    return resourceNameForConverted(*_category);
}

std::string GXInternetRadioImageProxy::resourceNameForCategory(const std::string& category) {
    return resourceNameForConverted(convertCategory(category));
}

std::optional<std::string> GXInternetRadioImageProxy::imageIDForImageSize(GXImageSize) const {
    std::optional<std::string> name = resourceName();
    if (!name) return std::nullopt;
    // The requested size plays no part, so a genre has the same id at every size.
    return pf::format("radioGenre-%@.png", *name);
}

pf::Ref<KRXImage> GXInternetRadioImageProxy::imageForImageSize(GXImageSize size) const {
    std::optional<std::string> name = resourceName();
    pf::Ref<pf::Bundle> bundle = pf::Bundle::mainBundle();
    if (name && bundle) {
        std::string path = pathForImageOfTypeInDirectory(*bundle, *name, "png", "RadioGenreImages");
        if (pf::Ref<KRXImage> image = path.empty() ? nullptr : KRXImage::imageWithPath(path)) return image;
    }
    return defaultImageForImageSize(size);
}

pf::Ref<KRXImage> GXInternetRadioImageProxy::defaultImageForImageSize(GXImageSize size) const {
    return GXMediaType::defaultImageForMediaTypeForImageSize(GXMediaType::internetRadioStation().get(), size);
}

pf::Ref<pf::Object> GXInternetRadioImageProxy::object() const {
    if (!_category) return nullptr;
    // Each call makes a new object, so compare the results with isEqual(), which goes by the text,
    // and not by pointer.
    return pf::make<GXImageIDObject>(*_category);
}
