/*
 * Exercises the device layer below a temporary root directory: FileSystem keeps a plain map in a
 * file of line pairs and a protected map in the keychain, and DeviceLib builds it together with a
 * playback device chosen by the host. A test that uses TestRoot makes it first, because paths are
 * resolved below it. The file tests look at the bytes on disk as well as at what a load returns,
 * and cover failing writes, a killed writer and a damaged keychain. The environment variables and
 * the shared playback host belong to the whole process, so tests that set them clear them again.
 */
#include "vaz/vurozu-device/velorn/DeviceLib.h"
#include "vaz/vurozu-device/velorn/EventQueue.h"
#include "vaz/vurozu-device/velorn/FileSystem.h"
#include "vaz/vurozu-device/velorn/PlaybackDeviceDravik.h"
#include "vaz/vurozu-device/velorn/PlaybackDeviceTarnby.h"

#include "platform/foundation/FileSystem.h"
#include "platform/prefs/Keychain.h"
#include "tests/support/TestRoot.h"
#include "tests/vaz/support/ProtectedStore.h"
#include "tests/vaz/support/RecordingSink.h"
#include "tests/vaz/support/TestHost.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace duzuraz;
using namespace duzuraz::device;

namespace {

// A file that cannot be opened also reads as an empty text, so pair this with another check where
// the file's presence matters.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// Gives the permission bits without the file type, and 0 for a missing file, so a comparison with
// 0600 also proves that the file is there.
mode_t modeOf(const std::string& path) {
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

}  // namespace

TEST(FileSystem, StoresSortedLinePairsWithOwnerOnlyAccess) {
    vtest::TestRoot root;
    FileSystem system("ESN", "data/var/vaz/systemData");
    const std::string path = root.pathFor("data/var/vaz/systemData");
    EXPECT_EQ(system.systemDataPath(), path);

    system.store({{"b", "2"}, {"a", "1"}});
    EXPECT_EQ(readFile(path), "a\n1\nb\n2\n");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(system.load(), (ISystem::Map{{"a", "1"}, {"b", "2"}}));

    system.store({});
    EXPECT_EQ(readFile(path), "");
    EXPECT_TRUE(system.load().empty());

    system.storeEncrypted({{"k", "secret"}});
    EXPECT_EQ(system.loadEncrypted(), (ISystem::Map{{"k", "secret"}}));
    EXPECT_EQ(vaztest::readProtectedItem(system.protectedDataPath()), "k\nsecret\n");
    EXPECT_EQ(modeOf(pf::Keychain::sharedInstance()->path()), 0600u);
    // The listing must hold the plain file alone: the protected map puts no file of its own here,
    // and the stores leave no temporary one behind.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root.pathFor("data/var/vaz")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"systemData"}));
}

TEST(FileSystem, TheProtectedMapStaysInTheKeychainOfItsOwnLocation) {
    vtest::TestRoot root;
    const std::string secret = "Kce-7f3a9c01-never-in-clear";
    // The second value holds a line break and a backslash, which must come back unchanged from a
    // form that separates its parts by lines.
    const ISystem::Map entries{{"0/Kce", secret}, {"0/Kch", "line\nbreak\\"}};
    FileSystem system("ESN", "d1/systemData");
    FileSystem other("ESN", "d2/systemData");
    EXPECT_TRUE(system.loadEncrypted().empty());  // nothing stored yet
    system.storeEncrypted(entries);
    system.store({{"wc", "1"}});

    // Each regular file below the root is searched for the secret, and the count afterwards shows
    // that the search met files at all.
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
        if (!entry.is_regular_file()) continue;
        ++files;
        EXPECT_EQ(readFile(entry.path().string()).find(secret), std::string::npos) << entry.path();
    }
    EXPECT_GE(files, 3u);  // system data, keychain items and key

    EXPECT_TRUE(other.loadEncrypted().empty());
    // A new object for the same location finds the entries, so they come from the keychain and not
    // from the fields of system.
    EXPECT_EQ(FileSystem("ESN", "d1/systemData").loadEncrypted(), entries);
    other.storeEncrypted({{"o", "2"}});
    // A store replaces the whole map of its location: 0/Kce and 0/Kch are gone afterwards, while
    // the map of other stays as it was.
    system.storeEncrypted({{"k", "replaced"}});
    EXPECT_EQ(system.loadEncrypted(), (ISystem::Map{{"k", "replaced"}}));
    EXPECT_EQ(other.loadEncrypted(), (ISystem::Map{{"o", "2"}}));
}

TEST(FileSystem, AnOldPlainProtectedFileMovesIntoTheKeychainOnce) {
    vtest::TestRoot root;
    // Four lines make two pairs. In the file a backslash followed by n means a line break inside a
    // key or value, so the second key loads as b, line break, c.
    const std::string plain = "a\n1\nb\\nc\nx\\ny\n";
    const ISystem::Map entries{{"a", "1"}, {"b\nc", "x\ny"}};
    FileSystem system("ESN", "d/systemData");
    const std::string oldFile = root.pathFor("d/protectedData");
    // The temporary stream is closed at the end of this statement, so its bytes are in the file
    // before loadEncrypted looks for them.
    std::ofstream(oldFile, std::ios::binary) << plain;

    EXPECT_EQ(system.loadEncrypted(), entries);
    EXPECT_FALSE(std::filesystem::exists(oldFile));
    EXPECT_EQ(vaztest::readProtectedItem(system.protectedDataPath()), plain);
    EXPECT_EQ(FileSystem("ESN", "d/systemData").loadEncrypted(), entries);

    // Once the item exists, a plain file is older than it: a store or a load removes it unread.
    std::ofstream(oldFile, std::ios::binary) << "k\nstale\n";
    system.storeEncrypted({{"k", "v"}});
    EXPECT_FALSE(std::filesystem::exists(oldFile));
    std::ofstream(oldFile, std::ios::binary) << "k\nstale\n";
    EXPECT_EQ(system.loadEncrypted(), (ISystem::Map{{"k", "v"}}));
    EXPECT_FALSE(std::filesystem::exists(oldFile));
}

TEST(FileSystem, AKeychainThatFailsLosesNothingAndLogsNoSecret) {
    vtest::TestRoot root;
    vaztest::RecordingSink sink;
    FileSystem system("ESN", "d/systemData");
    const std::string keychainFile = pf::Keychain::sharedInstance()->path();
    std::filesystem::create_directories(std::filesystem::path(keychainFile).parent_path());
    // From here on the keychain can be neither read nor written. Its damaged content must also
    // stay as it is, which the last check of the test confirms.
    std::ofstream(keychainFile, std::ios::binary) << "damaged";
    const std::string oldFile = root.pathFor("d/protectedData");
    std::ofstream(oldFile, std::ios::binary) << "k\nold-secret\n";

    // The old file is still the only copy: it is read, and kept.
    EXPECT_EQ(system.loadEncrypted(), (ISystem::Map{{"k", "old-secret"}}));
    EXPECT_TRUE(std::filesystem::exists(oldFile));
    system.storeEncrypted({{"k", "new-secret"}});
    EXPECT_EQ(readFile(oldFile), "k\nold-secret\n");
    // With the old file gone neither source can supply the map, and the load answers with an empty
    // one.
    std::filesystem::remove(oldFile);
    EXPECT_TRUE(system.loadEncrypted().empty());

    const auto texts = sink.texts();
    // One text for each of the three calls above: load, store, load. Both test values contain the
    // word secret, so finding that word would mean a value had reached the log.
    EXPECT_EQ(texts.size(), 3u);
    for (const std::string& text : texts) {
        EXPECT_EQ(text.find("secret"), std::string::npos) << text;
        EXPECT_NE(text.find("Protected"), std::string::npos) << text;
    }
    EXPECT_EQ(readFile(keychainFile), "damaged");
}

TEST(FileSystem, LoadsPairsAndDropsAKeyWithoutValue) {
    vtest::TestRoot root;
    FileSystem system("ESN", "d/systemData");
    const std::string path = root.pathFor("d/systemData");
    struct Case { const char* content; ISystem::Map map; };
    // Lines are taken two at a time. In the first case k and x form a pair and y is left without a
    // value, so it is dropped; in the second the later value of k wins; in the third the last line
    // counts although no line break ends it.
    const Case cases[] = {
        {"k\nx\ny", {{"k", "x"}}},
        {"k\nx\nk\ny\n", {{"k", "y"}}},
        {"k\nx", {{"k", "x"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        EXPECT_EQ(system.load(), c.map) << c.content;
    }
    std::filesystem::remove(path);
    EXPECT_TRUE(system.load().empty());
}

TEST(FileSystem, ValuesWithLineBreaksCannotShiftThePairsAfterThem) {
    vtest::TestRoot root;
    FileSystem system("ESN", "d/systemData");
    // The length is given because the value contains a zero byte. Written without escaping, its
    // line breaks would cut the value to a and turn wc and the text after it into a pair of their
    // own. The backslash followed by n is plain data here and must not come back as a line break.
    const ISystem::Map entries{{"0/N/cTckt", std::string("a\nwc\n99\\n\r\0z", 12)}, {"wc", "3"}};
    system.store(entries);
    EXPECT_EQ(system.load(), entries);
}

TEST(FileSystem, AKilledWriterLeavesTheOldOrTheNewFile) {
    vtest::TestRoot root;
    FileSystem system("ESN", "d/systemData");
    ISystem::Map older, newer;
    // Many entries make each write long, so that the kill is likely to fall inside one. The two
    // maps share their keys and differ in every value, so a mixture would equal neither.
    for (int i = 0; i < 20000; ++i) {
        const std::string key = std::to_string(i).insert(0, 1, 'k');
        older[key] = std::string(40, 'o');
        newer[key] = std::string(40, 'n');
    }
    system.store(older);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes the two maps in turn until it is killed and so never returns into the
        // test framework.
        for (int i = 0;; ++i) (void)FileSystem::writeMapFile(system.systemDataPath(), i % 2 ? older : newer);
    }
    usleep(150000);
    kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child's end makes sure that nothing writes any more when the file is loaded.
    waitpid(child, &status, 0);
    const ISystem::Map loaded = system.load();
    EXPECT_TRUE(loaded == older || loaded == newer) << loaded.size() << " entries";

    // The next start clears what the killed writer left behind.
    FileSystem restarted("ESN", "d/systemData");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root.pathFor("d"))) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST(FileSystem, AFailedStoreLeavesTheOldFile) {
    vtest::TestRoot root;
    FileSystem system("ESN", "d/systemData");
    system.store({{"k", "old"}});
    // The store is made to fail at each stage in turn. The old pair can survive a failed write
    // only if the new content goes to another file first and takes the old one's place by the
    // rename.
    for (pf::FileOperation operation : {pf::FileOperation::Write, pf::FileOperation::Sync, pf::FileOperation::Rename}) {
        pf::setFileFaultForTesting(operation, 1);
        system.store({{"k", "new"}});
        pf::clearFileFaultsForTesting();
        EXPECT_EQ(system.load(), (ISystem::Map{{"k", "old"}}));
    }
}

TEST(FileSystem, RegisteredFlagLivesUnderTheDataDirectoryOfTheRoot) {
    vtest::TestRoot root;
    // The variable may be set in the environment the tests are started from, and the first half
    // needs the default directory.
    unsetenv("NF_DATA_DIR");
    FileSystem system("ESN", "x/systemData");
    const std::string flag = root.pathFor("data/var/vaz/activated");
    system.setRegistered(true);
    EXPECT_TRUE(std::filesystem::exists(flag));
    EXPECT_EQ(modeOf(flag), 0644u);
    system.setRegistered(false);
    EXPECT_FALSE(std::filesystem::exists(flag));

    // Even an absolute directory is taken below the test root, and the location passed to the
    // constructor has no influence on where the flag goes.
    setenv("NF_DATA_DIR", "/elsewhere", 1);
    FileSystem other("ESN", "x/systemData");
    other.setRegistered(true);
    EXPECT_TRUE(std::filesystem::exists(root.pathFor("elsewhere/var/vaz/activated")));
    unsetenv("NF_DATA_DIR");
}

TEST(FileSystem, FactsComeFromTheHostWithDefaults) {
    vtest::TestRoot root;
    FileSystem system("ESN-1", "x/systemData");
    EXPECT_EQ(system.getLanguage(), "en");
    EXPECT_EQ(system.getSoftwareVersion(), "");
    EXPECT_TRUE(system.getCapability().videoProfiles.empty());

    vaztest::ScopedTestHost scoped;
    scoped.host->language = "fr";
    scoped.host->version = "6.2";
    scoped.host->certification = 3;
    // Only the video and audio lists are expected in the capability; the other list must not show
    // up. No subtitle list is given, so the subtitle profiles checked below are the default.
    scoped.host->profiles = std::map<std::string, std::vector<int64_t>>{
        {"video", {10, 11}}, {"audio", {20}}, {"other", {99}}};
    EXPECT_EQ(system.getLanguage(), "fr");
    EXPECT_EQ(system.getSoftwareVersion(), "6.2");
    EXPECT_EQ(system.getCertificationVersion(), 3u);
    EXPECT_EQ(system.getEsn(), "ESN-1");
    EXPECT_EQ(system.getAuthenticationType(), 7u);
    std::string model = "unchanged";
    // A false result leaves the caller's text untouched, so the caller may put a default there
    // beforehand.
    EXPECT_FALSE(system.getDeviceModel(model));
    EXPECT_EQ(model, "unchanged");
    uint32_t rating = 0;
    EXPECT_EQ(system.getParentalControlRating(rating), DZErr_NotImplemented);

    setenv("NF_DEV_MAXIMUMSRCVIDEOFRAMEWIDTH", "1280", 1);
    // Text that is not a number counts as 0, while a variable that is not set, such as the one for
    // the maximum height, leaves the default 1080.
    setenv("NF_DEV_MINIMUMSRCVIDEOFRAMEHEIGHT", "abc", 1);
    const ISystem::Capability capability = system.getCapability();
    unsetenv("NF_DEV_MAXIMUMSRCVIDEOFRAMEWIDTH");
    unsetenv("NF_DEV_MINIMUMSRCVIDEOFRAMEHEIGHT");
    EXPECT_EQ(capability.videoProfiles, (std::vector<int32_t>{10, 11}));
    EXPECT_EQ(capability.audioProfiles, (std::vector<int32_t>{20}));
    EXPECT_EQ(capability.subtitleProfiles, (std::vector<int32_t>{49156}));
    EXPECT_EQ(capability.maximumSrcVideoFrameWidth, 1280);
    EXPECT_EQ(capability.minimumSrcVideoFrameHeight, 0);
    EXPECT_EQ(capability.maximumSrcVideoFrameHeight, 1080);
    EXPECT_EQ(capability.tcpReceiveBufferSize, 131072u);
}

TEST(PlaybackDevice, StubsHaveNoEventsAndTheHandheldReportsSpeed) {
    auto manager = std::make_shared<vaztest::TestPlaybackHost>();
    DuzurazPlaybackHost::setSharedInstance(manager);
    PlaybackDeviceDravik handheld;
    PlaybackDeviceTarnby box;
    EXPECT_EQ(handheld.setSpeed(-1), DZErr_Bad);
    EXPECT_EQ(handheld.setSpeed(0), DZErr_OK);
    EXPECT_EQ(handheld.setSpeed(2), DZErr_OK);
    EXPECT_EQ(box.setSpeed(-1), DZErr_OK);
    // Only the handheld passes speeds on: -1 is refused before it reaches the host, 0 arrives as
    // 0.0 and 2 arrives as 1.0. The box accepts even -1 and reports nothing.
    EXPECT_EQ(manager->speeds, (std::vector<float>{0.0f, 1.0f}));
    DuzurazPlaybackHost::setSharedInstance(nullptr);

    IPlaybackDevice::EventID event{};
    uint64_t a = 0, b = 0;
    EXPECT_EQ(box.getEvent(event, a, b), DZErr_NotFound);
    // Opening succeeds without a usable container type, and still no event is queued for the
    // caller.
    EXPECT_EQ(handheld.open({}, nullptr, ContainerType::Unknown, 0), DZErr_OK);
    EXPECT_EQ(handheld.getEvent(event, a, b), DZErr_NotFound);
}

TEST(DeviceLib, BuildsTheDeviceFromTheHost) {
    vtest::TestRoot root;
    vaztest::ScopedTestHost scoped;
    // The host has to be in place before init, which asks it for the data directory and for the
    // kind of device.
    DeviceLib::init();
    auto system = std::dynamic_pointer_cast<FileSystem>(DeviceLib::getSystem());
    ASSERT_TRUE(system);
    EXPECT_EQ(system->systemDataPath(), root.pathFor("Library/Duzuraz/var/vaz/systemData"));
    EXPECT_TRUE(std::dynamic_pointer_cast<PlaybackDeviceTarnby>(DeviceLib::getPlaybackDevice()));
    EXPECT_FALSE(std::dynamic_pointer_cast<PlaybackDeviceDravik>(DeviceLib::getPlaybackDevice()));
    EXPECT_FALSE(DeviceLib::getBufferManager());
    DeviceLib::cleanup();
    EXPECT_FALSE(DeviceLib::getSystem());

    // The device is chosen during init, so the changed flag takes effect only after the cleanup
    // and a second init.
    scoped.host->onBox = false;
    DeviceLib::init();
    EXPECT_TRUE(std::dynamic_pointer_cast<PlaybackDeviceDravik>(DeviceLib::getPlaybackDevice()));
    DeviceLib::cleanup();
}

TEST(EventQueue, HandsOutEventsInOrderAndNeverOverwrites) {
    // A queue made with 3 holds two events at a time, as one slot of the ring stays free. Events 1
    // and 2 go in and 3 is refused; once 1 is taken out, 4 fits, and 2 and 4 follow in order.
    EventQueue queue(3);
    EXPECT_TRUE(queue.post(IPlaybackDevice::EVENT_NONE, 1, 10));
    EXPECT_TRUE(queue.post(IPlaybackDevice::EVENT_NONE, 2, 20));
    EXPECT_FALSE(queue.post(IPlaybackDevice::EVENT_NONE, 3, 30));  // full
    IPlaybackDevice::EventID event{};
    uint64_t a = 0, b = 0;
    ASSERT_TRUE(queue.getEvent(event, a, b));
    EXPECT_EQ(a, 1u);
    EXPECT_TRUE(queue.post(IPlaybackDevice::EVENT_NONE, 4, 40));  // wraps round
    ASSERT_TRUE(queue.getEvent(event, a, b));
    EXPECT_EQ(b, 20u);
    ASSERT_TRUE(queue.getEvent(event, a, b));
    EXPECT_EQ(a, 4u);
    EXPECT_FALSE(queue.getEvent(event, a, b));
}
