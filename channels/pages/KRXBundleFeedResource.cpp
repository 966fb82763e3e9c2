#include "channels/pages/KRXBundleFeedResource.h"

#include "platform/base/Strings.h"
#include "platform/base/Error.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <algorithm>
#include <cctype>

pf::Ref<KRXBundleFeedResource> KRXBundleFeedResource::initWithBundlePath(const std::string& path) {
    bool isDirectory = false;
    if (path.empty() || !pf::fileExists(path, &isDirectory) || !isDirectory) return nullptr;
    pf::Ref<pf::Bundle> bundle = pf::Bundle::bundleWithPath(path);
    if (!bundle) return nullptr;
    return pf::make<KRXBundleFeedResource>(path, std::move(bundle));
}

KRXBundleFeedResource::KRXBundleFeedResource(std::string path, pf::Ref<pf::Bundle> bundle)
    : _path(std::move(path)), _bundle(std::move(bundle)) {}

KRXBundleFeedResource::~KRXBundleFeedResource() = default;

pf::Value KRXBundleFeedResource::feedResourceNamed(const std::string& name) {
    const size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    if (extension == "png" || extension == "jpg" || extension == "jpeg") {
        std::string image = pathForImageOfType(*_bundle, base, name.substr(dot + 1));
        if (!image.empty() && pf::fileExists(image)) return pf::Value("file://" + image);
    } else if (extension == "plist") {
        // Only a file inside the folder: the name comes from a page.
        std::string file = pf::resolvedPathInsideFolder(_path + "/" + name, _path);
        pf::Ref<pf::Error> error;
        pf::Value plist = file.empty() ? pf::Value() : pf::propertyListWithContentsOfFile(file, &error);
        if (plist.isNull()) {
            _KRXLog(3, "FEED_PARSER", "Unable to read property list %@ from resource bundle %@: %@", name, _path, error);
        }
        return plist;
    }
    std::string text = GXLocalizedStringManager::localizedStringForKeyInFileFromBundle(
        name, std::string(GXLocalizedStringManager::kDefaultTable), *_bundle);
    if (text == name) return pf::Value();
    return pf::Value(text);
}
