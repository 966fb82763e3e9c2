/*
 * Answers a resource name from one bundle folder, choosing the kind of result by the name's
 * extension. Images give a file URL as text, property lists give their parsed value, and other
 * names are looked up as keys of the localized strings. An image the bundle does not have also
 * falls through to the strings, whereas a property list that fails does not. Null stands for
 * nothing found.
 */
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
    // An existing plain file is refused like a missing path: only a directory can serve as a
    // bundle here.
    if (path.empty() || !pf::fileExists(path, &isDirectory) || !isDirectory) return nullptr;
    pf::Ref<pf::Bundle> bundle = pf::Bundle::bundleWithPath(path);
    if (!bundle) return nullptr;
    return pf::make<KRXBundleFeedResource>(path, std::move(bundle));
}

KRXBundleFeedResource::KRXBundleFeedResource(std::string path, pf::Ref<pf::Bundle> bundle)
    : _path(std::move(path)), _bundle(std::move(bundle)) {}

KRXBundleFeedResource::~KRXBundleFeedResource() = default;

namespace {

constexpr const char* kFeedLog = "FEED_PARSER";

// A page names the file: only a plain name of a file that, links followed, lies in the folder.
std::string fileInsideBundle(const std::string& folder, const std::string& path, const std::string& name) {
    // Two dots are refused anywhere in the name, so "a..b.png" fails as well as "../b.png". An
    // empty result means refusal.
    if (!pf::isSafeFileName(name) || name.find("..") != std::string::npos) return "";
    if (path.empty()) return "";
    return pf::resolvedPathInsideFolder(path, folder);
}

}  // namespace

pf::Value KRXBundleFeedResource::feedResourceNamed(const std::string& name) {
    // The last dot decides: "a.b.PNG" splits into base "a.b" and extension "png", and a name
    // without a dot has no extension and is treated as a string key.
    const size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    if (extension == "png" || extension == "jpg" || extension == "jpeg") {
        // Checked before the bundle is asked, so a refused name neither starts an image search nor
        // reaches the string lookup.
        if (!pf::isSafeFileName(name) || name.find("..") != std::string::npos) {
            _KRXLog(3, kFeedLog, "Error reading file for resource %@ from %@", name, _path);
            return pf::Value();
        }
        std::string image = pathForImageOfType(*_bundle, base, name.substr(dot + 1));
        // "Logo.PNG" names the bundle's "Logo.png" too.
        if (image.empty()) image = pathForImageOfType(*_bundle, base, extension);
        if (!image.empty()) {
            // The path the bundle found is checked again, since following links may lead out of
            // the folder. The check only decides; the URL is built from the path as found.
            if (fileInsideBundle(_path, image, name).empty()) {
                _KRXLog(3, kFeedLog, "Error reading file for resource %@ from %@", name, _path);
                return pf::Value();
            }
            return pf::Value("file://" + image);
        }
    } else if (extension == "plist") {
        std::string file = fileInsideBundle(_path, _path + "/" + name, name);
        // A refused path and an unreadable file both leave bytes empty and share one log line.
        std::optional<pf::Bytes> bytes = file.empty() ? std::nullopt : pf::readFile(file);
        if (!bytes) {
            _KRXLog(3, kFeedLog, "Error reading file for resource %@ from %@", name, _path);
            return pf::Value();
        }
        pf::Ref<pf::Error> error;
        pf::Value plist = pf::propertyListWithData(*bytes, &error);
        if (plist.isNull()) {
            _KRXLog(3, kFeedLog, "Error de-serializing property list for resource %@ at path %@. %@", name, file, error);
        }
        return plist;
    }
    std::string text = GXLocalizedStringManager::localizedStringForKeyInFileFromBundle(
        name, std::string(GXLocalizedStringManager::kDefaultTable), *_bundle);
    // Getting the key back is taken as having no translation, so an entry whose text equals its
    // key also gives null.
    if (text == name) return pf::Value();
    return pf::Value(text);
}
