#include "channels/screens/KRXResourceImageLoader.h"

#include "platform/base/Error.h"
#include "platform/foundation/Bundle.h"
#include "platform/services/KRXImage.h"
#include "ui/core/foundation/BundleGXAdditions.h"

namespace {
constexpr int64_t kOSStatusBadParameter = -50;
}

KRXResourceImageRequest::KRXResourceImageRequest(std::string name, std::string ext, pf::Ref<pf::Bundle> bundle)
    : _name(std::move(name)), _ext(std::move(ext)), _bundle(std::move(bundle)) {}

KRXResourceImageRequest::~KRXResourceImageRequest() = default;

pf::Ref<KRXResourceImageLoader> KRXResourceImageLoader::sharedInstance() {
    static pf::Ref<KRXResourceImageLoader>& shared = pf::neverDestroyed(pf::make<KRXResourceImageLoader>());
    return shared;
}

std::optional<std::string> KRXResourceImageLoader::imageKeyForObject(const pf::Value& object) {
    auto request = object.objectValueAs<KRXResourceImageRequest>();
    return request ? std::optional<std::string>(request->name()) : std::nullopt;
}

pf::Ref<pf::Object> KRXResourceImageLoader::loadImageForObjectSizeCropCompletionHandler(
    const pf::Value& object, pf::Size, bool, KRXImageLoadCompletion completion) {
    auto request = object.objectValueAs<KRXResourceImageRequest>();
    pf::Ref<pf::Bundle> bundle = request && request->bundle() ? request->bundle() : primaryResourceBundle();
    std::string path = request && bundle ? pathForImageOfType(*bundle, request->name(), request->ext()) : "";
    pf::Ref<KRXImage> image = path.empty() ? nullptr : KRXImage::imageWithPath(path);
    if (!completion) return nullptr;
    pf::Ref<pf::Error> error;
    if (!image) error = pf::Error::errorWithDomainCodeUserInfo(pf::PFOSStatusErrorDomain, kOSStatusBadParameter, {});
    completion(image, path.empty() ? std::nullopt : std::optional<std::string>(path), std::nullopt, error);
    return nullptr;
}
