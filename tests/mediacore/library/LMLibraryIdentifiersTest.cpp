/*
 * Checks the state that hangs off an AppContext and the process-wide helpers around it: sort
 * prefixes, object IDs, net boot detection, sharing rules, the user agent and the deferred request
 * queue. The tests write context fields directly and then ask free functions what follows from
 * them. Some of those functions take no context and still see the one last allocated, so
 * allocation and release frame each such test. Probes and services set for the whole process are
 * withdrawn again in TearDown.
 */
#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMBuffer.h"
#include "mediacore/library/LMContext.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMString.h"
#include "mediacore/store/MusicStore.h"
#include "mediacore/store/MusicStoreServices.h"
#include "platform/base/Value.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::u16string prefixAt(const AppContext* context, int i) {
    const LMSortPrefix& p = context->sortPrefixes[i];
    return std::u16string(reinterpret_cast<const char16_t*>(p.characters), p.length);
}

class SortPrefixes : public testing::Test {
protected:
    void SetUp() override { context = LMContextAlloc(); }
    void TearDown() override { LMContextFree(context); }
    // The stream is a temporary, so the file is flushed and closed before it is read. A failed
    // ASSERT here leaves only this helper; the calling test goes on.
    void load(const std::string& body) {
        std::string path = root.pathFor("SortPrefixes.plist");
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" << body
                            << "</plist>\n";
        LMFileRef file;
        ASSERT_EQ(LMFileRefFromPath(path.c_str(), &file), 0);
        LMContextLoadSortPrefixesFromFile(context, &file);
    }
    vtest::TestRoot root;
    AppContext* context = nullptr;
};

// Six array items give four prefixes, since the empty string and the integer are dropped. "The"
// ends in a letter and gains a space, while "L'" ends in an apostrophe and stays as it is. The
// seventy letters are cut to 64 units, which leaves no room for a space.
TEST_F(SortPrefixes, LettersGetASpaceAndLongOnesAreCut) {
    std::string seventy(70, 'x');
    load("<dict><key>SortPrefixes</key><array><string>The</string><string>A</string><string></string>"
         "<integer>4</integer><string>L'</string><string>" + seventy + "</string></array></dict>");
    ASSERT_EQ(context->sortPrefixCount, 4);
    EXPECT_EQ(prefixAt(context, 0), u"The ");
    EXPECT_EQ(prefixAt(context, 1), u"A ");
    EXPECT_EQ(prefixAt(context, 2), u"L'");
    EXPECT_EQ(prefixAt(context, 3), std::u16string(64, u'x'));
}

TEST_F(SortPrefixes, NothingUsableLeavesTheTableAbsent) {
    // In turn: a dictionary without the key, a list whose one entry is empty, an array where the
    // dictionary belongs, and plain text.
    for (const char* body : {"<dict><key>Other</key><array><string>The</string></array></dict>",
                             "<dict><key>SortPrefixes</key><array><string></string></array></dict>",
                             "<array><string>The</string></array>", "not a list"}) {
        SCOPED_TRACE(body);
        load(body);
        EXPECT_EQ(context->sortPrefixes, nullptr);
        EXPECT_EQ(context->sortPrefixCount, 0);
    }
    LMFileRef unreadable;  // a folder
    ASSERT_EQ(LMFileRefFromPath(root.path().c_str(), &unreadable), 0);
    LMContextLoadSortPrefixesFromFile(context, &unreadable);
    EXPECT_EQ(context->sortPrefixes, nullptr);
}

// The counter is process-wide, so only a process of its own shows where it starts.
TEST(LMObjectIDs, AFreshProcessCountsFromOne) {
    // Only the re-executed process has this variable. It checks the first two IDs and returns, so
    // it never forks again.
    if (std::getenv("LM_OBJECT_ID_CHILD")) {
        EXPECT_EQ(LMNewObjectID(), 1u);
        EXPECT_EQ(LMNewObjectID(), 2u);
        return;
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("LM_OBJECT_ID_CHILD", "1", 1);
        const char* filter = "--gtest_filter=LMObjectIDs.AFreshProcessCountsFromOne";
        // A fork alone would inherit the parent's counter; exec loads the program anew, so the
        // counter starts over. The filter keeps the new process to this one test, whose first call
        // must draw the first ID. If exec fails, 127 reaches the parent as a failed exit status.
        execl("/proc/self/exe", "mediacore_tests", filter, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Other tests may have drawn IDs in the parent already, so only the step of one is checked.
    // The declarators are evaluated left to right, so a is drawn first.
    uint32_t a = LMNewObjectID(), b = LMNewObjectID();
    EXPECT_EQ(b, a + 1);
}

TEST(LMNetBoot, OnlyAnNFSRootCounts) {
    struct Case {
        const char* line;
        bool netBooted;
    };
    // Either an NFS root device or an nfsroot option is enough on its own. "myroot=/dev/nfs" must
    // not count, so the option has to match as a whole word and not as a substring.
    for (Case c : {Case{"console=ttyS0 root=/dev/nfs nfsroot=10.0.0.1:/srv ip=dhcp", true},
                   Case{"root=/dev/nfs", true}, Case{"quiet nfsroot=10.0.0.1:/x", true},
                   Case{"root=/dev/mmcblk0p2 rw", false}, Case{"myroot=/dev/nfs", false}, Case{"", false}}) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(LMCommandLineIsNetBoot(c.line), c.netBooted);
    }
}

class OneStore : public MusicStoreServices {
public:
    MusicStore* sharedStore() override { return &store; }
    MusicStore store{nullptr};
};

class Lanshare : public testing::Test {
protected:
    // Fixed answers for the probe, so the results do not depend on how the test machine was
    // started.
    static bool local() { return false; }
    static bool network() { return true; }
    void SetUp() override {
        ASSERT_EQ(LMPrefInitialize("com.zelto.dorvane.Lumora"), 0);
        LMSetNetBootProbe(&Lanshare::local);
        context = LMContextAlloc();
    }
    void TearDown() override {
        LMContextFree(context);
        LMSetNetBootProbe(nullptr);
        MusicStoreSetServices(nullptr);
    }
    vtest::TestRoot root;
    AppContext* context = nullptr;
};

TEST_F(Lanshare, EachConditionCanForbidSharing) {
    EXPECT_TRUE(LMContextLanshareAllowed(context));
    EXPECT_FALSE(LMContextLanshareActive(context));  // no group yet
    // The group ID is counted text: unit 0 holds the length and the characters follow. A length of
    // 0 means there is no group.
    context->lanshareGroupID[0] = 1;
    context->lanshareGroupID[1] = u'g';
    EXPECT_TRUE(LMContextLanshareActive(context));

    // A remote context forbids sharing until the services offer a store. The flag stays set from
    // here on, and the store is what keeps the later checks allowed.
    context->remoteContext = 1;
    EXPECT_FALSE(LMContextLanshareAllowed(context));
    OneStore store;
    MusicStoreSetServices(&store);
    EXPECT_TRUE(LMContextLanshareAllowed(context));

    context->lanshareDisabled = 1;
    EXPECT_FALSE(LMContextLanshareAllowed(context));
    context->lanshareDisabled = 0;

    LMSetNetBootProbe(&Lanshare::network);
    EXPECT_FALSE(LMContextLanshareAllowed(context));
    EXPECT_FALSE(LMIsNotNetBooted());
    LMSetNetBootProbe(&Lanshare::local);

    // The group ID is still set, so the active state falls only because sharing is no longer
    // allowed, and returns with the preference.
    ASSERT_EQ(LMPrefSetValue("disable-lanshare", pf::Value(true), nullptr), 0);
    EXPECT_FALSE(LMContextLanshareAllowed(context));
    EXPECT_FALSE(LMContextLanshareActive(context));
    ASSERT_EQ(LMPrefSetValue("disable-lanshare", pf::Value(false), nullptr), 0);
    EXPECT_TRUE(LMContextLanshareActive(context));
}

TEST_F(Lanshare, StoreAccountSharingReadsTheSettingsByte) {
    EXPECT_FALSE(LMStoreAccountSharingEnabled(context));
    context->librarySettings.bytes[1] = 1;
    EXPECT_TRUE(LMStoreAccountSharingEnabled(context));
    context->remoteContext = 1;
    EXPECT_FALSE(LMStoreAccountSharingEnabled(context));

    // Byte 1 is still set from above, so this check looks at another byte, the one written next.
    EXPECT_TRUE(LMLibrarySettingsByteClear(context));
    context->librarySettings.bytes[4798] = 3;
    EXPECT_FALSE(LMLibrarySettingsByteClear(context));
}

TEST(LMUserAgent, CachedUntilReleased) {
    AppContext* context = LMContextAlloc();
    context->userAgent = "Vimmera/1.0";
    // The value and the copied text are cached separately, each on first use. The value keeps 1.0
    // after the change, while the copy is first asked for afterwards and so reads 2.0.
    const pf::Value* first = &LMUserAgentGetPFString();
    EXPECT_EQ(first->stringValue(), "Vimmera/1.0");
    context->userAgent = "Vimmera/2.0";
    EXPECT_EQ(&LMUserAgentGetPFString(), first);
    EXPECT_EQ(LMUserAgentGetPFString().stringValue(), "Vimmera/1.0");
    EXPECT_EQ(LMUserAgentCopy(), "Vimmera/2.0");  // the first slot was still empty

    LMUserAgentReleaseCaches();
    EXPECT_EQ(LMUserAgentGetPFString().stringValue(), "Vimmera/2.0");
    LMString alternate;
    LMUserAgentCopyAlternate(&alternate);
    EXPECT_STREQ(alternate.getUTF8CString(), "Vimmera/2.0");
    // Without this release the last check would get the cached 2.0 rather than the empty text
    // given when no context is left.
    LMUserAgentReleaseCaches();
    LMContextFree(context);
    EXPECT_EQ(LMUserAgentCopy(), "");
}

TEST(LMDeferredRequests, UnregisterCopiesAsMuchOfTheBlockAsItSays) {
    AppContext* context = LMContextAlloc();
    uint8_t block[700] = {};
    // The third word, at byte 8, states the length. With 20, bytes 0 to 19 are copied and the rest
    // of the queued block stays zero; with 5000 the copy is capped and reaches byte 20.
    uint32_t words[3] = {10, 9, 20};
    std::memcpy(block, words, sizeof words);
    block[19] = 0x5A;
    block[20] = 0x77;  // past the stated length
    int instance = 0;
    ASSERT_EQ(LMContextQueueUnregister(&instance, LMFourCC("unrg"), block), 0);
    words[2] = 5000;  // longer than a block can be
    std::memcpy(block, words, sizeof words);
    ASSERT_EQ(LMContextQueueUnregister(&instance, LMFourCC("unrg"), block), 0);

    // Requests are appended, so the head of the list is the first call.
    LMDeferredRequest* first = context->deferredRequests;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind, 3u);
    EXPECT_EQ(first->instance, &instance);
    EXPECT_EQ(first->code, LMFourCC("unrg"));
    EXPECT_EQ(first->block[19], 0x5A);
    EXPECT_EQ(first->block[20], 0);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->block[20], 0x77);
    EXPECT_EQ(first->next->next, nullptr);
    LMContextFree(context);  // what nobody took is freed with the context
}

}  // namespace
