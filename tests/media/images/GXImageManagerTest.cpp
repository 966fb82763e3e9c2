/*
 * Checks that GXImageManager keeps a folder of picture files and its records in step, using real
 * files below the cache path. Many tests lay files out first, because a manager scans its folder
 * when it is created, then compare its count and size with the disk. Pruning, queued writes and
 * the deletion of purged files finish later, so a test turns the main run loop or waits for
 * pending purges before it looks. Writes report their outcome through notifications, which
 * NotificationLog collects.
 */
#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "platform/base/Digest.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint64_t kMiB = 1 << 20;

// A file of `size` bytes that takes no room on disk.
void makeSparseFile(const std::string& path, uint64_t size) {
    // O_NOFOLLOW refuses a path that ends in a symbolic link, and O_TRUNC clears an earlier file.
    // The ASSERT macros end only this helper, so the calling test runs on after a failure.
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_NOFOLLOW, 0600);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
}

void writePNG(const std::string& path, int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height), 0xFF336699u);
    ASSERT_TRUE(pf::Image::imageWithPixels(width, height, pixels.data())->writePNGToFile(path));
}

// Lets the main queue hand a scheduled pass to the pruning thread and waits for it to finish.
void runUntil(const std::function<bool()>& done) {
    // Gives up after 2000 passes without reporting it, so a caller has to check the result itself.
    for (int pass = 0; pass < 2000 && !done(); ++pass) pf::RunLoop::main()->runOnce(0.005);
}

class GXImageManagerTest : public ::testing::Test {
protected:
    std::string folder(const std::string& name) { return cachePath() + "/" + name; }

    pf::Ref<GXImageManager> privateManager(const std::string& path, uint64_t sizeMB,
                                           int32_t pruneCount, bool purgeOnLoad = false) {
        // With no count limit, only the total size in MiB can set off pruning in these tests;
        // pruneCount is how many records one pass removes.
        return GXImageManager::create(path, purgeOnLoad, sizeMB, GXImageManager::kNoCountLimit, 1,
                                      pruneCount, false);
    }

    vtest::TestRoot root;
};

TEST_F(GXImageManagerTest, NamesAndKeysStayInsideTheFolder) {
    pf::Ref<GXImageManager> manager = privateManager(folder("Names"), 10, 5);
    // The query and the extension are dropped and each slash becomes %2F, so the address turns
    // into a single file name and not a path of folders.
    EXPECT_EQ(manager->imageNameFromURL(pf::URL::URLWithString("http://127.0.0.1:8080/art/a.jpg?size=2")),
              "http:%2F%2F127.0.0.1:8080%2Fart%2Fa");
    // Sizes are cut to whole numbers, 300.7 to 300, and the flag picks the cropped or scaled key.
    // A zero size adds nothing to the id.
    EXPECT_EQ(GXImageManager::writeIDForImageID("A", true, 300.7f, 200.2f), "A__GXCroppedKey__300x200");
    EXPECT_EQ(GXImageManager::writeIDForImageID("A", false, 64, 32), "A__GXScaledKey__64x32");
    EXPECT_EQ(GXImageManager::writeIDForImageID("A", true, 0, 0), "A");

    const std::string identity = "x-zelto-identity-image:?firstName=A&lastName=B&email=a%40b.c&dsid=42";
    const std::string digestOfDots = "#" + pf::hexString(pf::sha256(std::string("../../x")));
    struct Case {
        std::string id;
        std::string stem;
    } cases[] = {
        {"full123", "full123"},
        {"../../x", digestOfDots},
        {".hidden", "#" + pf::hexString(pf::sha256(std::string(".hidden")))},
        {"a/b", "#" + pf::hexString(pf::sha256(std::string("a/b")))},
        {std::string("tab\there"), "#" + pf::hexString(pf::sha256(std::string("tab\there")))},
        {std::string(201, 'x'), "#" + pf::hexString(pf::sha256(std::string(201, 'x')))},
        {identity, "#" + pf::hexString(pf::sha256(identity))},
        {digestOfDots, digestOfDots},  // a digest stem names itself
    };
    for (const auto& c : cases) {
        // A plain id is its own stem. A slash, a leading dot, a control character or a length of
        // 201 leads to "#" and a digest, so these ids can neither name a place outside the folder
        // nor make a hidden file.
        EXPECT_EQ(GXImageManager::fileStemForWriteID(c.id), c.stem) << c.id;
        std::string path = manager->cachedImagePathForWriteID(c.id, "jpg");
        EXPECT_EQ(path, folder("Names") + "/" + c.stem + ".jpg");
    }
    // An empty id names no picture: the lookups answer false, null and no value.
    EXPECT_FALSE(manager->isImageAvailable(""));
    EXPECT_EQ(manager->imageNamed(""), nullptr);
    EXPECT_FALSE(manager->cachedPathForImageID("").has_value());
}

TEST_F(GXImageManagerTest, StartUpScanCountsOnlyRecordFiles) {
    const std::string path = folder("Scan");
    ASSERT_TRUE(pf::createDirectory(path, true));
    writePNG(path + "/full123.png", 4, 2);
    // The id cannot be read back from a digest stem, but a lookup turns the id into the same stem,
    // so the scanned file is still found for "../../x" further down.
    const std::string digest = GXImageManager::fileStemForWriteID("../../x");
    makeSparseFile(path + "/" + digest + ".jpg", 1000);
    ASSERT_TRUE(pf::createDirectory(path + "/scratch", false));
    makeSparseFile(path + "/scratch/inner.jpg", 5000);
    ASSERT_EQ(::symlink((path + "/full123.png").c_str(), (path + "/link.jpg").c_str()), 0);
    makeSparseFile(path + "/.hidden.jpg", 7000);
    // Two files of one stem: the newer is kept.
    makeSparseFile(path + "/twice.jpg", 300);
    makeSparseFile(path + "/twice.png", 200);
    // The first entry is the access time and the second the modification time. Dating twice.jpg
    // 1000 seconds after the epoch makes twice.png the newer file, even though both were made
    // moments ago.
    struct timespec old[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (path + "/twice.jpg").c_str(), old, 0), 0);

    uint64_t pngSize = pf::attributesOfItem(path + "/full123.png")->size;
    pf::Ref<GXImageManager> manager = privateManager(path, 10, 5);
    // Counted are full123, the digest file and twice.png. The subfolder, the link and the dot file
    // add neither a record nor their bytes.
    EXPECT_EQ(manager->cacheCount(), 3u);
    EXPECT_EQ(manager->cacheSize(), static_cast<float>(pngSize + 1000 + 200));
    pf::Ref<KRXImage> image = manager->imageNamed("full123");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelBounds().size.width, 4);
    EXPECT_TRUE(manager->isImageWritten("../../x"));
    EXPECT_EQ(manager->cachedPathForImageID("twice"), path + "/twice.png");
    EXPECT_FALSE(pf::fileExists(path + "/twice.jpg"));
    EXPECT_FALSE(manager->isImageAvailable("scratch"));
    EXPECT_FALSE(manager->isImageAvailable("link"));
    EXPECT_TRUE(pf::fileExists(path + "/scratch/inner.jpg"));
    EXPECT_TRUE(pf::attributesOfItem(path + "/link.jpg")->isSymbolicLink);
}

TEST_F(GXImageManagerTest, MissingAndUndecodableFiles) {
    const std::string path = folder("Reads");
    ASSERT_TRUE(pf::createDirectory(path, true));
    makeSparseFile(path + "/gone.jpg", 100);
    ASSERT_TRUE(pf::writeFileAtomically(path + "/junk.jpg", std::string_view("not a picture")));
    pf::Ref<GXImageManager> manager = privateManager(path, 10, 5);
    ASSERT_EQ(manager->cacheCount(), 2u);

    ASSERT_TRUE(pf::removeItem(path + "/gone.jpg"));
    EXPECT_EQ(manager->imageNamed("gone"), nullptr);
    EXPECT_FALSE(manager->isImageAvailable("gone"));
    EXPECT_EQ(manager->imageNamed("junk"), nullptr);
    EXPECT_TRUE(manager->isImageAvailable("junk"));
    // The missing file loses its record on the read, the undecodable one keeps it: 113 bytes fall
    // to 13, the length of "not a picture".
    EXPECT_EQ(manager->cacheCount(), 1u);
    EXPECT_EQ(manager->cacheSize(), 13.0f);
}

TEST_F(GXImageManagerTest, PruningStartsBelowTheThresholdAndRemovesThePruneCount) {
    const std::string path = folder("Limits");
    ASSERT_TRUE(pf::createDirectory(path, true));
    for (int i = 0; i < 99; ++i) makeSparseFile(path + "/f" + std::to_string(100 + i) + ".jpg", kMiB);
    {
        pf::Ref<GXImageManager> manager = privateManager(path, 100, 10);
        // Gives a pass time to run, to show that 99 MiB (99 * 1048576 = 103809024 bytes) under a
        // limit of 100 starts none.
        pf::RunLoop::main()->runOnce(0.05);
        EXPECT_EQ(manager->cacheCount(), 99u);
        EXPECT_EQ(manager->cacheSize(), 103809024.0f);
    }
    // One byte above 99 MiB is enough to start a pass, before the limit of 100 is reached: 100
    // records less 10 leave 90.
    makeSparseFile(path + "/last.jpg", 1);
    pf::Ref<GXImageManager> manager = privateManager(path, 100, 10);
    runUntil([&] { return manager->cacheCount() == 90; });
    // The count is the manager's own, so reaching 90 says nothing yet about the folder. The wait
    // and one more turn of the loop come before the listing, and would also let an unwanted second
    // pass show.
    GXImageManager::waitForPendingPurges();
    pf::RunLoop::main()->runOnce(0.05);
    ASSERT_EQ(manager->cacheCount(), 90u);
    auto names = pf::contentsOfDirectory(path);
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->size(), 90u);
    EXPECT_FALSE(pf::fileExists(path + "/f109.jpg"));  // the ten oldest go first
    EXPECT_TRUE(pf::fileExists(path + "/f110.jpg"));
    uint64_t total = 0;
    for (const auto& name : *names) total += pf::attributesOfItem(path + "/" + name)->size;
    // Near 90 MiB a float steps by 8 bytes, so the exact total is cast the same way before
    // comparing.
    EXPECT_EQ(manager->cacheSize(), static_cast<float>(total));
}

TEST_F(GXImageManagerTest, PruningSparesRecentlyReadRecords) {
    const std::string path = folder("Recent");
    ASSERT_TRUE(pf::createDirectory(path, true));
    for (int i = 0; i < 20; ++i) makeSparseFile(path + "/r" + std::to_string(10 + i) + ".jpg", kMiB);
    pf::Ref<GXImageManager> manager;
    std::vector<std::string> untouched;
    {
        // The run loop below waits on the real clock, so the manual one only dates the records.
        ManualClockScope clock;
        // 20 MiB against a limit of 21 starts no pass on opening; the file added later brings the
        // total to 21 MiB and does.
        manager = privateManager(path, 21, 5);
        // Without this step the records read below would carry the same date as the unread ones.
        clock.advance(1);
        for (int i = 0; i < 20; ++i) {
            std::string id = "r" + std::to_string(10 + i);
            // Indexes 1, 5, 9, 13 and 17 stay unread (r11, r15, r19, r23, r27), five records and
            // as many as one pass removes. For the rest, isImageWritten counts as a read.
            if (i % 4 == 1) untouched.push_back(id);
            else EXPECT_TRUE(manager->isImageWritten(id));
        }
    }
    makeSparseFile(path + "/new.jpg", kMiB);
    // The folder was scanned when the manager was made, so a file placed there later has to be
    // reported by hand.
    manager->addRecordForWrittenFile("new", path + "/new.jpg", kMiB);
    runUntil([&] { return manager->cacheCount() == 16; });
    EXPECT_EQ(manager->cacheCount(), 16u);
    for (const auto& id : untouched) {
        EXPECT_FALSE(manager->isImageAvailable(id)) << id;
        EXPECT_FALSE(pf::fileExists(path + "/" + id + ".jpg")) << id;
    }
    EXPECT_TRUE(manager->isImageWritten("new"));
}

TEST_F(GXImageManagerTest, PurgeMovesTheFolderAsideAndEmptiesTheCache) {
    const std::string path = folder("Purged");
    ASSERT_TRUE(pf::createDirectory(path, true));
    makeSparseFile(path + "/a.jpg", 10);
    pf::Ref<GXImageManager> manager = privateManager(path, 10, 5);
    manager->purge();
    EXPECT_EQ(pf::contentsOfDirectory(path)->size(), 0u);
    EXPECT_EQ(manager->cacheCount(), 0u);
    EXPECT_EQ(manager->cacheSize(), 0.0f);
    EXPECT_FALSE(manager->isImageAvailable("a"));

    makeSparseFile(path + "/b.jpg", 10);
    manager->purgeAndRemoveDirectory();
    EXPECT_FALSE(pf::fileExists(path));
    GXImageManager::waitForPendingPurges();
    auto left = pf::contentsOfDirectory(GXImageManager::purgeFolderPath());
    ASSERT_TRUE(left.has_value());
    EXPECT_TRUE(left->empty());
    auto mode = pf::attributesOfItem(GXImageManager::purgeFolderPath())->permissions & 0777;
    EXPECT_EQ(mode, 0700u);

    // The deletions ran on a thread of their own, at the lowest priority (nice 19).
    std::vector<int> nices;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        // Linux keeps at most 15 characters of a thread name, so the full name is cut to
        // "SerialAsyncPurg" before comparing.
        if (name != std::string("SerialAsyncPurgeQueue").substr(0, 15)) continue;
        std::string stat;
        std::getline(std::ifstream(task.path() / "stat"), stat);
        // The fields after the name, which is in brackets: state is the 3rd field, nice the 19th.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        // The first value is field 3, so field 19 stands at index 19 - 3 = 16, which needs at
        // least 17 values.
        std::vector<std::string> values{std::istream_iterator<std::string>(fields), {}};
        ASSERT_GT(values.size(), 16u);
        nices.push_back(std::stoi(values[16]));
    }
    EXPECT_EQ(nices, std::vector<int>{19});
}

TEST_F(GXImageManagerTest, PurgeOnLoadFoldersStartEmptyAndGoAtTermination) {
    const std::string path = folder("Session");
    ASSERT_TRUE(pf::createDirectory(path, true));
    makeSparseFile(path + "/old.jpg", 10);
    const std::string kept = folder("Kept");
    ASSERT_TRUE(pf::createDirectory(kept, true));
    makeSparseFile(kept + "/photo.jpg", 10);

    pf::Ref<GXImageManager> session = privateManager(path, 10, 5, true);
    pf::Ref<GXImageManager> survivor = privateManager(kept, 10, 5, false);
    EXPECT_EQ(session->cacheCount(), 0u);
    EXPECT_FALSE(pf::fileExists(path + "/old.jpg"));
    EXPECT_EQ(pf::attributesOfItem(path)->permissions & 0777, 0700u);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
        pf::kApplicationWillTerminateNotification, nullptr);
    // Checked with no turn of the run loop between, so the folder has to be gone before the post
    // returns.
    EXPECT_FALSE(pf::fileExists(path));
    EXPECT_TRUE(pf::fileExists(kept + "/photo.jpg"));
    EXPECT_EQ(privateManager(kept, 10, 5)->cacheCount(), 1u);
}

}  // namespace

namespace {

// The notifications of one name the main thread delivers while it lives, of the given images
// only when they are named: an earlier test's write may still be announced on the main thread.
class NotificationLog {
public:
    // An empty set accepts every id. The set is filled before the observer is added, and the block
    // holds this, which is why the destructor has to remove the token.
    explicit NotificationLog(const char* name, std::set<std::string> ids = {}) : _ids(std::move(ids)) {
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            name, nullptr, nullptr, [this](pf::Notification* notification) {
                if (_ids.empty() || _ids.count(notification->userInfo().objectForKey(GXImageIDKey).stringValue()))
                    userInfos.push_back(notification->userInfo());
            });
    }
    ~NotificationLog() { pf::NotificationCenter::defaultCenter()->removeObserver(_token.get()); }
    std::vector<pf::Value> userInfos;

private:
    std::set<std::string> _ids;
    pf::Ref<pf::Object> _token;
};

pf::Ref<KRXImage> solidImage(int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height), 0xFF20A040u);
    return KRXImage::imageWithCGImageRefPreserveAlpha(
        pf::Image::imageWithPixels(width, height, pixels.data()), false);
}

TEST_F(GXImageManagerTest, SynchronousWritesNameFilesByTheirIds) {
    const std::string path = folder("Writes");
    const std::set<std::string> ids = {"full123", "../../x", "x-zelto-identity-image:?email=a%40b.c", "0_5", "0", "0x0"};
    NotificationLog complete(GXImageWriteCompleteNotification, ids);
    NotificationLog unavailable(GXImageNotAvailable, ids);
    {
        pf::Ref<GXImageManager> manager = privateManager(path, 10, 5);
        for (const char* id : {"full123", "../../x", "x-zelto-identity-image:?email=a%40b.c", "0_5", "0", "0x0"})
            manager->writeImage(solidImage(8, 4), id, false);
    }
    pf::RunLoop::main()->runOnce(0.05);
    auto names = pf::contentsOfDirectory(path);
    ASSERT_TRUE(names.has_value());
    std::vector<std::string> expected = {
        GXImageManager::fileStemForWriteID("../../x") + ".jpg",
        GXImageManager::fileStemForWriteID("x-zelto-identity-image:?email=a%40b.c") + ".jpg", "0_5.jpg",
        "full123.jpg"};
    // Digest stems have no order known beforehand, so the expected names are sorted to match the
    // listing, where '#' comes before digits and letters.
    std::sort(expected.begin(), expected.end());
    // Six writes give four files: "0" and "0x0" are refused, while "0_5" is accepted.
    EXPECT_EQ(*names, expected);
    for (const auto& name : *names)
        EXPECT_EQ(pf::attributesOfItem(path + "/" + name)->permissions & 0777, 0600u) << name;

    // A new manager has only the files to go by, so a hit proves that the picture reached the disk
    // under a stem the id leads to.
    pf::Ref<GXImageManager> fresh = privateManager(path, 10, 5);
    pf::Ref<KRXImage> image = fresh->imageNamed("full123");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelBounds().size.width, 8);
    EXPECT_TRUE(fresh->isImageWritten("../../x"));

    ASSERT_EQ(complete.userInfos.size(), 4u);
    EXPECT_EQ(complete.userInfos[0].objectForKey(GXImageIDKey).stringValue(), "full123");
    EXPECT_FALSE(complete.userInfos[0].objectForKey(GXImageCroppedKey).boolValue());
    EXPECT_EQ(complete.userInfos[0].objectForKey(GXImageSizeKey).objectForKey("width").doubleValue(), 0);
    ASSERT_EQ(unavailable.userInfos.size(), 2u);
    EXPECT_EQ(unavailable.userInfos[1].objectForKey(GXImageIDKey).stringValue(), "0x0");
}

TEST_F(GXImageManagerTest, AFailedWriteLeavesNoFileAndSaysSo) {
    const std::string path = folder("Faults");
    pf::Ref<GXImageManager> manager = privateManager(path, 10, 5);
    NotificationLog unavailable(GXImageNotAvailable, {"faulty"});
    // The write fails at its rename, when data may already lie under another name; the empty
    // folder below shows that nothing is left of it.
    pf::setFileFaultForTesting(pf::FileOperation::Rename, 1);
    manager->writeImage(solidImage(4, 4), "faulty", false);
    pf::clearFileFaultsForTesting();
    pf::RunLoop::main()->runOnce(0.05);
    EXPECT_TRUE(pf::contentsOfDirectory(path)->empty());
    EXPECT_FALSE(manager->isImageAvailable("faulty"));
    EXPECT_EQ(manager->cacheCount(), 0u);
    ASSERT_EQ(unavailable.userInfos.size(), 1u);
}

TEST_F(GXImageManagerTest, QueuedWritesServeReadersUntilTheirFilesAreIn) {
    const std::string path = folder("Queued");
    pf::Ref<GXImageManager> manager = privateManager(path, 10, 5);
    NotificationLog complete(GXImageWriteCompleteNotification, {"queued"});
    pf::Ref<KRXImage> image = solidImage(6, 6);
    manager->writeImage(image, "queued");
    // Asked before the main loop has turned, so the answer may rest on the image still in the
    // write queue.
    EXPECT_TRUE(manager->isImageAvailable("queued"));
    pf::Ref<KRXImage> early = manager->imageNamed("queued");
    runUntil([&] { return complete.userInfos.size() == 1; });
    ASSERT_EQ(complete.userInfos.size(), 1u);
    EXPECT_NE(early, nullptr);  // from memory or from the file, whichever the writer allows
    EXPECT_EQ(manager->imageFromWriteQueue("queued"), nullptr);
    EXPECT_TRUE(manager->isImageWritten("queued"));
    EXPECT_TRUE(pf::fileExists(path + "/queued.jpg"));

    // A purge while writes wait discards them: no file, no record.
    for (const char* id : {"p1", "p2", "p3"}) manager->writeImage(image, id);
    // A write that finished before the purge goes with the moved folder, and one that had not is
    // dropped, so the result is the same however far the writer got.
    manager->purge();
    manager->writeImage(image, "after");
    runUntil([&] { return manager->isImageWritten("after"); });
    EXPECT_EQ(pf::contentsOfDirectory(path)->size(), 1u);
    EXPECT_EQ(manager->cacheCount(), 1u);
    EXPECT_FALSE(manager->isImageAvailable("p1"));
    GXImageManager::waitForPendingPurges();
}

}  // namespace
