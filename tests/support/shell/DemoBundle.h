#pragma once

// The demo channels' bundle laid over a copy of the program's resources, as the main bundle of a
// test or benchmark. Its user names the three folders (VIMMERA_TEST_BUILT_RESOURCES,
// VIMMERA_TEST_SOURCE_RESOURCES, VIMMERA_TEST_DEMO_BUNDLE) at build time.

#include "platform/foundation/PropertyList.h"
#include "VimmeraBuildPaths.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace vtest {

// The program's resources and string tables in `bundle`, then, with `withDemo`, the demo bundle
// over them (its strings added to the English table).
inline void layDemoBundle(const std::filesystem::path& bundle, bool withDemo) {
    namespace fs = std::filesystem;
    fs::create_directories(bundle);
    fs::copy(VIMMERA_TEST_BUILT_RESOURCES, bundle, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(std::string(VIMMERA_TEST_SOURCE_RESOURCES) + "/strings", bundle,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove(bundle / "AugmentedPartners.plist");
    // The program's version, which vendor bags are checked against.
    (void)pf::writePropertyListToFile(pf::Value::dictionary({{"PFBundleVersion", VIMMERA_VERSION}}),
                                      (bundle / "Info.plist").string(), pf::PropertyListFormat::XML);
    if (!withDemo) return;
    for (const auto& entry : fs::directory_iterator(VIMMERA_TEST_DEMO_BUNDLE)) {
        if (entry.is_directory()) continue;
        fs::copy_file(entry.path(), bundle / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
    std::ifstream demoStrings(std::string(VIMMERA_TEST_DEMO_BUNDLE) + "/en.lproj/Localizable.strings");
    std::ofstream(bundle / "en.lproj/Localizable.strings", std::ios::app) << "\n" << demoStrings.rdbuf();
}

}  // namespace vtest
