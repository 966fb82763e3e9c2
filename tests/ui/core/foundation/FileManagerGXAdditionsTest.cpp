/*
 * Checks emptying a folder, reading modification dates and building the standard paths, on real
 * files under a temporary root. Failures are provoked through folder permissions, an injected file
 * fault and a plain file passed as a folder.
 */
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include "platform/foundation/FileSystem.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

TEST(FileManagerGXAdditions, RemovesContentsAndReportsWhatCouldNotGo) {
    vtest::TestRoot root;
    std::string folder = root.path() + "/Cache";
    ASSERT_TRUE(pf::createDirectory(folder + "/nested/deeper", true));
    std::ofstream(folder + "/a.jpg") << "a";
    std::ofstream(folder + "/nested/b.jpg") << "b";

    pf::Ref<pf::Error> error;
    // The trailing slash is deliberate: it must not change the result. The contents go, nested
    // folders included, and the folder itself stays.
    EXPECT_TRUE(removeContentsOfDirectoryAtPath(folder + "/", &error));
    EXPECT_EQ(pf::contentsOfDirectory(folder)->size(), 0u);
    EXPECT_TRUE(pf::fileExists(folder));

    // A folder that does not exist counts as already empty, so this succeeds.
    EXPECT_TRUE(removeContentsOfDirectoryAtPath(root.path() + "/missing", &error));
    if (geteuid() != 0) {  // root may list any folder
        ASSERT_EQ(chmod(folder.c_str(), 0), 0);
        EXPECT_FALSE(removeContentsOfDirectoryAtPath(folder, &error));
        EXPECT_NE(error, nullptr);
        // Access is given back because the steps below write into the same folder again.
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    }
    // An item that cannot go is reported, stays, and does not keep the others from going.
    std::ofstream(folder + "/c.jpg") << "c";
    std::ofstream(folder + "/d.jpg") << "d";
    // Cleared so that a non-null error afterwards can only come from the next call.
    error = nullptr;
    // The fault hits the removal of c.jpg, and d.jpg still goes. It is cleared right after the
    // call so that it cannot reach later file work.
    pf::setFileFaultForTesting(pf::FileOperation::Remove, 1);
    EXPECT_FALSE(removeContentsOfDirectoryAtPath(folder, &error));
    pf::clearFileFaultsForTesting();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), EIO);
    EXPECT_EQ(*pf::contentsOfDirectory(folder), std::vector<std::string>{"c.jpg"});

    std::ofstream(root.path() + "/plain") << "x";
    error = nullptr;
    EXPECT_FALSE(removeContentsOfDirectoryAtPath(root.path() + "/plain", &error));
    EXPECT_NE(error, nullptr);
}

TEST(FileManagerGXAdditions, MostRecentModificationDate) {
    vtest::TestRoot root;
    std::string folder = root.path() + "/Dates";
    ASSERT_TRUE(pf::createDirectory(folder, true));
    pf::Ref<pf::Error> error;
    // An empty folder has no latest date, which is reported as no value.
    EXPECT_EQ(mostRecentModDateInDirectoryAtPath(folder, &error), std::nullopt);
    for (auto [name, seconds] : {std::pair{"old", 1000000000L}, std::pair{"new", 1200000000L}}) {
        std::string path = folder + "/" + name;
        // The temporary stream closes at the end of this statement, before the times are set; a
        // later write would stamp the file with the current time again.
        std::ofstream(path) << name;
        struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    auto latest = mostRecentModDateInDirectoryAtPath(folder, &error);
    ASSERT_TRUE(latest);
    EXPECT_DOUBLE_EQ(latest->timeIntervalSince1970(), 1200000000.0);
    EXPECT_DOUBLE_EQ(modDateOfFileAtPath(folder + "/old", &error)->timeIntervalSince1970(), 1000000000.0);
    EXPECT_EQ(modDateOfFileAtPath(folder + "/none", &error), std::nullopt);
}

TEST(FileManagerGXAdditions, BoxPathsLiveUnderTheRoot) {
    // A second root in the same process (a later test, a box re-rooted) gets its own paths.
    for (int round = 0; round < 2; ++round) {
        vtest::TestRoot root;
        SCOPED_TRACE(round);
        EXPECT_EQ(cachePath(), pf::boxPath("/var/mobile/Library/Caches") + "/Vimmera");
        EXPECT_EQ(videoCachePath(), cachePath() + "/Video");
        EXPECT_EQ(mediaFolderPath(), cachePath() + "/VimmeraMedia");
        EXPECT_EQ(preferencesPath(), pf::boxPath("/var/mobile/Library/Preferences"));
        EXPECT_EQ(ourApplicationSupportPath(),
                  pf::boxPath("/var/mobile/Library/Application Support/Dorvane"));
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // path begins with the root.
        EXPECT_EQ(cachePath().rfind(root.path(), 0), 0u);
    }
}
