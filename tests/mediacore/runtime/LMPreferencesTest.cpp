/*
 * Checks preference loading by seeding values or whole blobs in the shared store, calling
 * LMContextLoadPreferences, and then looking both at the context's blocks in memory and at what a
 * separate store reads back. Seeding has to come before the load, since upgrades, defaults and
 * typed overrides are applied during it. The device GUID tests work on process-wide state instead:
 * an installed service pointer and a remembered GUID, which must be reset before a different
 * answer can show.
 */
#include "mediacore/library/AppContext.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/store/MusicStoreServices.h"
#include "platform/base/Digest.h"
#include "platform/base/Strings.h"
#include "platform/foundation/FileSystem.h"
#include "platform/prefs/PreferenceStore.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <string>

namespace {

constexpr const char* kDomain = "com.zelto.dorvane.Lumora";

// The host must match the one the value was saved under. In these tests the machine block lives
// under the current host and the other three blobs under any host.
pf::Value stored(const char* key, const char* host = pf::kPFPreferencesAnyHost) {
    // A store of its own reads the files as another process would.
    auto fresh = pf::make<pf::PreferenceStore>();
    return fresh->copyValue(key, kDomain, pf::kPFPreferencesCurrentUser, host);
}

// Blobs hold their numbers high byte first, so 00 00 00 03 reads as 3. The cast before the shift
// keeps a top byte of 0x80 or more out of int's sign bit. Four bytes must exist from offset on.
uint32_t be32(const pf::Bytes& bytes, size_t offset) {
    return uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 | uint32_t(bytes[offset + 2]) << 8 |
           bytes[offset + 3];
}

class LMPreferences : public ::testing::Test {
protected:
    void SetUp() override {
        // The domain is set before the context exists, and a fatal failure here makes gtest skip
        // the test body.
        ASSERT_EQ(LMPrefInitialize(kDomain), 0);
        context.reset(new AppContext());
    }
    // ASSERT_TRUE returns from this helper only. The calling test is marked as failed but carries
    // on.
    void storeBlob(const char* key, const pf::Bytes& bytes, const char* host = pf::kPFPreferencesAnyHost) {
        auto preferences = pf::PreferenceStore::sharedInstance();
        preferences->setValue(key, pf::Value(bytes), kDomain, pf::kPFPreferencesCurrentUser, host);
        ASSERT_TRUE(preferences->synchronize(kDomain, pf::kPFPreferencesCurrentUser, host));
    }
    // Fills a blob of full size without a context, so a test can age or spoil it by changing just
    // the fields it cares about.
    pf::Bytes defaultUserBlob() {
        pf::Bytes bytes(kLMUserPreferencesSize);
        LMPreferencesSetDefaults(nullptr, bytes.data());
        return bytes;
    }
    // Declared before context, so it is in place first and is destroyed last.
    vtest::TestRoot root;
    std::unique_ptr<AppContext> context;
};

class FixedDeviceID final : public MusicStoreServices {
public:
    // Reads answer at the time of the call, so a test can change the identifier between calls.
    // Left alone, answer is a null value, which stands for an identifier not known yet.
    pf::Value copyUniqueDeviceID() override { return answer; }
    pf::Value answer;
};

}  // namespace

TEST(LMPreferenceKeys, TypeIdAndName) {
    EXPECT_EQ(LMPrefResourceKey(kLMPrefType, 0, nullptr), "pref");
    EXPECT_EQ(LMPrefResourceKey(kLMPrefType, 0, ""), "pref");
    EXPECT_EQ(LMPrefResourceKey(kLMPrefType, 130, "Preferences"), "pref:130:Preferences");
    EXPECT_EQ(LMPrefResourceKey(kLMPrefType, -2, "x"), "pref:-2:x");
    // A name too long for a key gives an empty key, not a shortened one that could collide with
    // another.
    EXPECT_EQ(LMPrefResourceKey(kLMPrefType, 1, std::string(300, 'n').c_str()), "");
}

TEST_F(LMPreferences, FirstStartWritesFourBlobsOfTheirExactSizes) {
    ASSERT_EQ(LMContextLoadPreferences(context.get()), 0);
    EXPECT_TRUE(context->userDefaultsUsed);
    EXPECT_TRUE(context->machineDefaultsUsed);

    struct Blob {
        const char* key;
        const char* host;
        size_t size;
        uint32_t version;
    };
    const Blob blobs[] = {
        {"pref:130:Preferences", pf::kPFPreferencesAnyHost, 68600, 3},
        {"pref:200:Machine Preferences", pf::kPFPreferencesCurrentHost, 4820, 1},
        {"pref:302:Pairing Preferences", pf::kPFPreferencesAnyHost, 516, 1},
        {"pref:400:Tapdeck Preferences", pf::kPFPreferencesAnyHost, 30884, 1},
    };
    for (const Blob& blob : blobs) {
        pf::Value value = stored(blob.key, blob.host);
        ASSERT_TRUE(value.isData()) << blob.key;
        const pf::Bytes& bytes = value.dataValue();
        EXPECT_EQ(bytes.size(), blob.size) << blob.key;
        EXPECT_EQ(be32(bytes, 0), blob.version) << blob.key;
    }
    pf::Bytes user = stored("pref:130:Preferences").dataValue();
    // Byte 20939 is the user block's revision. Fresh defaults start at 20 and so need no upgrade.
    EXPECT_EQ(user[20939], 20);
    // A 16-bit field, high byte first: bytes 0 and 48 give 48.
    EXPECT_EQ(user[92] << 8 | user[93], 48);
    pf::Bytes machine = stored("pref:200:Machine Preferences", pf::kPFPreferencesCurrentHost).dataValue();
    // The two halves of one 64-bit value are joined with OR, so the check passes even when one
    // half happens to be zero.
    EXPECT_NE(be32(machine, 1364) | be32(machine, 1368), 0u);

    // A second start takes what the first stored.
    std::unique_ptr<AppContext> again(new AppContext());
    ASSERT_EQ(LMContextLoadPreferences(again.get()), 0);
    EXPECT_FALSE(again->userDefaultsUsed);
    // A value made anew for each context would differ here, so equality shows that it came from
    // the stored blob.
    EXPECT_EQ(LMPrefBlockGet64(again->machinePreferences, 1364), LMPrefBlockGet64(context->machinePreferences, 1364));
    EXPECT_EQ(LMPrefBlockGet64(again->userPreferences, 2478), LMPrefBlockGet64(context->userPreferences, 2478));
}

int cookieMigrations = 0;

TEST_F(LMPreferences, OlderRevisionsAreUpgraded) {
    // The counter outlives a test, so a repeated run in the same process has to start again from
    // zero.
    cookieMigrations = 0;
    LMPrefSetLegacyCookieMigration([] { ++cookieMigrations; });
    pf::Bytes user = defaultUserBlob();
    // Revision 3 is below 20, which is what sends this blob through the upgrade steps.
    user[20939] = 3;
    const char16_t storeFront[] = u"143441";
    // The old storefront is a 16-bit length, here 6, followed by UTF-16 units with the high byte
    // first. '1' is therefore stored as 00 31 at 11098 and 11099.
    user[11096] = 0;
    user[11097] = 6;
    for (size_t i = 0; i < 6; ++i) {
        user[11098 + 2 * i] = uint8_t(storeFront[i] >> 8);
        user[11099 + 2 * i] = uint8_t(storeFront[i]);
    }
    // The upgrade widens this 32-bit value to 64 bits at 63194. Its top bit is set on purpose: a
    // sign-extending copy would give 0xFFFFFFFFDEADBEEF and fail the check below.
    LMPrefBlockSet32(user.data(), 4050, 0xDEADBEEF);
    LMPrefBlockSet32(user.data(), 11732, 7);
    // This 4096 is cleared by the upgrade, while the neighbouring 65536 has to survive it.
    LMPrefBlockSet32(user.data(), 63142, 4096);
    LMPrefBlockSet32(user.data(), 63146, 65536);
    storeBlob("pref:130:Preferences", user);
    pf::Bytes machine(kLMMachinePreferencesSize);
    LMMachinePreferencesSetDefaults(machine.data());
    machine[826] = 0;
    // The machine block is already at revision 20, so only the user block may report an upgrade.
    machine[1437] = 20;
    storeBlob("pref:200:Machine Preferences", machine, pf::kPFPreferencesCurrentHost);

    ASSERT_EQ(LMContextLoadPreferences(context.get()), 0);
    EXPECT_TRUE(context->userUpgraded);
    EXPECT_FALSE(context->machineUpgraded);
    pf::Value front;
    ASSERT_TRUE(LMPrefCopyString("storefront", &front));
    EXPECT_EQ(front.stringValue(), "143441");
    const uint8_t* block = context->userPreferences;
    EXPECT_EQ(LMPrefBlockGet64(block, 63194), 0xDEADBEEFull);
    EXPECT_EQ(block[64328], 0);  // from the machine block
    EXPECT_EQ(LMPrefBlockGet32(block, 11732), 4u);
    EXPECT_EQ(LMPrefBlockGet32(block, 63142), 0u);
    EXPECT_EQ(LMPrefBlockGet32(block, 63146), 65536u);
    EXPECT_EQ(block[20939], 20);

    // Reads storage rather than the context, to show that the upgraded block was also written
    // back.
    pf::Bytes saved = stored("pref:130:Preferences").dataValue();
    EXPECT_EQ(be32(saved, 11732), 4u);
    EXPECT_EQ(cookieMigrations, 1);

    // Upgraded once: a second start finds revision 20 and migrates nothing.
    std::unique_ptr<AppContext> again(new AppContext());
    ASSERT_EQ(LMContextLoadPreferences(again.get()), 0);
    EXPECT_FALSE(again->userUpgraded);
    EXPECT_EQ(cookieMigrations, 1);
    // Takes the hook out again so that loads in later tests do not run it.
    LMPrefSetLegacyCookieMigration(nullptr);
}

TEST_F(LMPreferences, TypedPreferencesReachTheirFieldsAndNewerFormsAreDiscarded) {
    ASSERT_EQ(LMPrefSetValue("find-remote-speakers", pf::Value(false), nullptr), 0);
    // The text is parsed as hexadecimal: 0x40 arrives as 64 in the 16-bit field at 92, in place of
    // the default 48.
    ASSERT_EQ(LMPrefSetValue("stream-buffer-size", pf::Value("0x40"), nullptr), 0);
    ASSERT_EQ(LMPrefSetValue("grid-view-search-switches-view", pf::Value(true), nullptr), 0);
    pf::Bytes user = defaultUserBlob();
    // Version 4 is one above the 3 this code writes. The 999 is a marker: finding the default 256
    // there after the load proves the blob was dropped whole.
    LMPrefBlockSet32(user.data(), 0, 4);
    LMPrefBlockSet32(user.data(), 4, 999);
    storeBlob("pref:130:Preferences", user);
    pf::Bytes tapdeck(kLMTapdeckPreferencesSize);
    LMPrefBlockSet32(tapdeck.data(), 0, 1);
    // Slots follow the 4-byte version, 1544 bytes apart, so slot 1 starts at 1548. Twenty of them
    // fill the blob: 4 + 20 * 1544 = 30884.
    LMPrefBlockSet64(tapdeck.data(), 4, 11);                  // slot 0: fine
    LMPrefBlockSet64(tapdeck.data(), 4 + 1544, 22);           // slot 1: display name too long
    LMPrefBlockSet16(tapdeck.data(), 4 + 1544 + 520, 300);
    storeBlob("pref:400:Tapdeck Preferences", tapdeck);

    ASSERT_EQ(LMContextLoadPreferences(context.get()), 0);
    const uint8_t* block = context->userPreferences;
    EXPECT_EQ(LMPrefBlockGet32(block, 4), 256u);  // the version-4 blob was dropped for defaults
    EXPECT_EQ(block[11608], 0);
    EXPECT_EQ(block[64333], 0);  // follows "find-remote-speakers" when unset
    EXPECT_EQ(block[63258], 0);
    EXPECT_EQ(LMPrefBlockGet16(block, 92), 64);
    EXPECT_EQ(LMPrefBlockGet64(context->tapdeckPreferences, 4), 11u);
    // Only the bad slot is cleared. Slot 0 keeps its 11.
    EXPECT_EQ(LMPrefBlockGet64(context->tapdeckPreferences, 4 + 1544), 0u);

    EXPECT_FALSE(LMPrefGetBool("missing", false));
    EXPECT_EQ(LMPrefGetInt("missing", 17), 17);
}

TEST_F(LMPreferences, WrittenValuesAreSeenByAnotherReader) {
    // The first element counts the units that follow, here 3.
    UStr255 text{3, u'a', u'b', u'c'};
    ASSERT_EQ(LMPrefSetUStr("store-site-id", text), 0);
    ASSERT_EQ(LMContextLoadPreferences(context.get()), 0);
    // Another process reads what this one synchronised.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool seen = stored("store-site-id").stringValue() == "abc" &&
                    stored("pref:130:Preferences").dataValue().size() == kLMUserPreferencesSize;
        // Leaves without running destructors or exit handlers, so the child cannot tear down the
        // root the parent still uses. The exit status is its only report, as a failed expectation
        // in the child would not reach the parent.
        _exit(seen ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code means something only after a normal exit, so a child killed by a signal fails
    // here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    pf::Value missing;
    // A store that was never initialised is a parameter error, while a working store without the
    // key answers "not found".
    LMPrefStore store{};
    EXPECT_EQ(LMPrefResourceCopy(&store, kLMPrefType, 1, "x", &missing, false), kLMParamErr);
    EXPECT_EQ(LMPrefResourceCopy(LMPrefUserStore(), kLMPrefType, 1, "x", &missing, false), kLMResourceNotFoundErr);
    EXPECT_EQ(LMPrefStoreInit(pf::Value(), nullptr, nullptr, &store), kLMParamErr);
}

TEST(LMPreferenceDomain, FallsBackWhenNoneIsNamed) {
    vtest::TestRoot root;
    ASSERT_EQ(LMPrefInitialize(nullptr), 0);
    EXPECT_EQ(LMPrefGetApplicationID(), "com.zelto.Lumora");
    EXPECT_EQ(LMPrefUserStore()->domain.stringValue(), "com.zelto.Lumora");
    // Only the fallback domain gives the equalizer a store of its own, with ".eq" added. A named
    // domain serves both, as the last check shows.
    EXPECT_EQ(LMPrefEqualizerStore()->domain.stringValue(), "com.zelto.Lumora.eq");
    ASSERT_EQ(LMPrefInitialize(kDomain), 0);
    EXPECT_EQ(LMPrefEqualizerStore()->domain.stringValue(), kDomain);
}

TEST(LMDeviceGUID, TakenFromTheStoreClientOnceKnown) {
    FixedDeviceID services;
    MusicStoreSetServices(&services);
    LMResetDeviceGUIDForTesting();
    LMDeviceGUID guid{};
    // The failure is not remembered: the next call succeeds without a reset once the service has
    // an answer.
    EXPECT_FALSE(LMGetDeviceGUID(&guid));
    EXPECT_TRUE(LMCopyDeviceGUIDString().isNull());
    services.answer = pf::Value("00112233445566778899aabbccddeeff01234567");
    ASSERT_TRUE(LMGetDeviceGUID(&guid));
    // Two hex digits make one byte, so forty digits give 20 bytes, from 0x00 for the first "00" to
    // 0x67 for the final "67".
    EXPECT_EQ(guid.length, 20u);
    EXPECT_EQ(guid.bytes[0], 0x00);
    EXPECT_EQ(guid.bytes[19], 0x67);
    services.answer = pf::Value();
    EXPECT_TRUE(LMGetDeviceGUID(&guid));  // kept for the process
    pf::Value url("http://h/p");
    ASSERT_EQ(LMURLAppendGUIDParameter(&url), 0);
    EXPECT_TRUE(pf::equalsCaseInsensitive(url.stringValue(), "http://h/p?guid=00112233445566778899aabbccddeeff01234567"));
    // The service is a local object, so the global pointer must let go of it before the test
    // returns.
    MusicStoreSetServices(nullptr);
}

TEST(LMDeviceGUID, OnlyFortyHexDigitsMakeAGUID) {
    FixedDeviceID services;
    MusicStoreSetServices(&services);
    const std::string forty = "00112233445566778899aabbccddeeff01234567";
    struct Case {
        std::string identifier;
        bool made;
    };
    const Case cases[] = {
        {forty, true},
        {forty + "8", false},  // 41 digits cannot be twenty bytes
        {forty + "89abcdef", false},
        {forty.substr(0, 39), false},
        {"0011223344556677889zaabbccddeeff01234567", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // Without this reset the GUID made by the first case would be kept and returned for the
        // malformed ones as well.
        LMResetDeviceGUIDForTesting();
        services.answer = pf::Value(c.identifier);
        LMDeviceGUID guid{};
        EXPECT_EQ(LMGetDeviceGUID(&guid), c.made) << c.identifier;
        EXPECT_EQ(LMCopyDeviceGUIDString().isNull(), !c.made) << c.identifier;
        if (!c.made) {
            EXPECT_EQ(guid.length, 0u) << c.identifier;
        }
    }
    MusicStoreSetServices(nullptr);
    LMResetDeviceGUIDForTesting();
}

// Without a store client the box's own identity stands for the device: its machine id, made once
// under the box root, never sent as it is.
TEST(LMDeviceGUID, TheBoxsMachineIdStandsInForTheStoreClient) {
    MusicStoreSetServices(nullptr);
    std::string first;
    {
        vtest::TestRoot root;
        LMResetDeviceGUIDForTesting();
        pf::Value guid = LMCopyDeviceGUIDString();
        ASSERT_TRUE(guid.isString());
        auto machineID = pf::readTextFile(root.pathFor("etc/machine-id"));
        ASSERT_TRUE(machineID);
        // 32 characters of id and one trailing byte, which is left out of the hash below.
        ASSERT_EQ(machineID->size(), 33u);
        // SHA-1 yields 20 bytes, or forty hex digits, exactly the length a GUID needs.
        EXPECT_TRUE(pf::equalsCaseInsensitive(guid.stringValue(), pf::hexString(pf::sha1(machineID->substr(0, 32)))));
        EXPECT_EQ(guid.stringValue().find(machineID->substr(0, 32)), std::string::npos);
        first = guid.stringValue();
        // Drops the remembered GUID, so the next call has to derive it again from the file under
        // the same root.
        LMResetDeviceGUIDForTesting();
        EXPECT_EQ(LMCopyDeviceGUIDString().stringValue(), first);  // the same id, not a new one
    }
    vtest::TestRoot other;
    LMResetDeviceGUIDForTesting();
    // A new root has no machine id yet, so another one is made and the GUID changes with it.
    EXPECT_NE(LMCopyDeviceGUIDString().stringValue(), first);
    LMResetDeviceGUIDForTesting();
}
