#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace pf {

// A folder of resources: files at its top level or in sub-folders, and localized variants in
// "<language>.lproj" folders. The program's own resources are the main bundle.
class Bundle final : public Object {
public:
    explicit Bundle(std::string path);

    // Null when the path is not a folder.
    static Ref<Bundle> bundleWithPath(const std::string& path);
    // $VIMMERA_RESOURCES, else the "resources" folder beside the executable; a program option
    // or a test may name another folder first.
    static Ref<Bundle> mainBundle();
    static void setMainBundlePath(const std::string& path);

    const std::string& bundlePath() const { return _path; }
    // "Info.plist" at the bundle's top, read on each call; an empty dictionary when it is
    // missing or not a dictionary.
    Value infoDictionary() const;
    // The names of the "*.lproj" folders without the extension, sorted.
    std::vector<std::string> localizations() const;
    static constexpr const char* kDevelopmentLocalization = "en";

    // A path, or "" when there is no such file. Names and folders containing ".." or a name
    // containing "/" are refused, so a name read from outside input cannot leave the bundle.
    // Without a localization: the file in the folder itself, else in "Base.lproj", the
    // development localization, then the other localizations in order.
    std::string pathForResourceOfType(std::string_view name, std::string_view type) const;
    std::string pathForResourceOfTypeInDirectory(std::string_view name, std::string_view type,
                                                 std::string_view directory) const;
    std::string pathForResourceOfTypeInDirectoryForLocalization(std::string_view name,
                                                                std::string_view type,
                                                                std::string_view directory,
                                                                std::string_view localization) const;

    bool isEqual(const Object& other) const override;
    std::string description() const override { return "Bundle <" + _path + ">"; }

private:
    ~Bundle() override = default;
    std::string fileIfPresent(std::string_view folder, std::string_view name,
                              std::string_view type) const;

    std::string _path;
};

}  // namespace pf
