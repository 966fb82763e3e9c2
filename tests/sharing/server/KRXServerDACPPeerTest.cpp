// Remote-control requests against the running sharing server on 127.0.0.1, sent with curl and
// read back with Net::DAAP::DMAP: the control interface, properties and transport commands.

#include "mediacore/discovery/TapdeckServices.h"
#include "settings/store/KRXSettingsFacade.h"
#include "sharing/server/KRXTapdeckManager.h"
#include "tests/sharing/RunningBox.h"
#include "tests/sharing/server/DACPPlayerDouble.h"

#include <gtest/gtest.h>

namespace {

using shtest::RunningBox;

// Every remote counts as paired, so that a pairing login gets a session.
class PairedRemotes final : public TapdeckServices {
public:
    PairedRemotes() { TapdeckSetServices(this); }
    ~PairedRemotes() override { TapdeckSetServices(nullptr); }
    bool isPairedRemote(AppContext*, uint64_t) override { return true; }
};

// What a remote app says of itself.
const std::vector<std::string> kRemote = {"Viewer-Only-Client: 1"};

// A box with a paired remote's session and the double as the active player.
class RemoteBox {
public:
    RemoteBox() : box(10) {
        KRXTapdeckManager::installStartupService();
        std::string decoded = box.decode(box.get("/login?pairing-guid=0x0123456789ABCDEF", false, kRemote).body);
        size_t at = decoded.find("mlid=");
        if (at != std::string::npos) session = decoded.substr(at + 5, decoded.find_first_of(" }", at) - at - 5);
    }
    ~RemoteBox() { KRXTapdeckManagerInterface::setShared(nullptr); }

    RunningBox::Answer control(const std::string& command, const std::string& arguments = "") {
        return box.get("/ctrl-int/1/" + command + "?session-id=" + session + (arguments.empty() ? "" : "&" + arguments),
                       false, kRemote);
    }
    std::string property(const std::string& names) { return box.decode(control("getproperty", "properties=" + names).body); }

    PairedRemotes paired;
    RunningBox box;
    shtest::DACPPlayerManager players;
    std::string session;
};

}  // namespace

TEST(KRXServerDACPPeers, TheControlInterfaceIsTheFixedTree) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_NE(remote.box.port, 0);
    RunningBox::Answer answer = remote.box.get("/ctrl-int");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body.size(), 232u);
    EXPECT_EQ(remote.box.decode(answer.body),
              "caci{mstt=200 mtco=1 mrco=1 mlcl{mlit{miid=1 cmik=1 cmpr=131074 capr=131077 atCV=65539 cmsp=1 cmsb=1 "
              "aeFR=100 cmsv=0 cmsc=1 cass=0 caov=0 casu=0 ceSG=0 ceDR=1 cmrl=1 ceSX=11}}}");
    EXPECT_NE(answer.body.find(std::string("ceSX\0\0\0\x08\0\0\0\0\0\0\0\x0b", 16)), std::string::npos)
        << "'ceSX' in eight bytes";
}

TEST(KRXServerDACPPeers, PropertiesAreReadInTheOrderAskedAndSetOneAtATime) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    auto settings = KRXSettingsFacade::sharedInstance();

    // Without a player.
    EXPECT_EQ(remote.property("dacp.playerstate,dacp.shufflestate,dacp.repeatstate,dacp.availableshufflestates,"
                              "dacp.availablerepeatstates,no.such.property"),
              "cmgt{mstt=200 caps=2 cash=0 carp=0 caas=0 caar=0}");
    EXPECT_EQ(remote.box.decode(remote.control("getproperty").body), "cmgt{mstt=200}");

    auto player = pf::make<shtest::DACPPlayer>();
    player->state = 3;
    remote.players.player = player;
    std::string both = remote.property("dacp.nowplaying,dacp.playerstate");
    EXPECT_EQ(both, "cmgt{mstt=200 casc=0 caks=6 caps=4}") << "the now-playing tags before 'caps'";

    struct Set {
        const char* arguments;
        int status;
        const char* afterwards;  // the properties read back
    };
    settings->setMusicVolumeControlEnabled(true);
    const Set sets[] = {
        {"dacp.repeatstate=1", 204, "cash=0 carp=1"},
        {"dacp.shufflestate=1&dmcp.volume=50", 204, "cash=1 carp=1"},
        {"dacp.shufflestate=2", 500, "cash=1 carp=1"},
        {"dacp.shufflestate=on", 500, "cash=1 carp=1"},
        {"dacp.repeatstate=3", 500, "cash=1 carp=1"},
        {"dacp.repeatstate=2", 204, "cash=1 carp=2"},
        {"no.such.property=1", 500, "cash=1 carp=2"},
    };
    for (const Set& set : sets) {
        EXPECT_EQ(remote.control("setproperty", set.arguments).status, set.status) << set.arguments;
        EXPECT_EQ(remote.property("dacp.shufflestate,dacp.repeatstate"),
                  std::string("cmgt{mstt=200 ") + set.afterwards + "}")
            << set.arguments;
    }
    EXPECT_EQ(player->repeat, 1) << "repeat all is the player's mode 1";
    EXPECT_EQ(settings->musicRepeatMode(), 1);
    EXPECT_FLOAT_EQ(player->level, 0.25f) << "the volume stayed: only shuffle was set";

    // Volume, with the user's setting on and off.
    EXPECT_EQ(remote.control("setproperty", "dmcp.volume=50").status, 204);
    EXPECT_FLOAT_EQ(player->level, 0.5f);
    EXPECT_EQ(remote.property("dmcp.volume,dacp.volumecontrollable"), "cmgt{mstt=200 cmvo=50 cavc=1}");
    settings->setMusicVolumeControlEnabled(false);
    EXPECT_EQ(remote.control("setproperty", "dmcp.volume=80").status, 403);
    EXPECT_FLOAT_EQ(player->level, 0.5f);
    EXPECT_FALSE(settings->musicVolumeControlEnabled()) << "a remote does not turn the setting on";
    EXPECT_EQ(remote.property("dacp.volumecontrollable"), "cmgt{mstt=200 cavc=0}");

    // Seeking: 204 when the position moved, 500 when it did not.
    EXPECT_EQ(remote.control("setproperty", "dacp.playingtime=30000").status, 204);
    EXPECT_DOUBLE_EQ(player->elapsed, 30.0);
    EXPECT_EQ(remote.property("dacp.playingtime"), "cmgt{mstt=200 cant=170000 cast=200000}");
    EXPECT_EQ(remote.control("setproperty", "dacp.playingtime=30000").status, 500) << "unchanged";
    player->seekable = false;
    EXPECT_EQ(remote.control("setproperty", "dacp.playingtime=60000").status, 500);
}

TEST(KRXServerDACPPeers, TransportCommandsReachThePlayer) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    auto player = pf::make<shtest::DACPPlayer>();
    remote.players.player = player;
    struct Command {
        const char* path;
        int status;
        int32_t stateAfter;
    };
    const Command commands[] = {
        {"play", 204, 3},      {"pause", 204, 1},     {"playpause", 204, 3}, {"playpause", 204, 1},
        {"stop", 204, 0},      {"nextgroup", 204, 0}, {"prevcontainer", 204, 0},
        {"volumeup", 500, 0},  {"mutetoggle", 500, 0}, {"shufflesongs", 500, 0},
    };
    for (const Command& command : commands) {
        EXPECT_EQ(remote.control(command.path).status, command.status) << command.path;
        EXPECT_EQ(player->state, command.stateAfter) << command.path;
    }
    EXPECT_EQ(remote.control("nextitem").status, 204);
    EXPECT_EQ(player->nexts, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(remote.control("repeatadv").status, 204);
    EXPECT_EQ(player->repeat, 0) << "three advances come back";
    EXPECT_EQ(remote.control("shuffletoggle").status, 204);
    EXPECT_TRUE(player->shuffle);
}
