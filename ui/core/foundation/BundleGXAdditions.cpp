#include "ui/core/foundation/BundleGXAdditions.h"

#include "platform/foundation/Bundle.h"
#include "settings/store/KRXSettingsFacadeInterface.h"

pf::Ref<pf::Bundle> primaryResourceBundle() { return pf::Bundle::mainBundle(); }

namespace {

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
    for (const std::string& candidate : {variant, std::string(name)}) {
        std::string path = bundle.pathForResourceOfTypeInDirectory(candidate, type, newUI);
        if (!path.empty()) return path;
    }
    for (const std::string& candidate : {variant, std::string(name)}) {
        std::string path = bundle.pathForResourceOfTypeInDirectory(candidate, type, directory);
        if (!path.empty()) return path;
    }
    return {};
}
