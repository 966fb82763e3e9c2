/*
 * Checks the version that pf::dataProtectionVersion answers for an open descriptor as the text of
 * a version file under the test root changes. Without the file it is 4; text that is not a plain
 * whole number gives no version and an error.
 */
#include "platform/foundation/DataProtection.h"

#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace {

TEST(DataProtection, TheConfiguredVersionOfAnOpenFile) {
    vtest::TestRoot root;
    std::string probe = root.pathFor("probe");
    std::ofstream(probe) << "x";
    int fd = ::open(probe.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string versionFile = root.pathFor("var/db/vimmera/fs-protection-version");
    std::filesystem::create_directories(std::filesystem::path(versionFile).parent_path());

    struct Case {
        const char* contents;  // null: no version file
        std::optional<int> version;
    } cases[] = {
        {nullptr, 4}, {"3\n", 3}, {"5", 5}, {"", std::nullopt}, {"four", std::nullopt}, {"3x", std::nullopt},
        {"-1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents ? c.contents : "(none)");
        // Each case starts without the file, so nothing carries over from the one before.
        std::filesystem::remove(versionFile);
        if (c.contents) std::ofstream(versionFile) << c.contents;
        pf::Ref<pf::Error> error;
        EXPECT_EQ(pf::dataProtectionVersion(fd, &error), c.version);
        EXPECT_EQ(bool(error), !c.version);
    }
    ::close(fd);
    // With no version file an open descriptor would answer 4, so the missing answer below is due
    // to the closed descriptor.
    std::filesystem::remove(versionFile);
    EXPECT_EQ(pf::dataProtectionVersion(fd), std::nullopt);  // closed: no file to ask about
}

}  // namespace
