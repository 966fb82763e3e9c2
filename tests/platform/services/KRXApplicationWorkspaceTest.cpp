/*
 * Builds an Applications folder under a temporary root and compares the workspace's whole list
 * with what was put there. Folders ending in .app whose Info.plist holds a string BundleIdentifier
 * are listed in name order, with identifier and path. The other entries are near misses that must
 * neither appear nor spoil the listing.
 */
#include "platform/services/KRXApplicationWorkspace.h"

#include "platform/foundation/PropertyList.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(KRXApplicationWorkspace, ApplicationFoldersWithAnIdentifierInNameOrder) {
    vtest::TestRoot root;
    EXPECT_TRUE(KRXApplicationWorkspace::installedApplications().empty());  // no folder at all
    auto install = [&](const std::string& name, const pf::Value& info) {
        std::string bundle = root.pathFor("Applications/" + name);
        std::filesystem::create_directories(bundle);
        EXPECT_TRUE(pf::writePropertyListToFile(info, bundle + "/Info.plist", pf::PropertyListFormat::Binary));
        return bundle;
    };
    std::string zebra = install("Zebra.app", pf::Value::dictionary({{"BundleIdentifier", "com.example.zebra"}}));
    std::string chess = install("Chess.app", pf::Value::dictionary({{"BundleIdentifier", "com.example.chess"}}));
    // From here on each entry breaks one condition: a number as identifier, a folder without .app,
    // no Info.plist, a plain file named like an application, and an unreadable property list.
    install("Number.app", pf::Value::dictionary({{"BundleIdentifier", 12}}));
    install("Plain", pf::Value::dictionary({{"BundleIdentifier", "com.example.plain"}}));
    std::filesystem::create_directories(root.pathFor("Applications/Empty.app"));
    std::ofstream(root.pathFor("Applications/File.app")) << "not a folder";
    std::filesystem::create_directories(root.pathFor("Applications/Garbage.app"));
    std::ofstream(root.pathFor("Applications/Garbage.app/Info.plist")) << "not a property list";

    using App = KRXApplicationWorkspace::Application;
    // Zebra was installed first, so Chess in front shows that the list is sorted.
    EXPECT_EQ(KRXApplicationWorkspace::installedApplications(),
              (std::vector<App>{{"com.example.chess", chess}, {"com.example.zebra", zebra}}));
}

}  // namespace
