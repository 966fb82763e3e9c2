/*
 * Runs a NowPlayingInfoCenter against a private D-Bus session bus and looks at it from outside,
 * through playerctl and gdbus started as separate processes. Song information goes in through
 * setNowPlayingInfo and is read back as MPRIS properties; method calls come the other way and end
 * in the command handler, which records them under a lock. The fixture has the centre published on
 * the bus before a test begins. The tests without the fixture cover a bus that is absent, a centre
 * that is destroyed while it sets up, and a caller that is another user.
 */
#include "platform/base/Date.h"
#include "platform/base/Digest.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/services/KRXLog.h"
#include "tests/support/JumpingClock.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/PrivateSessionDaemons.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>

namespace {

// The tools end their output with a line break, which would make the exact comparisons in the
// tests fail. Empty text is returned as it is.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Gives each test its own bus and a published centre whose handler notes each command and answers
// with _answer.
class NowPlayingInfoCenterBus : public ::testing::Test {
protected:
    void SetUp() override {
        VTEST_START_SESSION_BUS(_bus, _root.pathFor("dbus"));
        _center = pf::make<pf::NowPlayingInfoCenter>(_bus.address());
        _center->setCommandHandler([this](int command) {
            // The handler may be called on another thread than the one the test reads from, so
            // both sides take this lock.
            std::lock_guard lock(_commandsLock);
            _commands.push_back(command);
            return pf::Value::array({_answer});
        });
        // The handler is set before the centre may appear on the bus, so that no command can
        // arrive while there is nothing to take it.
        _center->setCanBeNowPlayingApplication(true);
        // Without this wait the first playerctl of a test could run before the player's name is on
        // the bus.
        ASSERT_TRUE(_center->waitUntilPublishedForTesting(5));
    }
    void TearDown() override {
        // The centre is released while the bus still runs. It also has to go before the fixture's
        // own members do: _commands and _commandsLock are declared after _center and so are
        // destroyed before it, and the handler uses both.
        _center = nullptr;
        _bus.stop();
    }

    // Runs playerctl for this player alone; "vimmera" is the last part of the bus name
    // org.mpris.MediaPlayer2.vimmera. The result is the trimmed output, and the exit status is
    // given when `status` is not null.
    std::string playerctl(std::vector<std::string> arguments, int* status = nullptr) {
        arguments.insert(arguments.begin(), {"playerctl", "-p", "vimmera"});
        return trimmed(_bus.run(arguments, status));
    }
    std::string gdbusCall(const std::string& method, int* status = nullptr) {
        return trimmed(_bus.run({"gdbus", "call", "--session", "--dest", "org.mpris.MediaPlayer2.vimmera",
                                 "--object-path", "/org/mpris/MediaPlayer2", "--method", method},
                                status));
    }
    // Returns a copy made under the lock, so a test can compare it while further commands arrive.
    std::vector<int> commands() {
        std::lock_guard lock(_commandsLock);
        return _commands;
    }
    // Replaces the whole information with a song of 200 seconds that was at 10 seconds at this
    // moment. The rate decides whether it counts as playing: 1 plays, 0 pauses.
    void publishSong(double rate) {
        _center->setNowPlayingInfo(pf::Value::dictionary({{pf::kNowPlayingInfoTitle, "T"},
                                                          {pf::kNowPlayingInfoArtist, "A"},
                                                          {pf::kNowPlayingInfoAlbum, "B"},
                                                          {pf::kNowPlayingInfoDuration, 200.0},
                                                          {pf::kNowPlayingInfoElapsedTime, 10.0},
                                                          {pf::kNowPlayingInfoTimestamp, pf::Date::now()},
                                                          {pf::kNowPlayingInfoPlaybackRate, rate},
                                                          {pf::kNowPlayingInfoTrackNumber, 3}}),
                                   pf::kNowPlayingInfoMergePolicyReplace);
    }

    vtest::TestRoot _root;
    vtest::PrivateSessionBus _bus;
    pf::Ref<pf::NowPlayingInfoCenter> _center;
    std::mutex _commandsLock;
    std::vector<int> _commands;
    // What the handler answers. With 0 the caller's method call succeeds; the command test sets 1
    // to see the call fail.
    int _answer = 0;
};

TEST_F(NowPlayingInfoCenterBus, PublishesTheSongAndItsPlaybackStatus) {
    EXPECT_EQ(playerctl({"status"}), "Stopped");
    publishSong(1.0);
    EXPECT_EQ(playerctl({"metadata", "xesam:title"}), "T");
    EXPECT_EQ(playerctl({"metadata", "xesam:artist"}), "A");
    EXPECT_EQ(playerctl({"metadata", "xesam:album"}), "B");
    // MPRIS gives lengths in microseconds: 200 seconds × 1,000,000.
    EXPECT_EQ(playerctl({"metadata", "mpris:length"}), "200000000");
    EXPECT_EQ(playerctl({"metadata", "xesam:trackNumber"}), "3");
    EXPECT_EQ(playerctl({"status"}), "Playing");
    // The song is playing and starting playerctl takes real time, so the position is tested
    // against a range and not for exactly 10.
    double position = std::stod(playerctl({"position"}));
    EXPECT_GE(position, 10.0);
    EXPECT_LT(position, 200.0);

    // A time update merges: the song stays, the rate goes to 0.
    _center->setNowPlayingInfo(pf::Value::dictionary({{pf::kNowPlayingInfoPlaybackRate, 0.0}}),
                               pf::kNowPlayingInfoMergePolicyMerge);
    EXPECT_EQ(playerctl({"status"}), "Paused");
    EXPECT_EQ(playerctl({"metadata", "xesam:title"}), "T");

    // A full update replaces everything.
    _center->setNowPlayingInfo(pf::Value::dictionary({{pf::kNowPlayingInfoTitle, "U"}}),
                               pf::kNowPlayingInfoMergePolicyReplace);
    EXPECT_EQ(playerctl({"metadata", "xesam:title"}), "U");
    // The artist of the first song was not in the replacing dictionary and must be gone; a merge
    // would have kept it.
    EXPECT_FALSE(_center->nowPlayingInfo().containsKey(pf::kNowPlayingInfoArtist));
    // An empty dictionary means that nothing plays, which is shown as Stopped and not as Paused.
    _center->setNowPlayingInfo(pf::Value::dictionary(), pf::kNowPlayingInfoMergePolicyReplace);
    EXPECT_EQ(playerctl({"status"}), "Stopped");
}

TEST_F(NowPlayingInfoCenterBus, APlayingPositionMovesWithTheMonotonicClockNotTheDate) {
    // Locals are destroyed in reverse order, so `back` is still there when `clock` goes.
    SystemClockBack back;
    std::shared_ptr<JumpingClock> clock = JumpingClock::continuingCurrent();
    // The stamp goes through the info as a date, to the microsecond.
    auto position = [this] { return std::stod(playerctl({"position"})); };
    publishSong(1.0);
    // The date goes an hour forward and then two hours back, so it ends an hour behind. The
    // position must stay at 10 both times; worked out from the date it would be 10 + 3600 after
    // the first jump.
    for (double jump : {3600.0, -7200.0}) {  // the box's date set from the network, either way
        clock->jumpWallDate(jump);
        EXPECT_NEAR(position(), 10, 1e-3) << jump;
    }
    // Five seconds of real progress, unlike the jumps, do move it: 10 + 5 = 15.
    clock->advance(5);
    EXPECT_NEAR(position(), 15, 1e-3);
    // A stamp taken before the date stepped back counts as taken when it came.
    _center->setNowPlayingInfo(pf::Value::dictionary({{pf::kNowPlayingInfoElapsedTime, 20.0},
                                                      {pf::kNowPlayingInfoTimestamp, pf::Date::now().dateByAddingTimeInterval(600)}}),
                               pf::kNowPlayingInfoMergePolicyMerge);
    // The stamp lies 600 seconds ahead of the date. Taken literally it would put the position at
    // 20 - 600; counted as taken on arrival it gives 20, and 22 two seconds later. The merge left
    // the rate at 1, which is why it goes on moving.
    EXPECT_NEAR(position(), 20, 1e-3);
    clock->advance(2);
    EXPECT_NEAR(position(), 22, 1e-3);
}

TEST_F(NowPlayingInfoCenterBus, ShowsShuffleAndLoopModes) {
    struct Case {
        int shuffle, repeat;
        // Several modes share one shown value: shuffle 0 and 1 are both Off, and repeat 0 and 1
        // are both None. MPRIS has just the three loop words used here.
        const char* shown, *loop;
    } cases[] = {{3, 1, "On", "None"}, {1, 2, "Off", "Track"}, {1, 3, "Off", "Playlist"}, {0, 0, "Off", "None"}};
    for (const Case& c : cases) {
        _center->setNowPlayingInfo(pf::Value::dictionary({{pf::kNowPlayingInfoTitle, "T"},
                                                          {pf::kNowPlayingInfoShuffleMode, c.shuffle},
                                                          {pf::kNowPlayingInfoRepeatMode, c.repeat}}),
                                   pf::kNowPlayingInfoMergePolicyReplace);
        EXPECT_EQ(playerctl({"shuffle"}), c.shown) << c.shuffle;
        EXPECT_EQ(playerctl({"loop"}), c.loop) << c.repeat;
    }
}

TEST_F(NowPlayingInfoCenterBus, TurnsMethodCallsIntoCommands) {
    struct Case {
        const char* method;
        int command;
    } cases[] = {
        {"org.mpris.MediaPlayer2.Player.Play", 0},       {"org.mpris.MediaPlayer2.Player.Pause", 1},
        {"org.mpris.MediaPlayer2.Player.PlayPause", 2},  {"org.mpris.MediaPlayer2.Player.Stop", 3},
        {"org.mpris.MediaPlayer2.Player.Next", 4},       {"org.mpris.MediaPlayer2.Player.Previous", 5},
        {"com.zelto.vimmera.NowPlaying.BeginFastForward", 8}, {"com.zelto.vimmera.NowPlaying.EndFastForward", 9},
        {"com.zelto.vimmera.NowPlaying.BeginRewind", 10}, {"com.zelto.vimmera.NowPlaying.EndRewind", 11},
    };
    std::vector<int> expected;
    for (const Case& c : cases) {
        // Starts at -1 so that a status that was never filled in does not pass for success.
        int status = -1;
        gdbusCall(c.method, &status);
        EXPECT_EQ(status, 0) << c.method;
        expected.push_back(c.command);
    }
    int status = -1;
    playerctl({"play-pause"}, &status);
    EXPECT_EQ(status, 0);
    // playerctl sends the same PlayPause method as the table's third row, so it adds another 2.
    expected.push_back(2);
    // The whole list is compared, so a command that is lost, doubled or out of order shows up.
    EXPECT_EQ(commands(), expected);

    // Seeking is not offered, and a command the handler did not perform is an error to the caller.
    gdbusCall("org.mpris.MediaPlayer2.Player.Seek 5", &status);
    EXPECT_NE(status, 0);
    _answer = 1;
    gdbusCall("org.mpris.MediaPlayer2.Player.Next", &status);
    EXPECT_NE(status, 0);
    // The list has grown by one: Next did reach the handler, and it was the handler's answer that
    // turned into an error. Seek never got that far, or there would be two more.
    EXPECT_EQ(commands().size(), expected.size() + 1);
}

TEST_F(NowPlayingInfoCenterBus, PublishesArtworkAsAPrivateFileAndNeverTheWatchListKeys) {
    auto publish = [&](const std::string& bytes) {
        _center->setNowPlayingInfo(
            pf::Value::dictionary({{pf::kNowPlayingInfoTitle, "T"},
                                   {"KRXAssetChannelID", "tvs.sbd.9001"},
                                   {"kKRXShouldReportToQueuemarkKey", true},
                                   {pf::kNowPlayingInfoArtworkData, pf::Value::data(bytes.data(), bytes.size())},
                                   {pf::kNowPlayingInfoArtworkMIMEType, "image/jpeg"}}),
            pf::kNowPlayingInfoMergePolicyReplace);
        std::string url = playerctl({"metadata", "mpris:artUrl"});
        EXPECT_EQ(url.rfind("file://", 0), 0u) << url;
        return url.substr(7);
    };
    std::string first = publish("first picture");
    std::string folder = _root.pathFor("var/mobile/Library/Caches/NowPlaying");
    // The file is named after the SHA-256 of the picture's bytes, so another picture gets another
    // URL and a client that keeps pictures by URL does not show the old one.
    EXPECT_EQ(first, folder + "/" + pf::hexString(pf::sha256(std::string_view("first picture"))));
    struct stat info {};
    // lstat looks at the name itself. If it were a symbolic link, the mode would be the link's own
    // and the comparison with 0600 would fail.
    ASSERT_EQ(lstat(first.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // 0700 on the folder keeps other users from listing or opening anything in it, in addition to
    // the mode of the file.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::ifstream in(first);
    std::stringstream read;
    read << in.rdbuf();
    EXPECT_EQ(read.str(), "first picture");

    std::string second = publish("second picture");
    EXPECT_NE(second, first);
    // Publishing the next picture removes the file of the one before, so the folder does not grow
    // with every song.
    EXPECT_NE(access(first.c_str(), F_OK), 0);

    std::string all = _bus.run({"gdbus", "call", "--session", "--dest", "org.mpris.MediaPlayer2.vimmera",
                                "--object-path", "/org/mpris/MediaPlayer2", "--method",
                                "org.freedesktop.DBus.Properties.GetAll", "org.mpris.MediaPlayer2.Player"});
    // Finding the title first shows that GetAll really answered; on an empty answer the two
    // absences below would hold without proving anything.
    EXPECT_NE(all.find("xesam:title"), std::string::npos);
    EXPECT_EQ(all.find("tvs.sbd"), std::string::npos);
    EXPECT_EQ(all.find("Queuemark"), std::string::npos);
    EXPECT_NE(all.find("'CanSeek': <false>"), std::string::npos);

    std::string identity = trimmed(_bus.run({"gdbus", "call", "--session", "--dest", "org.mpris.MediaPlayer2.vimmera",
                                             "--object-path", "/org/mpris/MediaPlayer2", "--method",
                                             "org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2",
                                             "Identity"}));
    // gdbus prints the reply as a tuple holding a variant, hence the brackets and the trailing
    // comma around the name.
    EXPECT_EQ(identity, "(<'Vimmera'>,)");
}

TEST(NowPlayingInfoCenter, WithoutABusLogsOnceAndKeepsTheDictionary) {
    vtest::TestRoot root;
    std::mutex lock;
    std::vector<std::string> lines;
    // Just the lines about "Now playing" are kept, as other parts of the program may log as well.
    // The sink takes a lock because a line can be written from another thread.
    KRXLogSetTestSink([&](const KRXLogLine& line) {
        std::lock_guard guard(lock);
        if (line.message.find("Now playing") != std::string::npos) lines.push_back(line.message);
    });
    auto center = pf::make<pf::NowPlayingInfoCenter>("unix:path=" + root.pathFor("no-such-bus"));
    center->setCanBeNowPlayingApplication(true);
    // The socket does not exist, so waiting reports failure; the calls that follow must work all
    // the same.
    EXPECT_FALSE(center->waitUntilPublishedForTesting(5));
    center->setNowPlayingInfo(pf::Value::dictionary({{pf::kNowPlayingInfoTitle, "T"}}),
                              pf::kNowPlayingInfoMergePolicyReplace);
    center->setNowPlayingInfo(pf::Value::dictionary({{pf::kNowPlayingInfoPlaybackRate, 1.0}}),
                              pf::kNowPlayingInfoMergePolicyMerge);
    // The second call merged a rate alone, so the title set before it must still be there: merging
    // works on the kept dictionary and does not need the bus.
    EXPECT_EQ(center->nowPlayingInfo()[pf::kNowPlayingInfoTitle], pf::Value("T"));
    // No handler was set in this test, and a command then gives an empty array.
    EXPECT_EQ(center->performCommand(2), pf::Value::array());
    // First the centre goes, then the sink. After that nothing adds to `lines`, and it is read
    // without the lock.
    center = nullptr;
    KRXLogSetTestSink(nullptr);
    EXPECT_EQ(lines.size(), 1u);
}

}  // namespace

namespace {

// A centre that goes while its bus thread is still setting up ends that thread, and gives up
// its name: the next one owns it.
TEST(NowPlayingInfoCenterLifetime, EndsEvenBeforeItsBusIsUp) {
    vtest::TestRoot root;
    vtest::PrivateSessionBus bus;
    VTEST_START_SESSION_BUS(bus, root.pathFor("dbus"));
    for (int i = 0; i < 20; ++i) {
        auto center = pf::make<pf::NowPlayingInfoCenter>(bus.address());
        // There is no wait here on purpose of the test: the centre is destroyed at the end of the
        // round, at whatever point its setup has reached. Twenty rounds on one bus give that point
        // a chance to vary.
        center->setCanBeNowPlayingApplication(true);
    }
    auto last = pf::make<pf::NowPlayingInfoCenter>(bus.address());
    last->setCanBeNowPlayingApplication(true);
    // Publishing needs the bus name, so this fails if one of the twenty centres before it still
    // holds the name.
    EXPECT_TRUE(last->waitUntilPublishedForTesting(5));
}

}  // namespace

namespace {

// A program of another user on the bus reads what plays but does not drive the box's player.
// The caller is run as "nobody" (65534), which only root may do.
TEST(NowPlayingInfoCenterPeers, AnotherUsersCallsAreRefusedAndNeverReachTheHandler) {
    if (geteuid() != 0) GTEST_SKIP() << "D-Bus daemon not available: a caller of another user needs root";
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/vimmera-bus-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::string folder = pattern;
    // Removes the folder on the early returns of the ASSERT lines as well. It is declared before
    // the bus and is therefore destroyed after it, when nothing uses the socket in the folder any
    // more.
    struct Cleanup {
        std::string path;
        ~Cleanup() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } cleanup{folder};
    // mkdtemp makes the folder 0700, which would keep "nobody" from reaching the bus socket at
    // all. With 0711 others can pass through to a name they know but cannot list the folder.
    ASSERT_EQ(chmod(folder.c_str(), 0711), 0);
    vtest::PrivateSessionBus bus;
    VTEST_START_SESSION_BUS(bus, folder + "/dbus", true);
    std::mutex lock;
    std::vector<int> commands;
    auto center = pf::make<pf::NowPlayingInfoCenter>(bus.address());
    center->setCommandHandler([&](int command) {
        std::lock_guard guard(lock);
        commands.push_back(command);
        return pf::Value::array({0});
    });
    center->setCanBeNowPlayingApplication(true);
    ASSERT_TRUE(center->waitUntilPublishedForTesting(5));
    center->setNowPlayingInfo(pf::Value::dictionary({{pf::kNowPlayingInfoTitle, "T"}}),
                              pf::kNowPlayingInfoMergePolicyReplace);

    // Changes user and group and drops the supplementary groups, so that nothing of root's
    // membership is left to the caller.
    const std::vector<std::string> asNobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    auto call = [&](const std::vector<std::string>& command, int* status) {
        std::vector<std::string> argv = asNobody;
        argv.insert(argv.end(), command.begin(), command.end());
        return trimmed(bus.run(argv, status));
    };
    int status = -1;
    // Reading a property must work for the other user. This also shows that the caller gets
    // through to the centre, so the failures below are refusals and not a missing connection.
    EXPECT_EQ(call({"gdbus", "call", "--session", "--dest", "org.mpris.MediaPlayer2.vimmera", "--object-path",
                    "/org/mpris/MediaPlayer2", "--method", "org.freedesktop.DBus.Properties.Get",
                    "org.mpris.MediaPlayer2", "Identity"},
                   &status),
              "(<'Vimmera'>,)");
    EXPECT_EQ(status, 0);
    // Methods of both interfaces are tried, the standard one and the program's own, since either
    // could drive the player.
    for (const char* method : {"org.mpris.MediaPlayer2.Player.PlayPause", "org.mpris.MediaPlayer2.Player.Next",
                               "com.zelto.vimmera.NowPlaying.BeginFastForward"}) {
        status = -1;
        call({"gdbus", "call", "--session", "--dest", "org.mpris.MediaPlayer2.vimmera", "--object-path",
              "/org/mpris/MediaPlayer2", "--method", method},
             &status);
        EXPECT_NE(status, 0) << method;
    }
    // The same call of this process's own user is performed.
    bus.run({"gdbus", "call", "--session", "--dest", "org.mpris.MediaPlayer2.vimmera", "--object-path",
             "/org/mpris/MediaPlayer2", "--method", "org.mpris.MediaPlayer2.Player.PlayPause"},
            &status);
    EXPECT_EQ(status, 0);
    // The centre and the bus are ended before the list is read, so no late command can slip in
    // after the comparison.
    center = nullptr;
    bus.stop();
    std::lock_guard guard(lock);
    // The single 2 is the PlayPause of this process's own user. Had the other user's PlayPause
    // reached the handler, the list would hold a second 2, and Next or BeginFastForward would have
    // added 4 or 8.
    EXPECT_EQ(commands, std::vector<int>({2}));
}

}  // namespace
