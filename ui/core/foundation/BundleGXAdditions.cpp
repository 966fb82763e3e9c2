/*
 * Finds the files of property lists and images in a bundle, preferring the "NewUI" folder to the
 * older places. The image functions all end in pathForImageOfTypeInDirectory(), which also tries a
 * variant for the display's height. When internal logging is on, an image not found in "NewUI" is
 * noted in a property list, written on a serial queue so that the lookup does not wait for the
 * file.
 */
#include "ui/core/foundation/BundleGXAdditions.h"

#include "platform/base/Format.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXLog.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"

#include <set>

pf::Ref<pf::Bundle> primaryResourceBundle() { return pf::Bundle::mainBundle(); }

namespace {

// Internal builds can list the images that screens still take from outside "NewUI".
bool recordsOldAssets() {
    auto* facade = KRXSettingsFacadeInterface::shared();
    // Both conditions must hold; without a settings facade nothing is recorded.
    return facade && facade->runningAnInternalBuild() &&
           pf::PreferenceStore::sharedInstance()->copyAppValue("NewUIOldAssetLogging", "com.zelto.dorvane").boolValue();
}

struct MissingImageRecord {
    pf::Ref<pf::DispatchQueue> queue = pf::DispatchQueue::serial("com.zelto.NewUI.NeedsReplacing");
    std::string path;
    std::set<std::string> entries;  // changed only on the queue
};

MissingImageRecord& missingImageRecord() {
    // Made on the first request and never deleted, because the queued blocks refer to it by
    // reference and may still run late in the life of the process.
    static MissingImageRecord* record = [] {
        auto* made = new MissingImageRecord;
        std::string folder = ourApplicationSupportPath() + "/NewUI";
        if (!pf::createDirectory(folder, true))
            _KRXLog(3, kKRXSystemLog, "Cannot make the folder %@ for the old-image record", folder);
        // The time in the name gives runs started at different moments files of their own.
        made->path = folder + "/" + pf::format("NeedsReplacing_%lf.plist",
                                               pf::Date::now().timeIntervalSinceReferenceDate());
        return made;
    }();
    return *record;
}

void recordOldAssetRequest(std::string_view name, std::string_view type, std::string_view directory) {
    MissingImageRecord& record = missingImageRecord();
    // The names are copied into a string here, since the views may no longer be valid when the
    // block runs.
    std::string entry = pf::format("(%@,%@,%@)", std::string(name), std::string(type), std::string(directory));
    record.queue->async([&record, entry] {
        // An image asked for again changes nothing, so the file is rewritten only for a new entry.
        if (!record.entries.insert(entry).second) return;
        // The whole set is written each time, which leaves a complete, sorted list after every
        // successful write.
        pf::Value list = pf::Value::array();
        for (const auto& item : record.entries) list.append(item);
        pf::Ref<pf::Error> error;
        if (!pf::writePropertyListToFile(list, record.path, pf::PropertyListFormat::XML, &error))
            _KRXLog(3, kKRXSystemLog, "Cannot write the old-image record: %@", error);
    });
}

std::string displayHeight() {
    if (auto* facade = KRXSettingsFacadeInterface::shared()) return facade->resourceDisplayHeight();
    return "720";
}

}  // namespace

std::string pathForPropertyListWithName(const pf::Bundle& bundle, std::string_view name) {
    std::string path = bundle.pathForResourceOfTypeInDirectory(name, "plist", "NewUI");
    return path.empty() ? bundle.pathForResourceOfType(name, "plist") : path;
}

std::string pathForImageOfType(const pf::Bundle& bundle, std::string_view name, std::string_view type) {
    return pathForImageOfTypeInDirectory(bundle, name, type, {});
}

std::string pathForImageOfTypeInDirectory(const pf::Bundle& bundle, std::string_view name,
                                          std::string_view type, std::string_view directory) {
    std::string variant = std::string(name) + "@" + displayHeight();
    std::string newUI = "NewUI";
    if (!directory.empty()) newUI += "/" + std::string(directory);
    // For "play", "png", directory "icons" and height 1080 the order is NewUI/icons/play@1080,
    // NewUI/icons/play, icons/play@1080, icons/play. A plain image in "NewUI" therefore wins over
    // an exact-height one outside it.
    for (const std::string& candidate : {variant, std::string(name)}) {
        std::string path = bundle.pathForResourceOfTypeInDirectory(candidate, type, newUI);
        if (!path.empty()) return path;
    }
    // Noted before the older places are searched, so the record also holds images that are found
    // nowhere.
    if (recordsOldAssets()) recordOldAssetRequest(name, type, directory);
    for (const std::string& candidate : {variant, std::string(name)}) {
        std::string path = bundle.pathForResourceOfTypeInDirectory(candidate, type, directory);
        if (!path.empty()) return path;
    }
    return {};
}

pf::URL urlForImageOfType(const pf::Bundle& bundle, std::string_view name, std::string_view type) {
    std::string path = pathForImageOfType(bundle, name, type);
    // An empty path must not reach fileURLWithPath(); callers can test for the null URL instead.
    if (path.empty()) {
        _KRXLog(3, kKRXSystemLog, "ERROR: Failed to get path for %@.%@", std::string(name), std::string(type));
        return pf::URL();
    }
    return pf::URL::fileURLWithPath(path);
}
