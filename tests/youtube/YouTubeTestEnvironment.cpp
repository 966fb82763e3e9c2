#include "accounts/GXAccountManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdlib.h>

namespace {

// A bundle of the string tables the repository ships, for the channel's texts, with a version
// the merchants' bags accept.
class YouTubeTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        char pattern[] = "/tmp/vimmera-youtube-bundle-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        _folder = pattern;
        std::filesystem::create_directory_symlink(std::string(VIMMERA_SOURCE_RESOURCES) + "/strings/en.lproj",
                                                  _folder + "/en.lproj");
        ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"PFBundleVersion", "7.0"}}),
                                                _folder + "/Info.plist", pf::PropertyListFormat::XML));
        pf::Bundle::setMainBundlePath(_folder);
    }
    void TearDown() override {
        pf::Bundle::setMainBundlePath("");
        std::filesystem::remove_all(_folder);
    }

private:
    std::string _folder;
};

// The shared account store takes its folder from the root of the moment it is first asked for, and
// keeps it. A screen's test asks for it under the harness's own root, which goes when that test
// ends, and every later test then wrote its accounts into a removed folder (a restart read back
// none of them). So the store is opened before the first test, under the program's root, which
// lives as long as the program.
class SharedAccountStoreUnderTheProgramsRoot final : public ::testing::Environment {
public:
    void SetUp() override { (void)GXAccountManager::sharedInstance(); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new YouTubeTestEnvironment);
const auto* const accountStore = ::testing::AddGlobalTestEnvironment(new SharedAccountStoreUnderTheProgramsRoot);

}  // namespace
