/*
 * Drives the shared preference store against a temporary root and checks both what it returns and
 * what lands on disk. Setters change values in memory, a synchronize call merges them with the
 * domain's property list file, and the tests read that file directly to see the result. Because
 * the store is one shared instance, a test creates its root before touching the store and puts
 * back any setting it changes. Two tests fork, so that a second process works on the same files.
 */
#include "platform/prefs/PreferenceStore.h"

#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using pf::kPFPreferencesAnyHost;
using pf::kPFPreferencesAnyUser;
using pf::kPFPreferencesCurrentHost;
using pf::kPFPreferencesCurrentUser;
using pf::Value;

constexpr const char* kDomain = "com.zelto.dorvane";

pf::Ref<pf::PreferenceStore> store() { return pf::PreferenceStore::sharedInstance(); }

// Reads the file without going through the store, so a value that is merely cached cannot pass for
// one that was written. The path is relative to the test root.
Value fileContents(const vtest::TestRoot& root, const std::string& relative) {
    return pf::propertyListWithContentsOfFile(root.pathFor(relative));
}

// Runs `body` in a child process and waits for it; the child's exit status is the result.
int inChild(const std::function<void()>& body) {
    // The child starts with a copy of the parent's memory, so it also inherits the store's cache
    // and any change not yet synchronized.
    pid_t pid = fork();
    if (pid == 0) {
        body();
        // _exit runs no exit handlers or static destructors, and the child does not return into
        // the test, so the parent's temporary root is not torn down by the child.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which no exit status can equal, since those lie between
    // 0 and 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PreferenceStore, ValuesAreWrittenToTheMobileUsersDomainFile) {
    vtest::TestRoot root;
    store()->setAppValue("Volume", 7, kDomain);
    store()->setAppValue("Name", "Living room", kDomain);
    EXPECT_EQ(store()->copyAppValue("Volume", kDomain), Value(7)) << "visible before synchronize";
    const std::string file = "var/mobile/Library/Preferences/com.zelto.dorvane.plist";
    EXPECT_FALSE(pf::fileExists(root.pathFor(file))) << "nothing written before synchronize";

    ASSERT_TRUE(store()->appSynchronize(kDomain));
    pf::PropertyListFormat format{};
    Value onDisk = pf::propertyListWithContentsOfFile(root.pathFor(file), nullptr, &format);
    EXPECT_EQ(format, pf::PropertyListFormat::XML);
    EXPECT_EQ(onDisk, Value::dictionary({{"Volume", 7}, {"Name", "Living room"}}));
    // Octal 0600: the owner may read and write, group and others get nothing.
    EXPECT_EQ(pf::attributesOfItem(root.pathFor(file))->permissions, 0600u);

    // Setting a null value removes the key. The removal is seen at once in memory, but reaches the
    // file with the next synchronize.
    store()->setAppValue("Volume", Value(), kDomain);
    EXPECT_TRUE(store()->copyAppValue("Volume", kDomain).isNull());
    ASSERT_TRUE(store()->appSynchronize(kDomain));
    EXPECT_EQ(fileContents(root, file), Value::dictionary({{"Name", "Living room"}}));

    store()->setAppValue("Name", Value(), kDomain);
    ASSERT_TRUE(store()->appSynchronize(kDomain));
    EXPECT_FALSE(pf::fileExists(root.pathFor(file))) << "an emptied domain leaves no file";
    // A domain with no keys left answers null here, not an empty array.
    EXPECT_TRUE(store()->copyKeyList(kDomain, kPFPreferencesCurrentUser, kPFPreferencesAnyHost).isNull());
}

TEST(PreferenceStore, UsersAndHostsAreKeptApart) {
    vtest::TestRoot root;
    const char* domain = "com.zelto.VimmeraIR";
    // The same key goes into four user and host pairs with a different value each, so a mix-up
    // between any two would show in the text read back.
    store()->setValue("k", "mobile any-host", domain, kPFPreferencesCurrentUser, kPFPreferencesAnyHost);
    store()->setValue("k", "mobile this host", domain, kPFPreferencesCurrentUser, kPFPreferencesCurrentHost);
    store()->setValue("k", "root", domain, "root", kPFPreferencesAnyHost);
    store()->setValue("k", "everyone", domain, kPFPreferencesAnyUser, kPFPreferencesAnyHost);
    // synchronize handles a single user and host pair, so each of the four has to be written by
    // its own call.
    for (auto [user, host] : {std::pair{kPFPreferencesCurrentUser, kPFPreferencesAnyHost},
                              {kPFPreferencesCurrentUser, kPFPreferencesCurrentHost},
                              {"root", kPFPreferencesAnyHost},
                              {kPFPreferencesAnyUser, kPFPreferencesAnyHost}})
        ASSERT_TRUE(store()->synchronize(domain, user, host));

    EXPECT_EQ(fileContents(root, "var/mobile/Library/Preferences/com.zelto.VimmeraIR.plist")["k"],
              Value("mobile any-host"));
    EXPECT_EQ(fileContents(root, "var/root/Library/Preferences/com.zelto.VimmeraIR.plist")["k"],
              Value("root"));
    EXPECT_EQ(fileContents(root, "Library/Preferences/com.zelto.VimmeraIR.plist")["k"],
              Value("everyone"));
    // The per-host file is checked by count and not by name; its value is then read back through
    // the store.
    auto byHost = pf::contentsOfDirectory(root.pathFor("var/mobile/Library/Preferences/ByHost"));
    ASSERT_TRUE(byHost);
    ASSERT_EQ(byHost->size(), 2u) << "the domain file and its lock";
    EXPECT_EQ(store()->copyValue("k", domain, kPFPreferencesCurrentUser, kPFPreferencesCurrentHost),
              Value("mobile this host"));

    // The administrator's tool sees the root user's values as its own.
    store()->setCurrentUserName("root");
    // The app-level calls resolve the current user at the time of the call: the same lookup that
    // meant mobile's values now finds root's.
    EXPECT_EQ(store()->copyAppValue("k", domain), Value("root"));
    // The store outlives this test, so the user name must be put back or later tests would look
    // under root.
    store()->setCurrentUserName("mobile");
}

TEST(PreferenceStore, CopyMultipleSetMultipleAndKeyList) {
    vtest::TestRoot root;
    const char* domain = "com.zelto.VimmeraIR";
    // The first argument holds values to set, the second the keys to remove. This test does not
    // synchronize, so it covers the in-memory side alone.
    store()->setMultiple(Value::dictionary({{"a", 1}, {"b", 2}, {"c", 3}}), Value(), domain, "root",
                         kPFPreferencesAnyHost);
    // A key the domain lacks and an array element that is not a string are both left out of the
    // result without failing the call.
    EXPECT_EQ(store()->copyMultiple(Value::array({"a", "c", "missing", 4}), domain, "root",
                                    kPFPreferencesAnyHost),
              Value::dictionary({{"a", 1}, {"c", 3}}));
    Value keys = store()->copyKeyList(domain, "root", kPFPreferencesAnyHost);
    EXPECT_EQ(keys, Value::array({"a", "b", "c"}));
    store()->setMultiple(Value(), keys, domain, "root", kPFPreferencesAnyHost);
    // A null key list asks for the whole domain. With all three keys removed the answer is an
    // empty dictionary, unlike copyKeyList, which gives null for an emptied domain.
    EXPECT_EQ(store()->copyMultiple(Value(), domain, "root", kPFPreferencesAnyHost),
              Value::dictionary());
}

TEST(PreferenceStore, AnotherProcessesWritesAreReadAfterSynchronizeAndNotLost) {
    vtest::TestRoot root;
    store()->setAppValue("mine", "parent", kDomain);
    ASSERT_TRUE(store()->appSynchronize(kDomain));
    // Left unsynchronized on purpose: the parent's next synchronize must add this key without
    // undoing what the child wrote meanwhile.
    store()->setAppValue("pending", 1, kDomain);

    int status = inChild([] {
        store()->setAppValue("theirs", "child", kDomain);
        store()->setAppValue("mine", "changed by child", kDomain);
        if (!store()->appSynchronize(kDomain)) _exit(1);
    });
    ASSERT_EQ(status, 0);

    EXPECT_EQ(store()->copyAppValue("mine", kDomain), Value("parent")) << "cached until synchronize";
    ASSERT_TRUE(store()->appSynchronize(kDomain));
    EXPECT_EQ(store()->copyAppValue("theirs", kDomain), Value("child"));
    EXPECT_EQ(store()->copyAppValue("mine", kDomain), Value("changed by child"));
    // The parent's own value for "mine" was already written earlier and is no longer a pending
    // change, so the child's newer value wins; "pending" is still there beside it.
    EXPECT_EQ(fileContents(root, "var/mobile/Library/Preferences/com.zelto.dorvane.plist"),
              Value::dictionary({{"mine", "changed by child"}, {"theirs", "child"}, {"pending", 1}}));
}

TEST(PreferenceStore, AWriterKilledMidWriteLeavesTheOldOrTheNewFile) {
    vtest::TestRoot root;
    const std::string file = root.pathFor("var/mobile/Library/Preferences/com.zelto.dorvane.plist");
    // The kill comes 1, 4, 7, 10, 13 and 16 milliseconds after the file is seen, to hit the writer
    // at different points. From the second round on the file already exists, so the wait ends at
    // once and an older version may be what is read.
    for (int round = 0; round < 6; ++round) {
        pid_t pid = fork();
        if (pid == 0) {
            // Each version carries its number twice: in a key and in the size of a payload, so a
            // file made of two versions would show.
            for (int i = 1;; ++i) {
                store()->setAppValue("version", i, kDomain);
                // Version 1 has 3000 bytes, version 49 has 99000 and version 50 drops back to
                // 1000, so neighbouring versions differ in size.
                store()->setAppValue("payload", std::string(size_t(1000 + (i % 50) * 2000), 'x'), kDomain);
                if (!store()->appSynchronize(kDomain)) _exit(1);
            }
        }
        while (!pf::fileExists(file)) usleep(200);
        usleep(useconds_t(1000 + round * 3000));
        // SIGKILL cannot be caught, so the writer gets no chance to clean up after itself.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own";

        pf::Ref<pf::Error> error;
        Value onDisk = pf::propertyListWithContentsOfFile(file, &error);
        ASSERT_FALSE(error) << "round " << round << ": " << error->description();
        int64_t version = onDisk["version"].intValue();
        EXPECT_GT(version, 0);
        // Recomputes the size from the version found in the file; a mismatch means two versions
        // were mixed.
        EXPECT_EQ(onDisk["payload"].stringValue().size(), size_t(1000 + (version % 50) * 2000));
    }
    // One ordinary write follows the killed writers. It must succeed in spite of what they left
    // behind, and afterwards no temporary file may remain.
    store()->setAppValue("after", true, kDomain);
    ASSERT_TRUE(store()->appSynchronize(kDomain));
    auto names = pf::contentsOfDirectory(root.pathFor("var/mobile/Library/Preferences"));
    ASSERT_TRUE(names);
    for (const auto& name : *names)
        EXPECT_NE(name.rfind(".tmp-", 0), 0u) << "a killed writer's temporary file stayed: " << name;
}

TEST(PreferenceStore, ACorruptFileIsSetAsideNotOverwritten) {
    vtest::TestRoot root;
    const std::string folder = root.pathFor("var/mobile/Library/Preferences");
    ASSERT_TRUE(pf::createDirectory(folder, true));
    struct Case { const char* domain; std::string contents; };
    // The cases are XML cut off midway, valid XML whose root is an array instead of a dictionary,
    // and a binary header with no body. The length 11 counts the 8 header characters and 3 zero
    // bytes; without it the string would end at the first zero.
    const Case cases[] = {
        {"com.zelto.broken", "<?xml version=\"1.0\"?><plist><dict><key>a</key>"},
        {"com.zelto.array", "<plist><array><integer>1</integer></array></plist>"},
        {"com.zelto.binary", std::string("bplist00\0\0\0", 11)},
    };
    for (const auto& c : cases) {
        const std::string file = folder + "/" + c.domain + ".plist";
        ASSERT_TRUE(pf::writeFileAtomically(file, c.contents));
        // Reading is enough to set the file aside: it moves to the ".corrupt" name with its bytes
        // unchanged, and the domain then looks empty.
        EXPECT_TRUE(store()->copyAppValue("a", c.domain).isNull()) << c.domain;
        EXPECT_EQ(pf::readTextFile(file + ".corrupt").value_or(""), c.contents) << c.domain;
        EXPECT_FALSE(pf::fileExists(file));

        store()->setAppValue("a", "fresh", c.domain);
        ASSERT_TRUE(store()->appSynchronize(c.domain));
        EXPECT_EQ(pf::propertyListWithContentsOfFile(file), Value::dictionary({{"a", "fresh"}}));
        EXPECT_EQ(pf::readTextFile(file + ".corrupt").value_or(""), c.contents)
            << "the set-aside copy survives later writes";
    }
}

TEST(PreferenceStore, AFailedWriteKeepsTheOldFileAndTheChangePending) {
    vtest::TestRoot root;
    const std::string file = "var/mobile/Library/Preferences/com.zelto.dorvane.plist";
    store()->setAppValue("a", 1, kDomain);
    ASSERT_TRUE(store()->appSynchronize(kDomain));

    // Each step of the write is made to fail in turn. In every case the file must still hold 1
    // while memory holds 2.
    for (auto operation : {pf::FileOperation::Write, pf::FileOperation::Sync,
                           pf::FileOperation::Rename}) {
        store()->setAppValue("a", 2, kDomain);
        pf::setFileFaultForTesting(operation, 1);
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(store()->appSynchronize(kDomain, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(fileContents(root, file), Value::dictionary({{"a", 1}}));
        EXPECT_EQ(store()->copyAppValue("a", kDomain), Value(2));
        // Faults are cleared before the next synchronize, which has to succeed to restore the
        // starting value.
        pf::clearFileFaultsForTesting();
        store()->setAppValue("a", 1, kDomain);  // back to the start for the next operation
        ASSERT_TRUE(store()->appSynchronize(kDomain));
    }
    // The loop replaces its failed change with 1, so it does not show a retry. Here 3 stays
    // pending and the second synchronize must carry it to the file.
    store()->setAppValue("a", 3, kDomain);
    pf::setFileFaultForTesting(pf::FileOperation::Rename, 1);
    EXPECT_FALSE(store()->appSynchronize(kDomain));
    pf::clearFileFaultsForTesting();
    ASSERT_TRUE(store()->appSynchronize(kDomain)) << "the retry writes the pending change";
    EXPECT_EQ(fileContents(root, file), Value::dictionary({{"a", 3}}));
}

TEST(PreferenceStore, NamesThatCouldLeaveThePreferencesFolderAreRefused) {
    vtest::TestRoot root;
    const char* domains[] = {"", "..", "../../../escape", "a/b"};
    for (const char* domain : domains) {
        // The setter has no result to report a refusal with, so the value is simply dropped; the
        // error appears at synchronize.
        store()->setAppValue("k", 1, domain);
        EXPECT_TRUE(store()->copyAppValue("k", domain).isNull()) << domain;
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(store()->appSynchronize(domain, &error)) << domain;
        EXPECT_TRUE(error);
    }
    // User and host names also become part of the path, so they are checked like domains. A
    // refusal is an empty path.
    EXPECT_EQ(store()->domainPath(kDomain, "../etc", kPFPreferencesAnyHost), "");
    EXPECT_EQ(store()->domainPath(kDomain, kPFPreferencesCurrentUser, "../../x"), "");
    EXPECT_FALSE(pf::fileExists(root.pathFor("escape.plist")));
}

TEST(PreferenceStore, ValuesWithoutAPropertyListFormAreRefused) {
    vtest::TestRoot root;
    store()->setAppValue("ok", 1, kDomain);
    // The refused values are an array holding null, an object, a string with a control character
    // that XML 1.0 cannot carry, and a key with byte 0xFF, which does not occur in UTF-8.
    store()->setAppValue("bad", Value::array({Value()}), kDomain);
    store()->setAppValue("object", Value(pf::make<pf::Error>("d", 1)), kDomain);
    store()->setAppValue("control", "bell\x07", kDomain);
    store()->setAppValue("key\xff", 1, kDomain);
    EXPECT_TRUE(store()->copyAppValue("bad", kDomain).isNull());
    EXPECT_TRUE(store()->copyAppValue("control", kDomain).isNull());
    EXPECT_TRUE(store()->copyAppValue("key\xff", kDomain).isNull());
    EXPECT_TRUE(store()->appSynchronize(kDomain)) << "a refused value does not block the others";
    EXPECT_EQ(store()->copyAppValue("ok", kDomain), Value(1));
}

TEST(PreferenceStore, ManyThreadsSettingAndSynchronizingLoseNothing) {
    vtest::TestRoot root;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 20; ++i) {
                // Thread and index make each key unique, from "t0-0" to "t7-19", so 8 times 20
                // gives 160 keys and one lost update lowers the count.
                store()->setAppValue("t" + std::to_string(t) + "-" + std::to_string(i), i, kDomain);
                // Runs at i = 0, 5, 10 and 15, so synchronizing overlaps with other threads'
                // setters. Values set after a thread's last call are written by the synchronize
                // that follows the joins.
                if (i % 5 == 0) (void)store()->appSynchronize(kDomain);  // checked below
            }
        });
    }
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(store()->appSynchronize(kDomain));
    EXPECT_EQ(fileContents(root, "var/mobile/Library/Preferences/com.zelto.dorvane.plist").count(),
              160u);
}

}  // namespace
