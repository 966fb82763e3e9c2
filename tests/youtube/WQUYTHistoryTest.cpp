/*
 * Checks how the history manager records plays and keeps them on disk. play() posts a notification
 * with an asset, the manager puts it at the top of the current account's history, and the history
 * is saved as a property list in a shared cache folder, one file per account key. A manager has to
 * exist before play() is called; tests replace it to see what a new one reads back, or drop it to
 * let its last save happen. Bad files, a failing write and the removal of an account are covered
 * too.
 */
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "tests/ui/doubles/LogCapture.h"
#include "tests/youtube/YouTubeTestSupport.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "youtube/WQUYTHistoryManager.h"
#include "youtube/WQUYTMediaAsset.h"
#include "youtube/YTAccountManager.h"

#include <sys/stat.h>

namespace {

using IDs = std::vector<std::string>;

class WQUYTHistoryTest : public yttest::YouTubeTest {
protected:
    void SetUp() override {
        yttest::YouTubeTest::SetUp();
        (void)pf::removeItem(folder());
    }
    // The manager goes first, so that a save made on its way out happens before the folder is
    // removed. Clearing the faults keeps an armed one from reaching the next test. The outside
    // file lies next to the folder and needs a removal of its own.
    void TearDown() override {
        history = nullptr;
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), "YouTubeHistorySize");
        pf::clearFileFaultsForTesting();
        (void)pf::removeItem(folder());
        (void)pf::removeItem(outside());
        yttest::YouTubeTest::TearDown();
    }

    // The title is there so that a test can see that more than the id reaches the stored file.
    static void play(const std::string& id) {
        auto asset = pf::make<WQUYTMediaAsset>();
        asset->setObjectForKey(pf::Value(id), "id");
        asset->setObjectForKey(pf::Value("Title of " + id), "title");
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(WQUYTVideoWasPlayedNotification, asset.get());
    }
    static std::string outside() { return ourApplicationSupportPath() + "/outside.plist"; }
    static std::string folder() { return WQUYTHistoryManager::historyCacheDirectory(); }
    static std::optional<std::vector<std::string>> files() { return pf::contentsOfDirectory(folder()); }
    // Keeps only the nine permission bits. A path without attributes gives 0, which equals neither
    // of the modes expected below.
    static mode_t modeOf(const std::string& path) {
        auto attributes = pf::attributesOfItem(path);
        return attributes ? attributes->permissions & 0777 : 0;
    }

    // Built with the fixture and thus before SetUp() removes the folder; the plays of a test come
    // after both.
    pf::Ref<WQUYTHistoryManager> history = pf::make<WQUYTHistoryManager>();
};

TEST_F(WQUYTHistoryTest, PlaysAreKeptNewestFirstOnceEachUpToTheSize) {
    struct Case {
        pf::Value stored;
        int64_t size;
    };
    // An unset, zero or negative size falls back to 100, and 3 is taken as it stands. The case
    // with 3 must stay last, because the plays below rely on the size it leaves set.
    for (const Case& c : {Case{pf::Value(), 100}, Case{pf::Value(0), 100}, Case{pf::Value(-1), 100},
                          Case{pf::Value(3), 3}}) {
        sharedDorvanePreferences()->setObjectForKey(c.stored, "YouTubeHistorySize");
        EXPECT_EQ(WQUYTHistoryManager::historySize(), c.size) << c.stored.description();
    }
    // The second "a" moves up and is not listed twice: a, then b a, then a b, then c a b.
    for (const char* id : {"a", "b", "a", "c"}) play(id);
    EXPECT_EQ(history->historyForCurrentAccount(), (IDs{"c", "a", "b"}));
    // Would make four entries, d c a b, so the oldest, "b", is cut.
    play("d");
    EXPECT_EQ(history->historyForCurrentAccount(), (IDs{"d", "c", "a"}));
    // Nothing without a played asset.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(WQUYTVideoWasPlayedNotification, nullptr);
    EXPECT_EQ(history->historyForCurrentAccount().size(), 3u);

    // The unknown "zz" is passed over and does not keep "c" from being removed.
    history->removeAssetsFromHistoryForCurrentAccoutWithIDs({"c", "zz"});
    EXPECT_EQ(history->historyForCurrentAccount(), (IDs{"d", "a"}));
    // Read back by the next manager, as after a restart.
    history = pf::make<WQUYTHistoryManager>();
    EXPECT_EQ(history->historyForCurrentAccount(), (IDs{"d", "a"}));
    // Clearing must reach the disk too, which is why another new manager is asked afterwards.
    history->clearAssetHistoryForCurrentAccount();
    history = pf::make<WQUYTHistoryManager>();
    EXPECT_TRUE(history->historyForCurrentAccount().empty());
}

TEST_F(WQUYTHistoryTest, EachAccountHasAPrivateFileNamedByTheHashOfItsKey) {
    // Played with nobody signed in; such plays have a history and a file of their own.
    play("nobody-1");
    signIn("alice");
    play("alice-1");
    // A key that holds path parts: used directly as a file name, it would lead out of the folder.
    auto evil = signIn("../x");
    play("evil-1");
    // The names are written out in full, so a change in how a key becomes a file name fails here;
    // with such a change, stored histories would no longer be found.
    const std::string alice = "2bd806c97f0e00af1a1fc3328fa763a9269723c8db8fac4f93af71db186d6e90.plist";
    const std::string nobody = "b4578ab83b8b2875bbae931e937015efa91bf74e403b519cb530b99c37bdd569.plist";
    auto names = files();
    ASSERT_TRUE(names);
    // One file each for nobody, alice and "../x", and no leftover such as a temporary file.
    ASSERT_EQ(names->size(), 3u);
    EXPECT_TRUE(std::count(names->begin(), names->end(), alice));
    EXPECT_TRUE(std::count(names->begin(), names->end(), nobody));
    // "../x" stayed inside the folder.
    EXPECT_FALSE(pf::fileExists(ourApplicationSupportPath() + "/x.plist"));
    EXPECT_FALSE(pf::fileExists(folder() + "/../x.plist"));
    // Only the owner may enter the folder or read a file in it.
    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(folder() + "/" + alice), 0600u);

    pf::Value stored = pf::propertyListWithContentsOfFile(folder() + "/" + alice);
    EXPECT_EQ(stored, pf::Value::array({pf::Value::dictionary({{"id", "alice-1"}, {"title", "Title of alice-1"}})}));
    EXPECT_EQ(WQUYTHistoryManager::historyPathForAccountKey("alice"), folder() + "/" + alice);

    // The other accounts' histories stay their own.
    signIn("alice");
    EXPECT_EQ(history->historyForCurrentAccount(), IDs{"alice-1"});
    accounts()->removeAccount(evil.get());
    YTAccountManager::logOut();
    EXPECT_EQ(pf::make<WQUYTHistoryManager>()->historyForCurrentAccount(), IDs{"nobody-1"});
}

TEST_F(WQUYTHistoryTest, ARemovedAccountsHistoryNeverComesBack) {
    auto alice = signIn("alice");
    play("alice-1");
    const std::string path = WQUYTHistoryManager::historyPathForAccountKey("alice");
    ASSERT_TRUE(pf::fileExists(path));
    // Starts before the first removal, so that it also proves that removing an account with a
    // history logs nothing; the single line expected later is then bob's.
    LogCapture log({"YOUTUBE"});
    accounts()->removeAccount(alice.get());
    EXPECT_FALSE(pf::fileExists(path));
    // Saving the others' histories, and the manager's own last save, leave it gone.
    play("nobody-1");
    history = nullptr;
    EXPECT_FALSE(pf::fileExists(path));
    EXPECT_TRUE(log.linesOf("YOUTUBE").empty());

    // A removed account that had no history is only logged.
    auto bob = signIn("bob");
    history = pf::make<WQUYTHistoryManager>();
    accounts()->removeAccount(bob.get());
    auto lines = log.linesOf("YOUTUBE");
    ASSERT_EQ(lines.size(), 1u);
    // The line gives neither the account name nor the file name: the first is replaced by a fixed
    // text, and the path ends in a question mark after the folder.
    EXPECT_EQ(lines[0], "Could not remove history for account '(not logged)', no file at path " +
                            WQUYTHistoryManager::historyCacheDirectory() + "?");
}

TEST_F(WQUYTHistoryTest, BadFilesReadAsEmptyAndFailedWritesKeepTheHistory) {
    // A file where the folder should be gives way to the folder.
    ASSERT_TRUE(pf::createDirectory(ourApplicationSupportPath(), true));
    ASSERT_TRUE(pf::writeFileAtomically(folder(), std::string_view("not a folder")));
    play("first");
    bool isDirectory = false;
    EXPECT_TRUE(pf::fileExists(folder(), &isDirectory) && isDirectory);

    // An unreadable file, and a link leading out of the folder, read as empty histories.
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::array({pf::Value::dictionary({{"id", "planted"}})}), outside(),
                                            pf::PropertyListFormat::XML));
    // Needs the folder that play("first") has just put in place of the plain file. The text breaks
    // off inside its first tag, so it cannot be parsed.
    ASSERT_TRUE(pf::writeFileAtomically(WQUYTHistoryManager::historyPathForAccountKey("alice"), std::string_view("<plist")));
    // The link leads to a well-formed history, so an empty result for bob shows that the link was
    // not followed, not that its content was bad.
    ASSERT_EQ(symlink(outside().c_str(), WQUYTHistoryManager::historyPathForAccountKey("bob").c_str()), 0);
    for (const char* name : {"alice", "bob"}) {
        signIn(name);
        EXPECT_TRUE(history->historyForCurrentAccount().empty()) << name;
    }

    LogCapture log({"YOUTUBE"});
    // Armed before the play, so that the save which follows it fails.
    pf::setFileFaultForTesting(pf::FileOperation::Write, 1);
    play("second");
    // Bob is still signed in from the loop and his history read as empty, so one entry is the
    // whole list; the failed save does not take it back.
    EXPECT_EQ(history->historyForCurrentAccount(), IDs{"second"});
    auto lines = log.linesOf("YOUTUBE");
    ASSERT_FALSE(lines.empty());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the file name and the rest open.
    EXPECT_EQ(lines[0].rfind("Could not write history path '" + folder() + "/", 0), 0u) << lines[0];
}

}  // namespace
