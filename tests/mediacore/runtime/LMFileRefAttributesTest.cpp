#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMSystemInfo.h"
#include "platform/foundation/Bundle.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class LMFileRefAttributes : public ::testing::Test {
protected:
    // A file of its own in the temporary root, looked up through the layer.
    LMFileRef file(const std::string& name, const std::string& contents) {
        writeAll(root.pathFor(name), contents);
        LMFileRef ref{};
        EXPECT_EQ(LMFileRefFromPath(root.pathFor(name).c_str(), &ref), 0);
        return ref;
    }
    LMFileCatalogInfo info(const LMFileRef& ref) {
        LMFileCatalogInfo result{};
        EXPECT_EQ(LMFileRefGetCatalogInfo(&ref, &result, nullptr), 0);
        return result;
    }
    vtest::TestRoot root;
};

// An immutable file would outlive the temporary root, so every test that locks one unlocks it
// again, whatever it finds.
struct UnlockAtEnd {
    const LMFileRef& ref;
    ~UnlockAtEnd() { (void)LMFileRefUnlock(&ref); }
};

}  // namespace

TEST_F(LMFileRefAttributes, EverySlotRefusesABadRecordAndReportsAMissingItem) {
    LMFileRef present = file("present", "x");
    LMFileRef missing = present;
    std::strcat(missing.path, "-gone");
    LMFileRef zeroed{};
    struct Case {
        const char* slot;
        std::function<OSStatus(const LMFileRef*)> call;
    };
    const std::vector<Case> cases = {
        {"modification date", [](const LMFileRef* r) { return LMFileRefSetModificationDate(r, 3000000000u); }},
        {"hidden", [](const LMFileRef* r) { return LMFileRefSetHidden(r, true); }},
        {"permissions", [](const LMFileRef* r) { return LMFileRefSetPermissions(r, 0600); }},
        {"lock", [](const LMFileRef* r) { return LMFileRefLock(r); }},
        {"unlock", [](const LMFileRef* r) { return LMFileRefUnlock(r); }},
        {"exchange", [&](const LMFileRef* r) { return LMFileRefExchangeContents(r, &present); }},
        {"check access", [](const LMFileRef* r) { return LMFileRefCheckAccess(r, kLMFileAccessRead); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(c.call(nullptr), -50);
        EXPECT_EQ(c.call(&zeroed), -50);
        EXPECT_EQ(c.call(&missing), -43);
    }
    EXPECT_EQ(readAll(root.pathFor("present")), "x");
}

TEST_F(LMFileRefAttributes, DatesHiddenFlagAndPermissionsReadBackThroughTheCatalog) {
    LMFileRef ref = file("song.mp3", "data");
    const uint32_t date = 3000000000u;  // 1999, seconds since 1904
    ASSERT_EQ(LMFileRefSetModificationDate(&ref, date), 0);
    EXPECT_EQ(info(ref).modificationDate, date);
    struct stat st {};
    ASSERT_EQ(stat(ref.path, &st), 0);
    EXPECT_EQ(uint64_t(st.st_mtime), uint64_t(date) - 2082844800u);

    EXPECT_EQ(info(ref).finderFlags & kLMFileInvisibleFlag, 0);
    ASSERT_EQ(LMFileRefSetHidden(&ref, true), 0);
    EXPECT_EQ(info(ref).finderFlags & kLMFileInvisibleFlag, kLMFileInvisibleFlag);
    LMFileRef folder{};
    ASSERT_EQ(LMFileRefFromPath(root.path().c_str(), &folder), 0);
    int visible = 0, all = 0;
    auto count = [](const LMFileRef*, const LMFileCatalogInfo*, const UniChar*, int, void* context) {
        ++*static_cast<int*>(context);
        return OSStatus(0);
    };
    ASSERT_EQ(LMFileRefIterate(&folder, 0, 0, count, &visible), 0);
    ASSERT_EQ(LMFileRefIterate(&folder, kLMWalkIncludeInvisible, 0, count, &all), 0);
    EXPECT_EQ(visible, all - 1);  // a walk passes over the flagged file unless asked for it
    ASSERT_EQ(LMFileRefSetHidden(&ref, false), 0);
    EXPECT_EQ(info(ref).finderFlags & kLMFileInvisibleFlag, 0);
    EXPECT_EQ(LMFileRefSetHidden(&ref, false), 0);  // clearing a flag that is not set is no failure

    ASSERT_EQ(LMFileRefSetPermissions(&ref, 0640), 0);
    ASSERT_EQ(stat(ref.path, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(LMFileRefCheckAccess(&ref, kLMFileAccessRead | kLMFileAccessWrite), 0);
    EXPECT_EQ(readAll(ref.path), "data");
}

TEST_F(LMFileRefAttributes, ALockedFileRefusesChangesUntilUnlocked) {
    LMFileRef ref = file("locked.db", "keep");
    UnlockAtEnd guard{ref};
    OSStatus locked = LMFileRefLock(&ref);
    if (locked == -54) GTEST_SKIP() << "this process may not set the immutable flag";
    ASSERT_EQ(locked, 0);
    EXPECT_EQ(info(ref).locked, 1);
    EXPECT_EQ(LMFileRefCheckAccess(&ref, kLMFileAccessRead), 0);
    EXPECT_EQ(LMFileRefCheckAccess(&ref, kLMFileAccessWrite), -54);
    EXPECT_NE(LMFileRefDelete(&ref), 0);
    LMFile* open = nullptr;
    EXPECT_NE(LMFileOpen(&ref, kLMDataFork, kLMFileAccessWrite, &open), 0);
    EXPECT_EQ(LMFileRefLock(&ref), 0);  // locking twice changes nothing

    ASSERT_EQ(LMFileRefUnlock(&ref), 0);
    EXPECT_EQ(info(ref).locked, 0);
    EXPECT_EQ(LMFileRefCheckAccess(&ref, kLMFileAccessWrite), 0);
    EXPECT_EQ(readAll(ref.path), "keep");
    EXPECT_EQ(LMFileRefDelete(&ref), 0);
}

TEST_F(LMFileRefAttributes, ExchangeSwapsContentsAndEachReferenceKeepsItsPath) {
    LMFileRef library = file("Library.db", "old library");
    LMFileRef fresh = file("Library.db.new", "new library, longer");
    ASSERT_EQ(LMFileRefExchangeContents(&library, &fresh), 0);
    EXPECT_EQ(readAll(root.pathFor("Library.db")), "new library, longer");
    EXPECT_EQ(readAll(root.pathFor("Library.db.new")), "old library");
    EXPECT_EQ(info(library).dataLength, 19u);

}

TEST_F(LMFileRefAttributes, MainBundleResourcesAreFoundAndNamesCannotLeaveTheBundle) {
    const std::string bundle = root.pathFor("resources");
    std::filesystem::create_directories(bundle + "/en.lproj");
    writeAll(bundle + "/Defaults.plist", "<plist/>");
    writeAll(bundle + "/en.lproj/Strings.txt", "hello");
    writeAll(root.pathFor("secret"), "outside");
    pf::Bundle::setMainBundlePath(bundle);
    struct Case {
        const char* name;
        OSStatus status;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"Defaults.plist", 0, bundle + "/Defaults.plist"},
        {"Strings.txt", 0, bundle + "/en.lproj/Strings.txt"},
        {"Missing.plist", -43, ""},
        {"../secret", -37, ""},
        {"..", -37, ""},
        {"", -37, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LMFileRef ref{};
        ref.backend = 1;  // a failure leaves no stale reference behind
        EXPECT_EQ(LMMainBundleReadResource(c.name, &ref), c.status);
        EXPECT_EQ(LMFileRefIsValid(&ref), c.status == 0);
        if (c.status == 0) {
            EXPECT_EQ(std::string(ref.path), c.path);
        }
    }
    EXPECT_EQ(LMMainBundleReadResource(nullptr, nullptr), -50);
    pf::Bundle::setMainBundlePath("");
}
