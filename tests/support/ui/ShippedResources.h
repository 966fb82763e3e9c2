#pragma once

#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "VimmeraBuildPaths.h"

#include <filesystem>
#include <initializer_list>
#include <string>

namespace vtest {

// The program's bundle at `bundle` with the theme's pictures as the build draws them and the
// English string tables as they ship, while it lives, for a screen test that checks what the user
// reads: the string lookups answer the shipped texts instead of their keys, and answer their keys
// again afterwards.
class ShippedPicturesAndStrings {
public:
    explicit ShippedPicturesAndStrings(const std::string& bundle,
                                       std::initializer_list<const char*> tables = {"Localizable", "GXAccessibility"}) {
        std::filesystem::create_directories(bundle + "/en.lproj");
        std::filesystem::create_directory_symlink(std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI", bundle + "/NewUI");
        for (const char* table : tables)
            std::filesystem::copy_file(std::string(VIMMERA_SOURCE_RESOURCES) + "/strings/en.lproj/" + table + ".strings",
                                       bundle + "/en.lproj/" + table + ".strings");
        GXLocalizedStringManager::sharedInstance()->setStringFileCache(pf::Value());
    }
    ~ShippedPicturesAndStrings() { GXLocalizedStringManager::sharedInstance()->setStringFileCache(pf::Value()); }
    ShippedPicturesAndStrings(const ShippedPicturesAndStrings&) = delete;
    ShippedPicturesAndStrings& operator=(const ShippedPicturesAndStrings&) = delete;
};

}  // namespace vtest
