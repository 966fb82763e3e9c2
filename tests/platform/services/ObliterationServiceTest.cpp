#include "platform/services/ObliterationService.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/LockdownService.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/LogRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void writeFile(const std::string& path, const std::string& text = "x") {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

pf::Value request(std::initializer_list<pf::Value> paths) {
    return pf::Value::dictionary({{"ObliterationType", "ObliterateDataPartition"},
                                  {"DisplayProgressBar", true},
                                  {"ExclusionPaths", pf::Value::array(paths)}});
}

TEST(Obliteration, APendingEraseKeepsOnlyTheExcludedFiles) {
    vtest::TestRoot root;
    fs::path outside = fs::path(root.path()).parent_path() / ("outside-" + std::to_string(getpid()));
    writeFile((outside / "precious").string());
    writeFile(root.pathFor("var/mobile/Library/Preferences/keep.plist"), "kept");
    writeFile(root.pathFor("var/mobile/Library/Preferences/other.plist"));
    writeFile(root.pathFor("var/mobile/Media/movie.m4v"));
    writeFile(root.pathFor("Applications/Vimmera.app/Info.plist"));
    fs::create_directory_symlink(outside, root.pathFor("var/mobile/link"));

    EXPECT_FALSE(pf::ObliterationService::performPendingErase());  // nothing asked for yet
    EXPECT_TRUE(fs::exists(root.pathFor("var/mobile/Media/movie.m4v")));

    ASSERT_EQ(mobile_obliterate(request({"/var/mobile/Library/Preferences/keep.plist"})), 0);
    std::string report;
    EXPECT_TRUE(pf::ObliterationService::performPendingErase(&report)) << report;
    EXPECT_TRUE(fs::exists(root.pathFor("var/mobile/Library/Preferences/keep.plist")));
    EXPECT_FALSE(fs::exists(root.pathFor("var/mobile/Library/Preferences/other.plist")));
    EXPECT_FALSE(fs::exists(root.pathFor("var/mobile/Media")));
    EXPECT_FALSE(fs::exists(root.pathFor("Applications")));
    EXPECT_FALSE(fs::symlink_status(root.pathFor("var/mobile/link")).type() == fs::file_type::symlink);
    EXPECT_TRUE(fs::exists(outside / "precious"));  // the link was removed, not followed
    EXPECT_FALSE(fs::exists(pf::boxPath(pf::ObliterationService::kRequestPath)));
    EXPECT_FALSE(pf::ObliterationService::performPendingErase());  // done once
    fs::remove_all(outside);
}

TEST(Obliteration, ExclusionsOutsideTheRootAndUnknownTypesAreRefused) {
    vtest::TestRoot root;
    struct Case {
        const char* name;
        pf::Value options;
    };
    const Case cases[] = {
        {"climbing out", request({"/var/../../etc/passwd"})},
        {"not a path", request({42})},
        {"empty", request({""})},
        {"other type", pf::Value::dictionary({{"ObliterationType", "ObliterateEverything"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_FALSE(pf::ObliterationService::requestErase(c.options, &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(mobile_obliterate(c.options), -1);
        EXPECT_FALSE(fs::exists(pf::boxPath(pf::ObliterationService::kRequestPath)));
    }
}

TEST(Obliteration, TheHomeFolderIsNeverErased) {
    vtest::TestRoot root;
    writeFile(root.pathFor("home-file"));
    ASSERT_EQ(mobile_obliterate(request({})), 0);
    const char* before = std::getenv("HOME");
    std::string kept = before ? before : "";
    setenv("HOME", root.path().c_str(), 1);
    std::string report;
    EXPECT_FALSE(pf::ObliterationService::performPendingErase(&report));
    setenv("HOME", kept.c_str(), 1);
    EXPECT_NE(report.find("home folder"), std::string::npos) << report;
    EXPECT_TRUE(fs::exists(root.pathFor("home-file")));
}

TEST(Obliteration, TheEntryWritesTheRequestOrSaysWhyNot) {
    struct Case {
        const char* name;
        bool unavailable;
        pf::Value options;
        int32_t result;
    };
    const Case cases[] = {
        {"facility missing", true, request({}), -1},
        {"request refused", false, request({"/var/../../etc/passwd"}), -1},
        {"valid request", false, request({}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vtest::TestRoot root;
        LogRecorder log(kKRXSystemLog);
        pf::ObliterationService::setUnavailableForTesting(c.unavailable);
        EXPECT_EQ(mobile_obliterate(c.options), c.result);
        pf::ObliterationService::setUnavailableForTesting(false);
        auto failures = log.messagesStartingWith("mobile_obliterate: ");
        std::string path = pf::boxPath(pf::ObliterationService::kRequestPath);
        if (c.result != 0) {
            EXPECT_EQ(failures.size(), 1u);
            EXPECT_FALSE(fs::exists(path));
            continue;
        }
        EXPECT_TRUE(failures.empty());
        auto data = pf::readRegularFileNoFollow(path, 1 << 20);
        ASSERT_TRUE(data);
        pf::Value written = pf::propertyListWithData(*data);
        EXPECT_EQ(written["ObliterationType"].stringValue(), "ObliterateDataPartition");
        EXPECT_TRUE(written["DisplayProgressBar"].isBool() && written["DisplayProgressBar"].boolValue());
        EXPECT_TRUE(written["ExclusionPaths"].isArray());
        EXPECT_TRUE(written["ExclusionPaths"].arrayValue().empty());
    }
}

TEST(Lockdown, KeepsTheNameUnderTheBoxRootAndRefusesAnEmptyOne) {
    vtest::TestRoot root;
    auto lockdown = pf::LockdownService::connect();
    ASSERT_TRUE(lockdown);
    EXPECT_EQ(lockdown->setDeviceName("Den"), pf::LockdownService::kSuccess);
    EXPECT_EQ(lockdown->setDeviceName(""), pf::LockdownService::kInvalidValue);
    EXPECT_EQ(pf::LockdownService::connect()->deviceName(), "Den");
    EXPECT_TRUE(fs::exists(root.pathFor("var/mobile/Library/Preferences/com.zelto.lockdown.plist")));
    lockdown->disconnect();
    EXPECT_EQ(lockdown->setDeviceName("Kitchen"), pf::LockdownService::kInvalidValue);
    pf::LockdownService::setUnreachableForTesting(true);
    EXPECT_FALSE(pf::LockdownService::connect());
    pf::LockdownService::setUnreachableForTesting(false);
}

}  // namespace
