/*
 * Exercises the file layer from path handling up to whole-file operations. The path tests check
 * that names, dot-dot parts and links cannot lead out of a given folder. The atomic-write tests
 * make a chosen step fail and check that the old file survives. The root override and the injected
 * faults outlast a single call, so tests that set them also put them back before they end.
 */
#include "platform/foundation/FileSystem.h"

#include "platform/base/Error.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <unistd.h>

namespace {

// A file that can't be read yields a marker text, so a comparison fails with a readable message
// and the empty result is not dereferenced.
std::string slurp(const std::string& path) {
    auto contents = pf::readTextFile(path);
    return contents ? *contents : "<missing>";
}

TEST(BoxPath, ResolvesUnderTheRootAndRefusesEscapes) {
    vtest::TestRoot root;
    // The expected part is what follows the root, so "/" pairs with an empty string: the root
    // itself, without a trailing slash.
    struct Case { const char* path; const char* expected; };  // nullptr: refused
    const Case cases[] = {
        {"/var/mobile/Library/Preferences", "/var/mobile/Library/Preferences"},
        {"var//mobile/./Library/", "/var/mobile/Library"},
        {"/var/mobile/../root", "/var/root"},
        {"/", ""},
        {"/..", nullptr},
        {"/var/../../etc/passwd", nullptr},
        {"../x", nullptr},
    };
    // Dot-dot is worked out step by step inside the box. "/var/mobile/../root" drops "mobile" and
    // gives "/var/root"; "/var/../../etc/passwd" reaches the root after the first step, and the
    // second would pass it, so the path is refused and not held at the root.
    for (const auto& c : cases) {
        pf::Ref<pf::Error> error;
        std::string resolved = pf::boxPath(c.path, &error);
        if (c.expected) {
            EXPECT_EQ(resolved, root.path() + c.expected) << c.path;
        } else {
            EXPECT_EQ(resolved, "") << c.path;
            ASSERT_TRUE(error) << c.path;
            EXPECT_EQ(error->code(), EINVAL);
        }
    }
}

TEST(BoxPath, RootComesFromTheOverrideThenTheEnvironment) {
    vtest::TestRoot root;
    EXPECT_EQ(pf::boxRoot(), root.path());
    // The trailing slash is dropped, so joining does not produce a double one.
    pf::setBoxRoot("/srv/box/");
    EXPECT_EQ(pf::boxPath("/var/db"), "/srv/box/var/db");
    // A relative override is turned into an absolute path.
    pf::setBoxRoot("relative/root");
    EXPECT_EQ(pf::boxRoot().front(), '/');
    EXPECT_TRUE(pf::boxRoot().ends_with("/relative/root"));
    // An empty string removes the override, and the root from before it applies again.
    pf::setBoxRoot("");
    EXPECT_EQ(pf::boxRoot(), root.path());
}

TEST(ChildPath, RefusesNamesThatWouldLeaveTheFolder) {
    const char* refused[] = {"", ".", "..", "a/b", "/etc", "../up"};
    for (const char* name : refused) {
        pf::Ref<pf::Error> error;
        EXPECT_EQ(pf::childPath("/box/folder", name, &error), "") << name;
        EXPECT_TRUE(error) << name;
    }
    // The length is passed explicitly so that the zero byte is kept; a plain literal would end at
    // "a", an acceptable name.
    EXPECT_EQ(pf::childPath("/box/folder", std::string_view("a\0b", 3)), "");
    // Only the exact names "." and ".." are special; a longer name that starts with dots is an
    // ordinary one.
    EXPECT_EQ(pf::childPath("/box/folder", "..hidden"), "/box/folder/..hidden");
    EXPECT_EQ(pf::childPath("/box/folder/", "file.plist"), "/box/folder/file.plist");
}

TEST(ResolvedPathInsideFolder, FollowsLinksAndRefusesWhatLeavesTheFolder) {
    vtest::TestRoot root;
    const std::string folder = root.path() + "/art", outside = root.path() + "/other";
    ASSERT_TRUE(pf::createDirectory(folder + "/sub", true));
    ASSERT_TRUE(pf::createDirectory(outside, true));
    ASSERT_TRUE(pf::writeFileAtomically(folder + "/sub/a.png", std::string_view("a")));
    ASSERT_TRUE(pf::writeFileAtomically(outside + "/b.png", std::string_view("b")));
    // This link sits inside the folder by name but its target is outside, so it must be refused.
    ASSERT_EQ(::symlink((outside + "/b.png").c_str(), (folder + "/link.png").c_str()), 0);
    // The reverse case: the path starts outside the folder by name but leads into it. It is
    // accepted, and the answer is spelled with the real folder, not the link.
    ASSERT_EQ(::symlink(folder.c_str(), (root.path() + "/artlink").c_str()), 0);
    struct Case { std::string path; std::string answer; } cases[] = {
        {folder + "/sub/a.png", folder + "/sub/a.png"},
        {folder + "/sub/../sub/a.png", folder + "/sub/a.png"},
        {root.path() + "/artlink/sub/a.png", folder + "/sub/a.png"},
        {folder + "/../other/b.png", ""},
        {folder + "/link.png", ""},       // a link out of the folder
        {folder + "/missing.png", ""},
        {folder, ""},                      // the folder itself is not inside it
        {root.path() + "/art2", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(pf::resolvedPathInsideFolder(c.path, folder), c.answer) << c.path;
}

TEST(AtomicWrite, AFailedWriteSyncOrRenameLeavesTheOldFileWhole) {
    vtest::TestRoot root;
    const std::string folder = pf::boxPath("/var/db");
    ASSERT_TRUE(pf::createDirectory(folder, true));
    const std::string path = folder + "/settings.plist";
    ASSERT_TRUE(pf::writeFileAtomically(path, std::string("old contents")));

    // Each step of the write is made to fail in turn, always against the same old file.
    for (auto operation : {pf::FileOperation::Write, pf::FileOperation::Sync,
                           pf::FileOperation::Rename}) {
        // A count of 1 makes the very next call of that operation fail.
        pf::setFileFaultForTesting(operation, 1);
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(pf::writeFileAtomically(path, std::string(100000, 'n'), &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), pf::PFPOSIXErrorDomain);
        EXPECT_EQ(error->code(), EIO);
        EXPECT_EQ(slurp(path), "old contents");
        // The listing must hold the target alone, so a failed write has to remove its temporary
        // file too.
        EXPECT_EQ(pf::contentsOfDirectory(folder).value(), std::vector<std::string>{"settings.plist"})
            << "a temporary file was left behind";
    }
    pf::clearFileFaultsForTesting();
    // After three failures an ordinary write still goes through, so they left nothing behind that
    // blocks it.
    EXPECT_TRUE(pf::writeFileAtomically(path, std::string("new contents")));
    EXPECT_EQ(slurp(path), "new contents");
}

TEST(AtomicWrite, TheFaultHitsTheNthCallOnly) {
    vtest::TestRoot root;
    const std::string path = pf::boxPath("/file");
    // Each write renames once, so the count of 2 lets "one" through, fails "two" and is used up
    // before "three".
    pf::setFileFaultForTesting(pf::FileOperation::Rename, 2);
    EXPECT_TRUE(pf::writeFileAtomically(path, std::string("one")));
    EXPECT_FALSE(pf::writeFileAtomically(path, std::string("two")));
    EXPECT_TRUE(pf::writeFileAtomically(path, std::string("three")));
    EXPECT_EQ(slurp(path), "three");
    pf::clearFileFaultsForTesting();
}

TEST(AtomicWrite, KeepsTheRequestedMode) {
    vtest::TestRoot root;
    const std::string path = pf::boxPath("/secret");
    ASSERT_TRUE(pf::writeFileAtomically(path, std::string("x"), nullptr, 0600));
    // The exact match also means that permissions holds the mode bits alone, without the file type
    // bits that stat keeps beside them.
    EXPECT_EQ(pf::attributesOfItem(path)->permissions, 0600u);
}

TEST(FileFunctions, DirectoriesAttributesMovesAndRemoval) {
    vtest::TestRoot root;
    const std::string folder = pf::boxPath("/var/mobile/Library/Caches/Vimmera");
    // The second argument says whether missing parents are created. Without it, creating an
    // existing folder still succeeds, but a path whose parents are missing fails.
    ASSERT_TRUE(pf::createDirectory(folder, true));
    EXPECT_TRUE(pf::createDirectory(folder, false)) << "an existing folder is fine";
    EXPECT_FALSE(pf::createDirectory(pf::boxPath("/no/parents/here"), false));

    ASSERT_TRUE(pf::writeFileAtomically(folder + "/b", std::string("12345")));
    ASSERT_TRUE(pf::writeFileAtomically(folder + "/a", std::string("")));
    ASSERT_TRUE(pf::createDirectory(folder + "/sub", false));
    // Names come back sorted, not in order of creation: "b" was written before "a". Subfolders are
    // listed by name, and their contents are not.
    EXPECT_EQ(pf::contentsOfDirectory(folder).value(), (std::vector<std::string>{"a", "b", "sub"}));

    auto attributes = pf::attributesOfItem(folder + "/b");
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->size, 5u);
    EXPECT_TRUE(attributes->isRegularFile);
    EXPECT_GT(attributes->modificationDate.timeIntervalSince1970(), 1.5e9);
    EXPECT_TRUE(pf::attributesOfItem(folder + "/sub")->isDirectory);

    ASSERT_TRUE(pf::moveItem(folder + "/b", folder + "/sub/c"));
    EXPECT_FALSE(pf::fileExists(folder + "/b"));
    EXPECT_EQ(slurp(folder + "/sub/c"), "12345");

    // The folder still holds "a" and "sub/c", so removal has to take the whole tree.
    ASSERT_TRUE(pf::removeItem(folder));
    bool isDirectory = true;
    EXPECT_FALSE(pf::fileExists(folder, &isDirectory));
}

TEST(FileFunctions, MissingItemsAnswerNoSuchFile) {
    vtest::TestRoot root;
    const std::string missing = pf::boxPath("/missing");
    pf::Ref<pf::Error> error;
    EXPECT_FALSE(pf::readFile(missing, &error));
    EXPECT_TRUE(pf::isNoSuchFileError(error.get()));
    // The error carries the path that failed, so a caller can report it without keeping its own
    // copy.
    EXPECT_EQ(error->userInfo()[pf::PFFilePathErrorKey].stringValue(), missing);
    // Each result is turned round so that true stands for a failed call.
    for (auto failed : {!pf::attributesOfItem(missing, &error), !pf::removeItem(missing, &error),
                        !pf::contentsOfDirectory(missing, &error).has_value(),
                        !pf::moveItem(missing, missing + "2", &error)}) {
        EXPECT_TRUE(failed);
        EXPECT_TRUE(pf::isNoSuchFileError(error.get()));
    }
}

}  // namespace
