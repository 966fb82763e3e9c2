#include "mediacore/runtime/LMPFUtilities.h"
#include "mediacore/runtime/LMFileName.h"
#include "mediacore/runtime/LMFileRef.h"
#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "tests/mediacore/support/UStr.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <mntent.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>
#include <set>
#include <string>

using mctest::UStr;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::u16string legal(std::u16string_view name, const char* extension, int32_t number = 0, int32_t maxLength = 0,
                     LMFileNameReplaceProc rule = nullptr) {
    LMFileNameLegalRequest request{};
    size_t count = std::min<size_t>(name.size(), 255);  // a UStr255 holds no more
    request.name[0] = UniChar(count);
    std::memcpy(request.name + 1, name.data(), count * sizeof(UniChar));
    request.extension = extension;
    request.number = number;
    request.maxLength = maxLength;
    request.countUnits = true;
    request.replace = rule;
    EXPECT_EQ(LMFileNameMakeLegal(&request), 0);
    return std::u16string(reinterpret_cast<const char16_t*>(request.result + 1), request.result[0]);
}

class LMFileLayer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(LMFileRefFromPath(root.path().c_str(), &folder), 0); }
    vtest::TestRoot root;
    LMFileRef folder{};
};

}  // namespace

TEST_F(LMFileLayer, ReferencesNameTheirPathWithoutATrailingSlash) {
    LMFileRef ref;
    ASSERT_EQ(LMFileRefFromPath((root.path() + "/").c_str(), &ref), 0);
    EXPECT_STREQ(ref.path, root.path().c_str());
    EXPECT_TRUE(LMFileRefIsDirectory(&ref));
    ASSERT_EQ(LMFileRefFromPath("/", &ref), 0);
    EXPECT_STREQ(ref.path, "/");
    EXPECT_EQ(LMFileRefGetParent(&ref, &ref), kLMDirNotFoundErr);

    LMVolumeInfo volume;
    UStr volumeName;
    ASSERT_EQ(LMFileRefGetVolumeInfo(&folder, &volume, volumeName), 0);
    EXPECT_TRUE(volume.attributes & 0x68);
    EXPECT_GT(volume.space.totalBytes, 0u);
    EXPECT_TRUE(LMFileRefIsAncestorOf(&volume.root, &folder) || LMFileRefEqual(&volume.root, &folder));
    EXPECT_EQ(LMFileRefGetParent(&volume.root, &ref), kLMDirNotFoundErr);

    EXPECT_EQ(LMFileRefFromPath((root.path() + "/missing").c_str(), &ref), kLMNotFoundErr);
    EXPECT_FALSE(LMFileRefIsValid(&ref));
    LMFileRef zero{};
    UStr255 name;
    EXPECT_EQ(LMFileRefGetName(&zero, name), kLMParamErr);
}

TEST_F(LMFileLayer, ChildNamesFromOutsideNeverLeaveTheirFolder) {
    for (std::u16string_view bad : {u"../x", u"..", u".", u"", u"a/b"}) {
        LMFileRef child{};
        EXPECT_EQ(LMFileRefMakeChild(&folder, UStr(bad), &child, nullptr), kLMBadNameErr);
        EXPECT_FALSE(LMFileRefIsValid(&child));
    }
    // Creation makes such a name legal instead, inside the folder.
    LMFileRef created;
    // Beside the temporary root other programs may keep their own "x"; only a new one counts.
    const bool outsideExisted = pf::fileExists(root.path() + "/../x");
    ASSERT_EQ(LMFileRefCreateFile(&folder, UStr(u"../x"), &created), 0);
    LMFileRef parent;
    ASSERT_EQ(LMFileRefGetParent(&created, &parent), 0);
    EXPECT_TRUE(LMFileRefEqual(&parent, &folder));
    EXPECT_EQ(pf::fileExists(root.path() + "/../x"), outsideExisted);
    UStr name;
    ASSERT_EQ(LMFileRefGetName(&created, name), 0);
    EXPECT_EQ(name.text(), u"_._x");

    EXPECT_EQ(LMFileRefCreateFile(&folder, UStr(u"_._x"), &created), kLMDuplicateErr);
    LMFileRef found;
    ASSERT_EQ(LMFileRefLookupChild(&folder, UStr(u"_._X"), kLMLookupFiles, &found), 0);
    EXPECT_TRUE(LMFileRefEqual(&found, &created));
    EXPECT_EQ(LMFileRefLookupChild(&folder, UStr(u"_._X"), kLMLookupDirectories, &found), kLMNotFoundErr);
    EXPECT_EQ(LMPathAppendComponent(root.path().c_str(), "..", &found), kLMBadNameErr);
}

TEST(LMFileName, LegalNamesReplaceReservedAndIllegalCharacters) {
    EXPECT_EQ(legal(u"con", "mp3"), u"con_.mp3");
    EXPECT_EQ(legal(u"LPT3", ".txt"), u"LPT3_.txt");
    EXPECT_EQ(legal(u"LPT0", ".txt"), u"LPT0.txt");
    EXPECT_EQ(legal(u"a:b?c", nullptr), u"a_b_c");
    EXPECT_EQ(legal(u" lead.", nullptr), u"_lead_");
    EXPECT_EQ(legal(u"Song \u2019s", "m4a", 2), u"Song _s 2.m4a");
    EXPECT_EQ(legal(u"caf\u00e9", nullptr), u"cafe\u0301");  // decomposed
    EXPECT_EQ(legal(u"a+b=c", nullptr, 0, 31, LMFileNameStrictReplace), u"a_b_c");
    EXPECT_EQ(legal(u"-x.y", nullptr, 0, 31, LMFileNameStrictReplace), u"_x.y");

    std::u16string longName(300, u'n');
    std::u16string cut = legal(longName, "mp3", 12);
    EXPECT_EQ(cut.size(), 253u);
    EXPECT_TRUE(cut.ends_with(u"n 12.mp3"));

    LMFileNameLegalRequest empty{};
    EXPECT_EQ(LMFileNameMakeLegal(&empty), kLMParamErr);
}

TEST_F(LMFileLayer, WholeFileWritesReplaceAtomicallyAndKeepOldContentOnFailure) {
    pf::Value first = pf::Value::data("first version, long", 19);
    LMFileRef written;
    ASSERT_EQ(LMFileRefWriteData(&folder, UStr(u"state.bin"), first, 0, &written), 0);
    EXPECT_EQ(readAll(root.path() + "/state.bin"), "first version, long");

    pf::Value shorter = pf::Value::data("second", 6);
    ASSERT_EQ(LMFileRefWriteData(&folder, UStr(u"state.bin"), shorter, kLMTransferWriteIntoExisting, &written), 0);
    EXPECT_EQ(readAll(root.path() + "/state.bin"), "second");

    pf::setFileFaultForTesting(pf::FileOperation::Rename, 1);
    EXPECT_NE(LMFileRefWriteData(&folder, UStr(u"state.bin"), first, 0, &written), 0);
    pf::clearFileFaultsForTesting();
    EXPECT_EQ(readAll(root.path() + "/state.bin"), "second");

    pf::Value back;
    ASSERT_EQ(LMFileRefCopyData(&written, &back, 0), 0);
    EXPECT_EQ(back, shorter);
    // The own-thread form belongs to cooperative workers.
    EXPECT_EQ(LMFileRefCopyData(&written, &back, kLMTransferOnOwnThread), kLMParamErr);
}

TEST_F(LMFileLayer, OpenFilesReadWriteAndTruncate) {
    writeAll(root.path() + "/f", "0123456789");
    LMFileRef ref;
    ASSERT_EQ(LMFileRefFromPath((root.path() + "/f").c_str(), &ref), 0);
    LMFile* file = nullptr;
    EXPECT_EQ(LMFileOpen(&ref, LMFourCC("rsrc"), kLMFileAccessRead, &file), kLMParamErr);
    ASSERT_EQ(LMFileOpen(&ref, kLMDataFork, kLMFileAccessRead | kLMFileAccessWrite, &file), 0);
    int64_t done = 0;
    ASSERT_EQ(LMFileWrite(file, "ab", 2, &done), 0);
    ASSERT_EQ(LMFileSetEOF(file, 4), 0);
    int64_t length = 0;
    ASSERT_EQ(LMFileGetEOF(file, &length), 0);
    EXPECT_EQ(length, 4);
    char buffer[8] = {};
    EXPECT_EQ(LMFileReadAt(file, 1, buffer, 8, &done), kLMEOFErr);
    EXPECT_EQ(done, 3);
    EXPECT_STREQ(buffer, "b23");
    ASSERT_EQ(LMFileClose(file), 0);
    EXPECT_EQ(readAll(root.path() + "/f"), "ab23");

    LMFile closed{};
    EXPECT_EQ(LMFileClose(&closed), kLMNotOpenErr);
}

TEST_F(LMFileLayer, FoldersTreesAndPropertyListFiles) {
    LMFileRef prefs;
    EXPECT_EQ(LMFindFolder(kLMUserDomain, LMFourCC("pref"), false, &prefs), kLMDirNotFoundErr);
    ASSERT_EQ(LMFindFolder(kLMUserDomain, LMFourCC("pref"), true, &prefs), 0);
    EXPECT_EQ(std::string(prefs.path), root.pathFor("var/mobile/Library/Preferences"));
    EXPECT_EQ(LMFindFolder(kLMUserDomain, LMFourCC("zzzz"), true, &prefs), kLMDirNotFoundErr);
    EXPECT_EQ(LMFindFolder(1, LMFourCC("pref"), true, &prefs), kLMDirNotFoundErr);

    LMFileRef a, b;
    ASSERT_EQ(LMFileRefCreateDirectory(&folder, UStr(u"a"), &a), 0);
    ASSERT_EQ(LMFileRefCreateDirectory(&a, UStr(u"b"), &b), 0);
    UStr hfs;
    ASSERT_EQ(LMFileRefGetHFSPath(&b, &folder, hfs), 0);
    EXPECT_EQ(hfs.text(), u":a:b");
    EXPECT_TRUE(LMFileRefIsAncestorOf(&folder, &b));
    EXPECT_FALSE(LMFileRefIsAncestorOf(&b, &folder));

    pf::Value plist = pf::Value::dictionary({{"k", "v"}});
    ASSERT_TRUE(pf::writePropertyListToFile(plist, std::string(b.path) + "/p.plist", pf::PropertyListFormat::XML));
    LMFileRef file;
    ASSERT_EQ(LMFileRefLookupChild(&b, UStr(u"P.PLIST"), kLMLookupFiles, &file), 0);
    EXPECT_EQ(LMPlistCreateDictionaryFromFile(nullptr, &file, 0, nullptr), plist);
    LMFourCharCode type = 0;
    ASSERT_EQ(LMFileRefGetTypeFromExtension(&file, &type), 0);

    ASSERT_EQ(LMFileRefDeleteTree(&a, false), 0);
    EXPECT_FALSE(pf::fileExists(std::string(a.path)));
    pf::Ref<pf::Error> error;
    EXPECT_TRUE(LMPlistCreateDictionaryFromFile(nullptr, &file, 0, &error).isNull());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kLMNotFoundErr);

    char extension[16];
    LMPathGetExtension("http://h/dir.x/song.MP3?x=a.b", extension, sizeof extension);
    EXPECT_STREQ(extension, "MP3");
}

TEST_F(LMFileLayer, QueuedRequestsRunInOrderOnTheFilesOwnThread) {
    writeAll(root.path() + "/q", "");
    LMFileRef ref;
    ASSERT_EQ(LMFileRefFromPath((root.path() + "/q").c_str(), &ref), 0);
    LMFile* file = nullptr;
    ASSERT_EQ(LMFileOpen(&ref, kLMDataFork, kLMFileAccessRead | kLMFileAccessWrite, &file), 0);
    struct Log {
        std::mutex mutex;
        std::vector<std::pair<OSStatus, int64_t>> completions;
        std::set<std::thread::id> threads;
    } log;
    auto note = [](const LMFileIOCompletion* completion, void* refCon) {
        auto* log = static_cast<Log*>(refCon);
        std::lock_guard<std::mutex> lock(log->mutex);
        log->completions.push_back({completion->status, completion->done});
        log->threads.insert(std::this_thread::get_id());
    };
    char first[] = "hello ", second[] = "world";
    char back[32] = {};
    ASSERT_EQ(LMFileQueueIO(file, kLMFileIOWrite, 0, 0, first, 6, note, &log), 0);
    ASSERT_EQ(LMFileQueueIO(file, kLMFileIOWrite, 0, 0, second, 5, note, &log), 0);
    ASSERT_EQ(LMFileQueueIO(file, kLMFileIOSeek, -5, kLMFromCurrent, nullptr, 0, note, &log), 0);
    ASSERT_EQ(LMFileQueueIO(file, kLMFileIORead, 0, 0, back, sizeof back, note, &log), 0);
    ASSERT_EQ(LMFileClose(file), 0);  // waits for the queue
    ASSERT_EQ(log.completions.size(), 4u);
    EXPECT_EQ(log.completions[0], (std::pair<OSStatus, int64_t>{0, 6}));
    EXPECT_EQ(log.completions[1], (std::pair<OSStatus, int64_t>{0, 5}));
    EXPECT_EQ(log.completions[2], (std::pair<OSStatus, int64_t>{0, 0}));
    EXPECT_EQ(log.completions[3], (std::pair<OSStatus, int64_t>{kLMEOFErr, 5}));
    EXPECT_STREQ(back, "world");
    EXPECT_EQ(log.threads.size(), 1u);
    EXPECT_EQ(log.threads.count(std::this_thread::get_id()), 0u);

    // A request that cannot be queued completes at once, on the caller's thread.
    log.completions.clear();
    log.threads.clear();
    LMFile closed{};
    EXPECT_EQ(LMFileQueueIO(&closed, kLMFileIORead, 0, 0, back, 4, note, &log), kLMParamErr);
    ASSERT_EQ(log.completions.size(), 1u);
    EXPECT_EQ(log.completions[0], (std::pair<OSStatus, int64_t>{kLMParamErr, 0}));
    EXPECT_EQ(log.threads.count(std::this_thread::get_id()), 1u);
}

TEST_F(LMFileLayer, WalksSkipInvisibleItemsAndBundlesAndStopWhenAsked) {
    for (const char* dir : {"/a", "/a/deep", "/App.app", "/App.app/Contents"}) {
        ASSERT_TRUE(pf::createDirectory(root.path() + dir, true));
    }
    writeAll(root.path() + "/a/deep/f", "x");
    writeAll(root.path() + "/.hidden", "x");
    writeAll(root.path() + "/App.app/Contents/PkgInfo", "APPLSIGN");
    struct Seen {
        std::set<std::string> names;
    } seen;
    auto visit = [](const LMFileRef*, const LMFileCatalogInfo*, const UniChar* name, int depth, void* context) {
        std::u16string units(reinterpret_cast<const char16_t*>(name + 1), name[0]);
        static_cast<Seen*>(context)->names.insert(std::to_string(depth) + ":" + std::string(units.begin(), units.end()));
        return OSStatus(0);
    };
    ASSERT_EQ(LMFileRefIterate(&folder, kLMWalkSkipBundles, 1, visit, &seen), 0);
    EXPECT_EQ(seen.names, (std::set<std::string>{"0:a", "1:deep"}));
    seen.names.clear();
    ASSERT_EQ(LMFileRefIterate(&folder, kLMWalkIncludeInvisible, 5, visit, &seen), 0);
    EXPECT_EQ(seen.names, (std::set<std::string>{"0:.hidden", "0:a", "1:deep", "2:f", "0:App.app"}));
    auto stop = [](const LMFileRef*, const LMFileCatalogInfo*, const UniChar*, int, void*) { return OSStatus(-128); };
    EXPECT_EQ(LMFileRefIterate(&folder, 0, 5, stop, nullptr), -128);

    LMFileRef app;
    ASSERT_EQ(LMFileRefFromPath((root.path() + "/App.app").c_str(), &app), 0);
    LMFourCharCode type = 0, creator = 0;
    ASSERT_TRUE(LMFileGetBundlePackageInfo(&app, &type, &creator));
    EXPECT_EQ(type, LMFourCC("APPL"));
    EXPECT_EQ(creator, LMFourCC("SIGN"));
    EXPECT_FALSE(LMFileGetBundlePackageInfo(&folder, &type, &creator));

    LMFileNameLegalRequest request{};
    request.name[0] = 1;
    request.name[1] = u'a';
    request.countUnits = true;
    writeAll(root.path() + "/a 1", "x");
    ASSERT_EQ(LMFileNameMakeUnique(&folder, &request), 0);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(request.result + 1), request.result[0]), u"a 2");
}

namespace {

// How many of the file's pages the kernel holds in its cache.
size_t residentPages(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return SIZE_MAX;
    struct stat info {};
    fstat(fd, &info);
    size_t length = size_t(info.st_size), page = size_t(sysconf(_SC_PAGESIZE));
    void* map = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return SIZE_MAX;
    std::vector<unsigned char> resident((length + page - 1) / page);
    size_t count = SIZE_MAX;
    if (mincore(map, length, resident.data()) == 0)
        count = size_t(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
    munmap(map, length);
    return count;
}

}  // namespace

// Files written without caching leave no pages behind in the kernel's cache, written whole or
// through an open file; a plain write keeps them.
TEST_F(LMFileLayer, NoCacheWritesLeaveNothingInTheCache) {
    struct statfs fs {};
    ASSERT_EQ(statfs(root.path().c_str(), &fs), 0);
    if (fs.f_type == TMPFS_MAGIC) GTEST_SKIP() << "a memory file system is all cache";
    const std::string payload(4 << 20, 'x');
    pf::Value data = pf::Value::data(payload.data(), payload.size());
    LMFileRef written;
    ASSERT_EQ(LMFileRefWriteData(&folder, UStr(u"kept.bin"), data, 0, &written), 0);
    ASSERT_EQ(LMFileRefWriteData(&folder, UStr(u"dropped.bin"), data, kLMTransferNoCache, &written), 0);
    EXPECT_GT(residentPages(root.path() + "/kept.bin"), 0u);
    EXPECT_EQ(residentPages(root.path() + "/dropped.bin"), 0u);

    writeAll(root.path() + "/stream.bin", "");
    LMFileRef ref;
    ASSERT_EQ(LMFileRefFromPath((root.path() + "/stream.bin").c_str(), &ref), 0);
    LMFile* file = nullptr;
    ASSERT_EQ(LMFileOpen(&ref, kLMDataFork, kLMFileAccessWrite | kLMFileAccessNoCache, &file), 0);
    int64_t done = 0;
    ASSERT_EQ(LMFileWrite(file, payload.data(), int64_t(payload.size()), &done), 0);
    ASSERT_EQ(LMFileClose(file), 0);
    EXPECT_EQ(residentPages(root.path() + "/stream.bin"), 0u);
}

// Threads that queue a fresh file's first requests at the same moment share its one worker.
TEST_F(LMFileLayer, RequestsQueuedAtOnceFromManyThreadsShareOneWorker) {
    for (int round = 0; round < 20; ++round) {
        writeAll(root.path() + "/race", "");
        LMFileRef ref;
        ASSERT_EQ(LMFileRefFromPath((root.path() + "/race").c_str(), &ref), 0);
        LMFile* file = nullptr;
        ASSERT_EQ(LMFileOpen(&ref, kLMDataFork, kLMFileAccessRead | kLMFileAccessWrite, &file), 0);
        struct Log {
            std::mutex mutex;
            std::set<std::thread::id> threads;
            int completions = 0;
        } log;
        auto note = [](const LMFileIOCompletion*, void* refCon) {
            auto* log = static_cast<Log*>(refCon);
            std::lock_guard<std::mutex> lock(log->mutex);
            log->threads.insert(std::this_thread::get_id());
            ++log->completions;
        };
        std::atomic<bool> go{false};
        std::vector<std::thread> queuers;
        char byte = 'a';
        for (int i = 0; i < 8; ++i)
            queuers.emplace_back([&] {
                while (!go.load()) std::this_thread::yield();
                (void)LMFileQueueIO(file, kLMFileIOWrite, 0, 0, &byte, 1, note, &log);
            });
        go = true;
        for (auto& t : queuers) t.join();
        ASSERT_EQ(LMFileClose(file), 0);
        EXPECT_EQ(log.completions, 8);
        EXPECT_EQ(log.threads.size(), 1u) << "round " << round;
    }
}

std::u16string ustrText(const UniChar* ustr) {
    return std::u16string(reinterpret_cast<const char16_t*>(ustr + 1), ustr[0]);
}

// A volume root is named by its file system's label when it has one; only volume roots can be
// unmounted; two items are on one volume when their roots are.
TEST_F(LMFileLayer, VolumesHaveTheirLabelsAndOnlyRootsUnmount) {
    (void)LMVolumeListInitialize();  // without a running runtime only its clean-up is refused
    LMFileRef volume;
    ASSERT_EQ(LMFileRefGetVolumeRoot(&folder, &volume), 0);
    std::string source;
    if (FILE* table = setmntent("/proc/self/mounts", "r")) {
        while (struct mntent* entry = getmntent(table))
            if (std::string(entry->mnt_dir) == volume.path) source = entry->mnt_fsname;
        endmntent(table);
    }
    UniChar name[256] = {};
    ASSERT_EQ(LMFileRefGetName(&volume, name), 0);
    std::u16string plain = ustrText(name);
    if (source.empty() || source[0] != '/') GTEST_SKIP() << "the volume of the test root has no device";

    std::string labels = root.path() + "/by-label";
    ASSERT_TRUE(pf::createDirectory(labels, true));
    ASSERT_EQ(symlink(source.c_str(), (labels + "/Box\\x20Media").c_str()), 0);
    LMSetVolumeLabelFolderForTesting(labels.c_str());
    ASSERT_EQ(LMFileRefGetName(&volume, name), 0);
    EXPECT_EQ(ustrText(name), u"Box Media");
    LMVolumeInfo info{};
    ASSERT_EQ(LMFileRefGetVolumeInfo(&folder, &info, name), 0);
    EXPECT_EQ(ustrText(name), u"Box Media");
    EXPECT_EQ(info.attributes & 0x68, 0x68);
    LMSetVolumeLabelFolderForTesting(nullptr);
    ASSERT_EQ(LMFileRefGetName(&volume, name), 0);
    EXPECT_EQ(ustrText(name), plain);

    LMFileRef inside, proc;
    ASSERT_EQ(LMFileRefFromPath(labels.c_str(), &inside), 0);
    ASSERT_EQ(LMFileRefFromPath("/proc/self", &proc), 0);
    EXPECT_TRUE(LMVolumeCompare(&folder, &inside));
    EXPECT_FALSE(LMVolumeCompare(&folder, &proc));
    EXPECT_EQ(LMVolumeUnmount(&inside), kLMParamErr);  // a folder, not a volume
    EXPECT_EQ(LMVolumeEject(&inside), kLMParamErr);
}
