// Remote-control requests against the running sharing server on 127.0.0.1, sent with curl and
// read back with Net::DAAP::DMAP: the control interface, properties and transport commands.

#include "media/images/GXImageProxy.h"
#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "media/player/HNAVPlaylist.h"
#include "mediacore/discovery/TapdeckServices.h"
#include "music/KRXPlayQueue.h"
#include "music/KRXPlayQueuePlayersInterface.h"
#include "music/MusicLibraryQueriesInterface.h"
#include "music/MusicMerrowMixesInterface.h"
#include "radio/service/KRXRadioDataClientInterface.h"
#include "sharing/server/KRXServerDAAPRequestHandler.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDMAPResponse.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "sharing/library/KRXLNSManagerInterface.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <filesystem>
#include "settings/store/KRXSettingsFacade.h"
#include "sharing/server/KRXTapdeckManager.h"
#include "tests/sharing/RunningBox.h"
#include "tests/sharing/server/DACPPlayerDouble.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace {

using shtest::readFile;
using shtest::RunningBox;

using shtest::PairedRemotes;

// What a remote app says of itself.
const std::vector<std::string> kRemote = {"Viewer-Only-Client: 1"};

// A box with a paired remote's session and the double as the active player.
class RemoteBox {
public:
    // The members are all built by the time this body runs, so the login below goes to a box that
    // is already up. A login answer without a session id leaves the session empty instead of
    // stopping here, which is why tests that need one assert on it first.
    RemoteBox() : box(10) {
        KRXTapdeckManager::installStartupService();
        // The shipped English texts.
        const std::string bundle = pf::Bundle::mainBundle()->bundlePath();
        // The directory has to exist before the copy. The copy uses the default options, under
        // which std::filesystem throws if the target file is already there, so this expects a
        // bundle directory that does not hold the texts yet.
        std::filesystem::create_directories(bundle + "/en.lproj");
        std::filesystem::copy_file(std::string(VIMMERA_SOURCE_RESOURCES) + "/strings/en.lproj/Localizable.strings",
                                   bundle + "/en.lproj/Localizable.strings");
        // Told only after the copy, so that the manager finds the file when it looks at the bundle
        // again.
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
        // The pairing id goes in the query and the remote's header goes with it. The decoded text
        // is then searched for the session id instead of being parsed as a tree.
        std::string decoded = box.decode(box.get("/login?pairing-guid=0x0123456789ABCDEF", false, kRemote).body);
        size_t at = decoded.find("mlid=");
        // The value runs from behind "mlid=" (five characters) to the next space or closing brace.
        // For "mlid=42}" the tag is at 0 and the brace at 7, so 7 - 0 - 5 = 2 characters are
        // taken: "42".
        if (at != std::string::npos) session = decoded.substr(at + 5, decoded.find_first_of(" }", at) - at - 5);
    }
    // This body runs before the members are destroyed, so the shared manager is already gone while
    // the players and the box are taken down.
    ~RemoteBox() { KRXTapdeckManagerInterface::setShared(nullptr); }

    // Sends one command under the login's session and returns the raw answer. With command "cue"
    // and arguments "index=7" the path becomes "/ctrl-int/1/cue?session-id=<session>&index=7";
    // with no arguments the trailing "&" is left out too. Arguments are put in as they are, so the
    // caller percent-encodes what needs it. A null version sends no version header at all, which
    // is a different case from sending an old version.
    RunningBox::Answer control(const std::string& command, const std::string& arguments = "",
                               const char* sharingVersion = nullptr,
                               const char* versionField = "Client-KRX-Sharing-Version") {
        std::vector<std::string> headers = kRemote;
        if (sharingVersion) headers.push_back(std::string(versionField) + ": " + sharingVersion);
        return box.get("/ctrl-int/1/" + command + "?session-id=" + session + (arguments.empty() ? "" : "&" + arguments),
                       false, headers);
    }
    // Takes names separated by commas and gives the decoded tree as text. The HTTP status is
    // dropped, so a refused request shows only through its body.
    std::string property(const std::string& names) { return box.decode(control("getproperty", "properties=" + names).body); }

    // Declared ahead of the box, so it is constructed before it and destroyed after it.
    PairedRemotes paired;
    RunningBox box;
    // Holds the player that the tests swap in and out, and notes the start indexes asked of it.
    // Doubles such as QueueOfSongs keep a reference to it, so they must be declared after the
    // RemoteBox and go before it.
    shtest::DACPPlayerManager players;
    // Empty when the login gave no "mlid". The control() method sends it with each command without
    // checking it.
    std::string session;
};

// The system player's track list as the play queue reaches it, of cloud songs named by letters;
// the player double plays its current item.
class QueueOfSongs final : public KRXPlayQueuePlayersInterface {
public:
    // Registers itself as the shared interface and puts a new player double in place of whatever
    // player the test had set. A test that wants its own player has to set it after this.
    QueueOfSongs(shtest::DACPPlayerManager& players) : _players(players) {
        setShared(this);
        _players.player = pf::make<shtest::DACPPlayer>();
    }
    // Withdraws the registration only. The player made by the constructor stays with the players,
    // together with its last item.
    ~QueueOfSongs() override { setShared(nullptr); }
    // Builds a fresh list with one song per letter, makes the song at index current the playing
    // one and counts the next queued songs as added by hand. reset("abcdefgh", 2, 2) plays "c"
    // with "d" and "e" queued, which names() prints as "ab[c]defgh Q2". The player's state is left
    // as it was.
    void reset(const std::string& names, int64_t current, uint32_t queued) {
        HNAVPlaylist::MediaList songs;
        for (char name : names) {
            auto item = pf::make<KRXDataItem>(_cloud);
            item->setValueWithoutTransactionForProperty(pf::Value(std::string(1, name)), kKRXDataPropertyName);
            // The id is the letter's character code, so the expected answers can be worked out by
            // hand: "d" is 100, which is the 64 at the end of the long hexadecimal id in the queue
            // listing.
            item->setValueWithoutTransactionForProperty(pf::Value(int64_t(name)), kKRXDataPropertyID);
            item->setValueWithoutTransactionForProperty(pf::Value(kKRXDataTypeSong), kKRXDataPropertyMediaType);
            auto asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item);
            songs.push_back(pf::IRef<GXMediaAsset>(pf::Ref<pf::Object>(asset), asset.get()));
        }
        list = HNAVPlaylist::initWithIndexInMediaList(current, songs);
        list->setQueueLength(queued);
        // Comes last, since it takes the current item from the list just built.
        follow();
    }
    // Prints the titles in order with brackets around the current one, then the queue length after
    // " Q". A song without a title shows as "?". The list must not be null here.
    std::string names() const {
        std::string out;
        for (size_t i = 0; i < list->mediaList().size(); ++i) {
            if (int64_t(i) == list->mediaIndex()) out += '[';
            out += list->mediaList()[i]->title().value_or("?");
            if (int64_t(i) == list->mediaIndex()) out += ']';
        }
        return out + " Q" + std::to_string(list->queueLength());
    }
    // Gives null once a test has cleared the list, which stands for a player that has no play
    // queue.
    pf::IRef<KRXPlayQueueTrackList> activeTrackList() override {
        return list ? pf::IRef<KRXPlayQueueTrackList>(pf::Ref<pf::Object>(list), list.get()) : nullptr;
    }
    // Replaces the whole list, starts at its first item and lets the player follow. The queue
    // length is whatever a new list has, since none is set here.
    void playAssets(const KRXPlayQueueTrackList::MediaList& assets) override {
        list = HNAVPlaylist::initWithIndexInMediaList(0, assets);
        follow();
    }
    void refreshLookaheadItem() override {}
    // Both steps are needed: the list moves to its next item, and the player double would go on
    // showing the old one without follow().
    void nextMedia() override {
        list->changeMedia(0);
        follow();
    }
    // Public so that a test can set it to null and so take the queue away while this object stays
    // registered.
    pf::Ref<HNAVPlaylist> list;

private:
    // Copies the list's current item to the player. The player and the list must both be there, so
    // it is called only after one of them has been changed.
    void follow() { _players.player->item = list->currentMedia(); }
    shtest::DACPPlayerManager& _players;
    pf::Ref<KRXDataClient> _cloud = KRXCloudDataClient::cloudDataClient();
};

}  // namespace

TEST(KRXServerDACPPeers, TheControlInterfaceIsTheFixedTree) {
    // The body runs only where this gives true; in any other process the test returns at once
    // without a check of its own. The tests change process-wide state such as the shared settings
    // and the shared managers, and what one leaves behind would change the answers of the next.
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_NE(remote.box.port, 0);
    // Asked without a session id and without the remote's header, so the 200 also shows that the
    // tree is given to a client that has not logged in.
    RunningBox::Answer answer = remote.box.get("/ctrl-int");
    EXPECT_EQ(answer.status, 200);
    // The size is checked on the raw bytes because the decoded text does not show how many bytes
    // each number takes.
    EXPECT_EQ(answer.body.size(), 232u);
    EXPECT_EQ(remote.box.decode(answer.body),
              "caci{mstt=200 mtco=1 mrco=1 mlcl{mlit{miid=1 cmik=1 cmpr=131074 capr=131077 atCV=65539 cmsp=1 cmsb=1 "
              "aeFR=100 cmsv=0 cmsc=1 cass=0 caov=0 casu=0 ceSG=0 ceDR=1 cmrl=1 ceSX=11}}}");
    // The explicit length of 16 is needed since the text holds zero bytes, and a plain C string
    // would end after "ceSX". It is made of 4 bytes of tag, 4 of length (8) and 8 of value (11,
    // the same number the decoded tree shows).
    EXPECT_NE(answer.body.find(std::string("ceSX\0\0\0\x08\0\0\0\0\0\0\0\x0b", 16)), std::string::npos)
        << "'ceSX' in eight bytes";
}

TEST(KRXServerDACPPeers, PropertiesAreReadInTheOrderAskedAndSetOneAtATime) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    // The server runs in this process, so this is the same settings object that its request
    // handler changes, and the test can read the effect directly.
    auto settings = KRXSettingsFacade::sharedInstance();

    // Without a player.
    EXPECT_EQ(remote.property("dacp.playerstate,dacp.shufflestate,dacp.repeatstate,dacp.availableshufflestates,"
                              "dacp.availablerepeatstates,no.such.property"),
              "cmgt{mstt=200 caps=2 cash=0 carp=0 caas=0 caar=0}");
    // Asking for no names is still a success and gives the status alone. In the request before it
    // the unknown name was likewise left out of the answer instead of failing the whole request.
    EXPECT_EQ(remote.box.decode(remote.control("getproperty").body), "cmgt{mstt=200}");

    auto player = pf::make<shtest::DACPPlayer>();
    // State 3 is playing. The transport test shows the others: 1 after a pause, 0 after a stop.
    // Remotes see another number, as "caps" is 4 here and was 2 without a player.
    player->state = 3;
    remote.players.player = player;
    std::string both = remote.property("dacp.nowplaying,dacp.playerstate");
    EXPECT_EQ(both, "cmgt{mstt=200 casc=0 caks=6 caps=4}") << "the now-playing tags before 'caps'";

    // One request to set properties and what must be readable after it.
    struct Set {
        const char* arguments;
        int status;
        const char* afterwards;  // the properties read back
    };
    // Switched on before the table runs, so that the volume in its second row is not held back by
    // the setting. That the volume stays then shows that a request sets one property only.
    settings->setMusicVolumeControlEnabled(true);
    // The rows build on each other, since nothing is reset between them. A refused row must
    // therefore read back exactly what the row before it left: after repeat state 1 and shuffle
    // state 1, the three refusals that follow all still show "cash=1 carp=1".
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
        // The status alone would not tell a change that was refused from one made in part, so both
        // properties are read back after each row.
        EXPECT_EQ(remote.control("setproperty", set.arguments).status, set.status) << set.arguments;
        EXPECT_EQ(remote.property("dacp.shufflestate,dacp.repeatstate"),
                  std::string("cmgt{mstt=200 ") + set.afterwards + "}")
            << set.arguments;
    }
    // The remote's numbers are not the player's. The remote sent repeat state 2 and reads back
    // "carp=2", while the player and the saved setting both hold 1.
    EXPECT_EQ(player->repeat, 1) << "repeat all is the player's mode 1";
    EXPECT_EQ(settings->musicRepeatMode(), 1);
    EXPECT_FLOAT_EQ(player->level, 0.25f) << "the volume stayed: only shuffle was set";

    // Volume, with the user's setting on and off.
    EXPECT_EQ(remote.control("setproperty", "dmcp.volume=50").status, 204);
    // A remote's volume is a percentage and the player's level a fraction, so 50 becomes 0.5. The
    // 101 sent below is refused with 400 and is not cut down to 100, which the unchanged 0.5
    // shows.
    EXPECT_FLOAT_EQ(player->level, 0.5f);
    EXPECT_EQ(remote.property("dmcp.volume,dacp.volumecontrollable"), "cmgt{mstt=200 cmvo=50 cavc=1}");
    EXPECT_EQ(remote.control("setproperty", "dmcp.volume=101").status, 400);
    EXPECT_FLOAT_EQ(player->level, 0.5f);
    // With the setting off the same kind of request gets 403, a status of its own, and the level
    // keeps the last accepted value.
    settings->setMusicVolumeControlEnabled(false);
    EXPECT_EQ(remote.control("setproperty", "dmcp.volume=80").status, 403);
    EXPECT_FLOAT_EQ(player->level, 0.5f);
    EXPECT_FALSE(settings->musicVolumeControlEnabled()) << "a remote does not turn the setting on";
    EXPECT_EQ(remote.property("dacp.volumecontrollable"), "cmgt{mstt=200 cavc=0}");

    // Seeking: 204 when the position moved, 500 when it did not.
    EXPECT_EQ(remote.control("setproperty", "dacp.playingtime=30000").status, 204);
    // Remotes count in milliseconds and the player in seconds: 30000 becomes 30.0. The answer
    // gives the time left and the whole length, and 200000 - 30000 is the 170000 read back as
    // "cant".
    EXPECT_DOUBLE_EQ(player->elapsed, 30.0);
    EXPECT_EQ(remote.property("dacp.playingtime"), "cmgt{mstt=200 cant=170000 cast=200000}");
    EXPECT_EQ(remote.control("setproperty", "dacp.playingtime=30000").status, 500) << "unchanged";
    // The position asked for next, 60000, differs from the present 30 s. The failure can then only
    // come from the player that does not seek, and not from the rule that an unchanged position
    // gives 500.
    player->seekable = false;
    EXPECT_EQ(remote.control("setproperty", "dacp.playingtime=60000").status, 500);

    // A liked state names the playing radio track; a song is none.
    EXPECT_EQ(remote.control("setproperty", "com.zelto.lumora.liked-state=3&database-spec='dmap.persistentid:0x2'"
                                            "&item-spec='dmap.itemid:0x5'")
                  .status,
              400);
}

TEST(KRXServerDACPPeers, TransportCommandsReachThePlayer) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    auto player = pf::make<shtest::DACPPlayer>();
    remote.players.player = player;
    // The path of a command, its expected status, and the state the player must be in afterwards.
    struct Command {
        const char* path;
        int status;
        int32_t stateAfter;
    };
    // The order matters because the player is not reset: the first "playpause" plays since "pause"
    // left state 1, and the second one pauses again. The commands after "stop" must all leave
    // state 0, both the two that are accepted and the three that are refused.
    const Command commands[] = {
        {"play", 204, 3},      {"pause", 204, 1},     {"playpause", 204, 3}, {"playpause", 204, 1},
        {"stop", 204, 0},      {"nextgroup", 204, 0}, {"prevcontainer", 204, 0},
        {"volumeup", 500, 0},  {"mutetoggle", 500, 0}, {"shufflesongs", 500, 0},
    };
    for (const Command& command : commands) {
        EXPECT_EQ(remote.control(command.path).status, command.status) << command.path;
        EXPECT_EQ(player->state, command.stateAfter) << command.path;
    }
    // A count of exactly one also shows that "nextgroup", accepted in the loop above, did not move
    // the player to another item.
    EXPECT_EQ(remote.control("nextitem").status, 204);
    EXPECT_EQ(player->nexts, 1);
    // The repeat mode goes round in three steps, so the third advance ends at the 0 it started
    // from. Each step is answered 204 for itself.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(remote.control("repeatadv").status, 204);
    EXPECT_EQ(player->repeat, 0) << "three advances come back";
    EXPECT_EQ(remote.control("shuffletoggle").status, 204);
    EXPECT_TRUE(player->shuffle);
}

TEST(KRXServerDACPPeers, ThePlayQueueIsListedAndEditedByRemotePositions) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    QueueOfSongs queue(remote.players);
    // Lists the queue as a remote of the given sharing version sees it. The default 1.1 gives the
    // short items; 1.2 adds the ids.
    auto contents = [&](const std::string& arguments, const char* version = "1.1",
                        const char* versionField = "Client-KRX-Sharing-Version") {
        return remote.box.decode(remote.control("playqueue-contents", arguments, version, versionField).body);
    };

    // Five items after the current one, two of them queued by hand.
    queue.reset("abcdefgh", 2, 2);
    // The part that all three listings share. The text stops with "ceQR" and "mlcl" still open, so
    // each expected item list ends in "}}}": one brace for its last item and two for these.
    const std::string sections =
        "ceQR{mstt=200 ceNQ=2 mlcl{ceQS{mlit{ceQi=0 ceQm=1 ceQk=1} mlit{ceQi=1 ceQm=2 ceQk=2 ceQh=d} "
        "mlit{ceQi=3 ceQm=3 ceQk=3 ceQl=Back to }} ";
    // The span counts the items beyond the first, so 2 gives three items and the 0 used below
    // gives one. "d" and "e" carry "ceMQ=1" as the two songs queued by hand, and "f" behind them
    // carries 0.
    EXPECT_EQ(contents("span=2"), sections +
                                      "mlit{ceQn=d cmmk=1 ceGS=1 ceQI=0 ceMQ=1} mlit{ceQn=e cmmk=1 ceGS=1 ceQI=1 ceMQ=1} "
                                      "mlit{ceQn=f cmmk=1 ceGS=1 ceQI=2 ceMQ=0}}}");
    // A client of sharing version 1.2 also gets the library ids: the cloud library's database 1
    // and the song's id ('d', 100) in the long form. Remotes name their version in any of three
    // spellings.
    for (const char* field : {"Client-KRX-Sharing-Version", "Client-Lumora-Sharing-Version", "LMSharing-Version"})
        EXPECT_EQ(contents("span=0", "1.2", field),
                  sections + "mlit{ceQn=d cmmk=1 ceGS=1 ceQs=00000000000000000000000000000000 "
                             "ceQL=0000000000000001000000000000000000000000000000000000000000000064 ceQI=0 ceMQ=1}}}")
            << field;
    // A negative span looks back from the current item. Three are asked for but only "a" and "b"
    // come before "c", so two are given, in list order and numbered from 0.
    EXPECT_EQ(contents("span=-3"), sections + "mlit{ceQn=a cmmk=1 ceGS=1 ceQI=0 ceMQ=1} mlit{ceQn=b cmmk=1 ceGS=1 ceQI=1 ceMQ=1}}}")
        << "the played items, with the same sections";

    // One edit and the list it leaves, in the form of names(). Positions count from 1 at the item
    // after the current one: here 1 is "d" and 5 is "h", so 0 and 6 name nothing and get 400.
    struct Edit {
        const char* arguments;
        int status;
        // The queue length must follow the edit as well. Moving 4 behind 1 puts "g" between the
        // queued "d" and "e", so it counts as queued and 2 becomes 3. Moving 1 behind 4 takes "d"
        // out of the queued part and leaves 1.
        const char* after;
    };
    // Removed positions all refer to the list before the edit, so "3,1" and "1,3" both take "d"
    // and "f", and "1,1" takes "d" once. One bad position, as in "2,6", refuses the whole edit.
    // Clearing with mode 3 drops what follows the queued songs, and mode 2 drops the queued songs
    // alone. Playing position 3 now brings "f" directly behind "c" and moves on to it, with "d"
    // and "e" still queued.
    const Edit edits[] = {
        {"command=remove&items=3,1", 204, "ab[c]egh Q1"},
        {"command=remove&items=1,3", 204, "ab[c]egh Q1"},
        {"command=remove&items=1,1", 204, "ab[c]efgh Q1"},
        {"command=remove&items=0", 400, "ab[c]defgh Q2"},
        {"command=remove&items=6", 400, "ab[c]defgh Q2"},
        {"command=remove&items=2,6", 400, "ab[c]defgh Q2"},
        {"command=remove&items=x", 400, "ab[c]defgh Q2"},
        {"command=move&edit-params='edit-params:4,1'", 204, "ab[c]dgefh Q3"},
        {"command=move&edit-params='edit-params:1,4'", 204, "ab[c]efgdh Q1"},
        {"command=move&edit-params='edit-params:2,2'", 204, "ab[c]defgh Q2"},
        {"command=move&edit-params=nocolon", 204, "ab[c]defgh Q2"},
        {"command=move&edit-params='edit-params:4'", 500, "ab[c]defgh Q2"},
        {"command=move&edit-params='edit-params:6,1'", 400, "ab[c]defgh Q2"},
        {"command=clear&mode=3", 204, "ab[c]de Q2"},
        {"command=clear&mode=2", 204, "ab[c]fgh Q0"},
        {"command=playnow&index=3", 204, "abc[f]degh Q2"},
        {"command=playnow&index=0", 400, "ab[c]defgh Q2"},
        {"command=shuffle", 400, "ab[c]defgh Q2"},
    };
    for (const Edit& edit : edits) {
        // Each row starts from the same list, so a row does not depend on the ones before it and
        // can be moved or removed on its own.
        queue.reset("abcdefgh", 2, 2);
        EXPECT_EQ(remote.control("playqueue-edit", edit.arguments).status, edit.status) << edit.arguments;
        EXPECT_EQ(queue.names(), edit.after) << edit.arguments;
    }

    queue.reset("abcdefgh", 2, 2);
    // Set by hand because reset() leaves the state alone. Without it a state of 0 after the edit
    // would prove nothing.
    remote.players.player->state = 3;
    EXPECT_EQ(remote.control("playqueue-edit", "command=clear&mode=0").status, 204);
    EXPECT_EQ(remote.players.player->state, 0) << "mode 0 stops playback";

    // Without a queueable item only the status; edits are refused.
    remote.players.player->item = nullptr;
    // Clearing the player's item is enough for this; the queue double's own list is not touched
    // here. The listing still succeeds with a bare status, while an edit gets 400.
    EXPECT_EQ(contents("span=2"), "ceQR{mstt=200}");
    EXPECT_EQ(remote.control("playqueue-edit", "command=remove&items=1").status, 400);
}

// A burst of player changes answers a held status request once, 0.1 s after the last change.
TEST(KRXServerDACPPeers, AHeldStatusRequestIsAnsweredOnceAfterABurstOfChanges) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    // The server object of this process, used to see how many requests it is holding. The client
    // outside has no sign of that, since a held request looks the same to it as a slow one.
    ShServer* server = ShServerGetContextServer(remote.box.context);
    ASSERT_NE(server, nullptr);
    // Sent by the request as the revision it already knows. Being the current one, it leaves
    // nothing to report, and so the request is held.
    const uint32_t before = LMServerGetPlayStatusRevision(remote.box.context);

    std::string out = remote.box.root.pathFor("status");
    size_t heldBefore = server->heldRequestCount();
    // A separate process sends the request, because this thread has to go on turning the run loop
    // while the answer is outstanding. The body goes to one file and the child's own output to
    // another.
    RunningBox::Child curl({"curl", "-s", "-o", out, "--max-time", "30", "-H", kRemote[0],
                            remote.box.url("/ctrl-int/1/playstatusupdate?session-id=" + remote.session +
                                           "&revision-number=" + std::to_string(before))},
                           out + ".status");
    // Also stops when curl ends, so that a request answered at once fails on the next line with
    // its body shown, instead of using up the whole wait.
    ASSERT_TRUE(RunningBox::pumpUntil([&] { return server->heldRequestCount() > heldBefore || curl.ended(); }));
    ASSERT_FALSE(curl.ended()) << "answered at once: " << remote.box.decode(readFile(out));

    {
        // Installed only now that the request is held, and limited to this block, so that the
        // waits before and after it run on real time.
        ManualClockScope clock;
        auto center = pf::NotificationCenter::defaultCenter();
        // The changes come at 0.00, 0.02 and 0.04 s, each followed by 0.02 s. Different kinds of
        // change are posted to show that they share one delay.
        for (const char* change : {GXMPStateChanged, GXMPCurrentAssetChanged, GXMPVolumeChanged}) {
            center->postNotificationNameObject(change, nullptr);
            clock.advance(0.02);
            // Turns the loop several times without waiting, since one turn may queue work for the
            // next.
            for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
        }
        // This makes 0.09 s since the last change but 0.13 s since the first. As the revision has
        // not moved, the delay of 0.1 s must start again with each change and not run from the
        // first one.
        clock.advance(0.07);
        for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
        EXPECT_EQ(LMServerGetPlayStatusRevision(remote.box.context), before) << "0.09 s after the last change";
        EXPECT_FALSE(curl.ended());
        // Now 0.11 s after the last change, so the delay is over. Three changes raise the revision
        // by one.
        clock.advance(0.02);
        for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
        EXPECT_EQ(LMServerGetPlayStatusRevision(remote.box.context), before + 1) << "one step for the burst";
    }
    // Has to come after the block, with the manual clock gone. The answer must carry the new
    // revision, which is what the remote sends with its next request.
    ASSERT_EQ(curl.wait(), 0);
    EXPECT_EQ(remote.box.decode(readFile(out)), "cmst{mstt=200 cmsr=" + std::to_string(before + 1) + "}")
        << "nothing presentable plays";

    // With a cloud song playing from a queue.
    QueueOfSongs queue(remote.players);
    queue.reset("abcd", 0, 2);
    // Revision 1, sent below, lies behind the server's, so these requests are answered at once and
    // can go through the blocking control().
    remote.players.player->state = 3;
    std::string status = remote.box.decode(
        remote.control("playstatusupdate", "revision-number=1").body);
    // Searching backwards from position 0 can only match at the start, so this tests a prefix. The
    // answer is checked in two parts because the value of "capl" between them is left open.
    EXPECT_EQ(status.rfind("cmst{mstt=200 cmsr=" + std::to_string(before + 1) +
                               " caps=4 cash=0 carp=0 cafs=0 cavs=0 cavc=1 caas=2 caar=6 cafe=0 cave=0 ceQA=1 ceQu=1 "
                               "ceMQ=1 ceNQ=2 canp=00000000000000000000000000000000 capl=",
                           0),
              0u)
        << status;
    EXPECT_NE(status.find(" cmmk=1 ceGS=1 casc=1 caks=6 cant=200000 cast=200000 casu=0}"), std::string::npos)
        << status;
    // The status tells remotes whether the volume is theirs to set, as the user's setting says.
    KRXSettingsFacade::sharedInstance()->setMusicVolumeControlEnabled(false);
    status = remote.box.decode(remote.control("playstatusupdate", "revision-number=1").body);
    EXPECT_NE(status.find(" cavs=0 cavc=0 caas=2 "), std::string::npos) << status;
    KRXSettingsFacade::sharedInstance()->setMusicVolumeControlEnabled(true);

    // Revision 0 is behind as well, so this too is answered at once. The revision expected is read
    // from the server and not written down, as other work may have raised it.
    RunningBox::Answer sources = remote.control("lintrosourcesupdate", "revision-number=0");
    EXPECT_EQ(sources.status, 200);
    EXPECT_EQ(remote.box.decode(sources.body), "cmbu{mstt=200 mstt=200 cmbr=" +
                                                   std::to_string(LMServerGetSourcesRevision(remote.box.context)) +
                                                   " mrco=0}")
        << "'mstt' twice, no shared libraries";
}

namespace {

// Artwork of one id: a square picture of the given side, asked for by size code.
class Cover final : public pf::Object, public GXImageProxy {
public:
    // The side is that of the picture produced, whatever size is later asked for.
    Cover(std::string id, int side) : _id(std::move(id)), _side(side) {}
    // Gives one id for all sizes, so by its id the picture is the same artwork at any size.
    std::optional<std::string> imageIDForImageSize(GXImageSize) const override { return _id; }
    // Ignores the size and returns the picture at its own side. A cover of 600 asked for at 320
    // therefore comes back as 600 by 600, and scaling it down is left to the server.
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override {
        // The sides are widened before they are multiplied, so the product is not formed in int.
        // All pixels have one colour, as only the measures are looked at.
        std::vector<uint32_t> pixels(size_t(_side) * size_t(_side), 0xff3366ccu);
        return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(_side, _side, pixels.data()), false);
    }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return nullptr; }
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override { return nullptr; }

private:
    // Private, so a Cover cannot be put on the stack or deleted directly; it is made with pf::make
    // and held by references.
    ~Cover() override = default;
    std::string _id;
    int _side;
};

class CoveredSong final : public GXBaseMediaAsset {
public:
    // Has no media item behind it. Its artwork proxy is what sets it apart from the base class.
    explicit CoveredSong(pf::Ref<Cover> cover) : GXBaseMediaAsset(nullptr), _cover(std::move(cover)) {}
    // Hands out the same cover each time, held by its object reference and seen through its proxy
    // interface.
    pf::IRef<GXImageProxy> imageProxy() const override {
        return pf::IRef<GXImageProxy>(pf::Ref<pf::Object>(_cover), _cover.get());
    }

private:
    ~CoveredSong() override = default;
    pf::Ref<Cover> _cover;
};

}  // namespace

TEST(KRXServerDACPPeers, LargeArtworkIsScaledOnceThenServedAsPNG) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    auto player = pf::make<shtest::DACPPlayer>();
    // At 600 the cover is larger than the 320 asked for, which is what brings the scaling into
    // play.
    auto song = pf::make<CoveredSong>(pf::make<Cover>("cover-600", 600));
    player->item = pf::IRef<GXMediaAsset>(pf::Ref<pf::Object>(song), song.get());
    remote.players.player = player;

    // Read before the first request, since the scaling which that request starts is what raises
    // the revision.
    const uint32_t before = LMServerGetPlayStatusRevision(remote.box.context);
    RunningBox::Answer first = remote.control("nowplayingartwork", "mw=320&mh=320");
    EXPECT_EQ(first.status, 204) << "scaled in the background first";
    // Remotes learn through the play status that the artwork is ready. Waiting for the revision is
    // thus what a real remote does between its first and second request.
    ASSERT_TRUE(RunningBox::pumpUntil([&] { return LMServerGetPlayStatusRevision(remote.box.context) > before; }))
        << "a status update follows the scaling";
    // No size is named from here on, and the picture checked below still measures 320 by 320.
    EXPECT_EQ(remote.control("nowplayingartwork").status, 200);

    RunningBox::Answer second = remote.control("nowplayingartwork");
    ASSERT_EQ(second.status, 200);
    // The header fields read below end at byte 24, so a shorter body must stop the test before it
    // is indexed.
    ASSERT_GT(second.body.size(), 24u);
    // Byte 0 of a PNG is not a letter, so the name is compared from byte 1.
    EXPECT_EQ(second.body.substr(1, 3), "PNG");
    auto bigEndian = [&](size_t at) {
        uint32_t value = 0;
        // The cast to an unsigned byte matters: a char of 0x80 or more could otherwise be widened
        // as a negative number and spoil the upper bits. The bytes 00 00 01 40 give 1 * 256 + 64 =
        // 320.
        for (size_t i = 0; i < 4; ++i) value = value << 8 | uint8_t(second.body[at + i]);
        return value;
    };
    // A PNG starts with 8 bytes of signature, then 4 of length and 4 of type for its first chunk.
    // That puts the width at 16 and the height at 20.
    EXPECT_EQ(bigEndian(16), 320u);
    EXPECT_EQ(bigEndian(20), 320u);
    std::string png = remote.box.root.pathFor("cover.png");
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the checker opens it.
    std::ofstream(png, std::ios::binary) << second.body;
    // The header can be right while the compressed data is not, so an independent tool reads the
    // whole file.
    RunningBox::Child check({"pngcheck", "-q", png}, png + ".out");
    EXPECT_EQ(check.wait(), 0) << readFile(png + ".out");

    // No artwork of that size, or an Up Next position that names nothing: 204.
    EXPECT_EQ(remote.control("nowplayingartwork", "index=1").status, 204);
    remote.players.player->item = nullptr;
    EXPECT_EQ(remote.control("nowplayingartwork").status, 204);
}

TEST(KRXServerDACPPeers, PlayingFromTheLoadedListAndTheMixQuestion) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    EXPECT_EQ(remote.control("playspec", "index=0").status, 501) << "no player";

    auto player = pf::make<shtest::DACPPlayer>();
    // Eight items give the valid indexes 0 to 7.
    for (int i = 0; i < 8; ++i) {
        auto song = pf::make<CoveredSong>(pf::make<Cover>("c", 1));
        player->list.push_back(pf::IRef<GXMediaAsset>(pf::Ref<pf::Object>(song), song.get()));
    }
    remote.players.player = player;
    EXPECT_EQ(remote.control("playspec", "index=3").status, 204);
    // This index counts from 0, so 3 is the fourth item. Queue edits count from 1 instead and
    // start behind the current item.
    EXPECT_EQ(player->playedIndexes, (std::vector<int64_t>{3})) << "the fourth item";
    EXPECT_EQ(remote.control("cue", "index=7").status, 204);
    // One past the end, a negative number and a word are all refused alike.
    for (const char* index : {"index=8", "index=-1", "index=two"})
        EXPECT_EQ(remote.control("playspec", index).status, 501) << index;
    // The two entries are 3 from "playspec" and 7 from "cue". The three refused requests never
    // reached the player.
    EXPECT_EQ(player->playedIndexes.size(), 2u);

    // A mix asked for while songs are queued.
    QueueOfSongs queue(remote.players);
    // The two queued songs are what the mix would displace. They are the reason for the question
    // that status 917 puts to the remote.
    queue.reset("abcd", 0, 2);
    const std::string mix = "special-playlist-kind=16&container-spec='dmap.persistentid:0x5'";
    EXPECT_EQ(remote.control("playspec", mix, "1.2").status, 917);
    // The remote's consent skips the question. Only the absence of 917 is checked here, since what
    // the mix itself then leads to is not the subject.
    EXPECT_NE(remote.control("playspec", mix + "&clear-previous=1", "1.2").status, 917);
    EXPECT_NE(remote.control("playspec", mix, "1.1").status, 917) << "older remotes are not asked";
}

TEST(KRXServerDACPPeers, ARentalNotStartedAsksFirst) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    auto cloud = remote.box.cloud;
    // The two rentals differ in that the second has a playback start date. That date is what makes
    // the server ask about the first and not about the second.
    cloud->addRental(pf::Value::dictionary({{kKRXDataPropertyID, int64_t(9001)}, {kKRXDataPropertyName, "Fresh"}}));
    cloud->addRental(pf::Value::dictionary({{kKRXDataPropertyID, int64_t(9002)},
                                            {kKRXDataPropertyName, "Begun"},
                                            {kKRXDataPropertyRentalPlaybackStartDate, pf::Value(pf::Date::now())}}));
    // Called once both rentals are added, so that the update covers them.
    cloud->updateRentals();
    struct Case {
        const char* arguments;
        int status;
    };
    // The item ids are hexadecimal: 0x2329 is 9001, not yet started, and 0x232a is 9002, already
    // begun. The first row gets the question, the second answers it in advance, the third needs
    // none. 0x63 is 99, an id that neither rental has.
    const Case cases[] = {
        {"database-spec='dmap.persistentid:0x3'&item-spec='dmap.itemid:0x2329'", 911},
        {"database-spec='dmap.persistentid:0x3'&item-spec='dmap.itemid:0x2329'&force-rental-playback=1", 204},
        {"database-spec='dmap.persistentid:0x3'&item-spec='dmap.itemid:0x232a'", 204},
        {"database-spec='dmap.persistentid:0x3'&item-spec='dmap.itemid:0x63'", 500},
    };
    for (const Case& c : cases) EXPECT_EQ(remote.control("playspec", c.arguments).status, c.status) << c.arguments;
}

TEST(KRXServerDACPPeers, OwnedCloudItemsAreFetchedAgainButNothingIsBought) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    auto cloud = remote.box.cloud;
    auto library = cloud->library();
    (void)library->addItem(pf::Value::dictionary(
        {{kKRXDataPropertyID, int64_t(8001)}, {kKRXDataPropertyBuyParameters, "owned=1"}, {kKRXDataPropertyPrice, 0}}));
    (void)library->addItem(pf::Value::dictionary(
        {{kKRXDataPropertyID, int64_t(8002)}, {kKRXDataPropertyBuyParameters, "buy=1"}, {kKRXDataPropertyPrice, 0.99}}));
    (void)library->addItem(pf::Value::dictionary({{kKRXDataPropertyID, int64_t(8003)}, {kKRXDataPropertyPrice, 0}}));
    // The item that the cloud double reports as the result of an acquisition. One object serves
    // all rows, so the check after the loop can look at what the server wrote on it.
    auto fetched = pf::make<KRXDataItem>(cloud);
    auto spec = [](int id) {
        char text[96];
        // Item ids travel in hexadecimal, so 8001 is sent as 0x1f41. The text is cut to the buffer
        // at worst, and 96 bytes hold the fixed part and the digits of an int.
        std::snprintf(text, sizeof text, "database-spec='dmap.persistentid:0x1'&item-spec='dmap.itemid:0x%x'", id);
        return std::string(text);
    };
    // The item asked for, the result the cloud double is told to report for acquiring it, and the
    // status for the remote.
    struct Case {
        int item;
        int32_t acquisition;
        int status;
    };
    // The first two rows differ only in the reported result, so they show that a failed
    // acquisition reaches the remote. The items 8002 and 8003 fail although the double would
    // report success, so the refusal is the server's own. An id that the library does not have
    // gets 404 and not 500.
    const Case cases[] = {
        {8001, KRXCloudDataClient::kAcquisitionDone, 204},
        {8001, KRXCloudDataClient::kAcquisitionFailed, 500},
        {8002, KRXCloudDataClient::kAcquisitionDone, 500},  // it has a price: a remote never buys
        {8003, KRXCloudDataClient::kAcquisitionDone, 500},  // nothing to fetch it with
        {99, KRXCloudDataClient::kAcquisitionDone, 404},
    };
    for (const Case& c : cases) {
        // Set before each request, as the result is reported while the request is being served.
        cloud->setAcquisitionResult(c.acquisition, pf::Value::array({pf::Value(pf::Ref<pf::Object>(fetched))}));
        EXPECT_EQ(remote.control("playspec", spec(c.item)).status, c.status) << c.item << " " << c.acquisition;
    }
    EXPECT_EQ(fetched->valueForProperty("originalDataItem").objectValueAs<KRXDataItem>()->valueForProperty(kKRXDataPropertyID),
              pf::Value(int64_t(8001)))
        << "the fetched copy remembers the library's item";
}

namespace {

// A computer's library whose client connects when the test says so.
class SharedLibraryClient final : public KRXDataClient {
public:
    // Created without a status of its own choosing; the test moves it to 1 for connecting and 2
    // for connected through the method made public below.
    SharedLibraryClient() : KRXDataClient("Den", 2) {}
    using KRXDataClient::setStatus;

private:
    ~SharedLibraryClient() override = default;
};

class Lanshare final : public KRXLNSManagerInterface {
public:
    // Stands in as the shared manager for its lifetime, so that the server finds the libraries
    // listed in it.
    Lanshare() { setShared(this); }
    ~Lanshare() override { setShared(nullptr); }
    std::optional<std::string> lnsGroupID() override { return std::string("group"); }
    void cleanUpOrEnableLanshareState() override {}
    // Counts the call and claims success but connects nothing. The test changes the client's
    // status itself and can also show that no connection was asked for.
    bool connectToServer(KRXDataServer*) override {
        ++connects;
        return true;
    }
    // The types are ignored: whatever is asked for, the whole list is given. A test must therefore
    // list only libraries that fit its requests.
    std::vector<pf::Ref<KRXDataServer>> lansharesOfTypes(uint32_t) override { return servers; }
    std::vector<pf::Ref<KRXDataServer>> servers;
    int connects = 0;
};

}  // namespace

// The requests parked on a library (the handler's list kept on the data server).
size_t parkedCount(const pf::Ref<KRXDataServer>& server) {
    // The count rises when a request starts to wait, which is the moment the tests need to catch
    // before they change the library's status.
    return KRXServerDACPRequestHandler::parkedRequestCount(server);
}

TEST(KRXServerDACPPeers, RequestsForAConnectingLibraryWaitForIt) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    Lanshare lanshare;
    // Makes a library that is present but still connecting: the server has status 3, and its
    // client is registered first and then put at status 1. The pair is returned because the tests
    // change the status of both.
    auto makeLibrary = [&](uint64_t machine) {
        auto server = pf::make<KRXDataServer>(
            "Den", pf::Value(pf::Ref<pf::Object>(pf::make<KRXLNSDataServerID>(machine, 1, "den-service"))), 2);
        server->setServerStatus(3);
        auto client = pf::make<SharedLibraryClient>();
        server->registerDataClient(client);
        client->setStatus(1);
        return std::make_pair(server, client);
    };
    auto [den, denClient] = makeLibrary(7);
    // Only now can the server find the library by the service name that the requests carry.
    lanshare.servers = {den};
    const std::string library = "srcservice=den-service&srctype=_lanshare._tcp.";

    // Without a check of its own an unknown service could be taken for no service at all, and the
    // request would then play from the cloud library.
    EXPECT_EQ(remote.control("playspec", "srcservice=attic&srctype=_lanshare._tcp.").status, 404)
        << "an unknown library is not the cloud library";

    // Two requests wait while the library connects, and run again once it has.
    shtest::LogCapture log;
    // Held by pointer, so that a child stays where it is when the vector grows.
    std::vector<std::unique_ptr<RunningBox::Child>> waiting;
    std::vector<std::string> outputs;
    for (const char* index : {"index=1", "index=2"}) {
        // Each child has its own file. The body is thrown away and curl prints the status code, so
        // the file holds just the three digits.
        outputs.push_back(remote.box.root.pathFor(std::string("parked-") + index));
        waiting.push_back(std::make_unique<RunningBox::Child>(
            std::vector<std::string>{"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "30", "-H",
                                     kRemote[0],
                                     remote.box.url("/ctrl-int/1/playspec?session-id=" + remote.session + "&" + library +
                                                    "&" + index)},
            outputs.back()));
        // Each waits in turn, so that their order of arrival is known.
        const size_t before = parkedCount(den);
        // Ends as well if curl is answered early. The count checked after the loop then comes out
        // wrong, and the test does not hang.
        ASSERT_TRUE(RunningBox::pumpUntil([&] { return parkedCount(den) > before || waiting.back()->ended(); }));
    }
    EXPECT_EQ(parkedCount(den), 2u);
    // A second connection attempt would be wrong while one is under way, so the manager must not
    // have been asked.
    EXPECT_EQ(lanshare.connects, 0) << "the client was already connecting";
    EXPECT_FALSE(waiting[0]->ended());
    // This alone sets the waiting requests going. They were parked on the library, and no new
    // request comes in to wake them.
    denClient->setStatus(2);
    for (auto& child : waiting) EXPECT_EQ(child->wait(), 0);
    std::vector<std::string> order;
    for (const auto& line : log.lines())
        if (line.message.find("now that its shared library is connected") != std::string::npos) order.push_back(line.message);
    // The log line is written when a parked request is run again. Two lines mean that neither
    // request was dropped or merged with the other.
    EXPECT_EQ(order.size(), 2u) << "both ran again";
    EXPECT_EQ(parkedCount(den), 0u);
    // Shared-library playback itself is not served yet: once connected the requests get 501.
    for (const auto& output : outputs) EXPECT_EQ(readFile(output), "501");

    // A library that goes away while requests wait fails them.
    denClient->setStatus(1);
    RunningBox::Child gone({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "30", "-H", kRemote[0],
                            remote.box.url("/ctrl-int/1/cue?session-id=" + remote.session + "&" + library)},
                           outputs[0] + ".gone");
    ASSERT_TRUE(RunningBox::pumpUntil([&] { return parkedCount(den) == 1 || gone.ended(); }));
    // Here it is the server that goes while its client still reads as connecting. The parked
    // request must be ended by that change, since no client status will follow it.
    den->setServerStatus(0);
    EXPECT_EQ(gone.wait(), 0);
    EXPECT_EQ(readFile(outputs[0] + ".gone"), "500");
    // The client's status is still 1, the one that made requests wait above. The server's status
    // of 0 takes precedence, so this request returns at once and does not block.
    EXPECT_EQ(remote.control("cue", library).status, 500) << "a library that is gone is not waited for";
}

namespace {

using shtest::percentEncoded;

// The titles of a list, joined by "|".
std::string titles(const GXMediaPlayer::AssetList& list) {
    // An asset without a title shows as "?", so its place in the list stays visible. An empty list
    // gives an empty text.
    std::string out;
    for (const auto& asset : list) out += (out.empty() ? "" : "|") + asset->title().value_or("?");
    return out;
}

pf::IRef<GXMediaAsset> assetOf(const pf::Ref<KRXDataItem>& item) {
    // Wraps the library item as the streaming asset that a player holds. The song that plays can
    // then be compared with the item a remote names.
    auto asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item);
    return pf::IRef<GXMediaAsset>(pf::Ref<pf::Object>(asset), asset.get());
}

std::string hex(uint64_t value) {
    // Sixteen hexadecimal digits, the "0x" and the closing zero take 19 bytes at most, which the
    // buffer holds. For example, 77 gives "0x4d".
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", (unsigned long long)value);
    return text;
}

// The Merrow mixes as the music screens will provide them: what was played as a mix and which
// query keeps it going.
struct MixesDouble final : MusicMerrowMixesInterface {
    // While it is registered, mixes go through playerForMix() and no longer by the ordinary way.
    // That is why the container test creates it only after its table has run.
    explicit MixesDouble(shtest::DACPPlayerManager& players) : _players(players) { setShared(this); }
    ~MixesDouble() override { setShared(nullptr); }
    // Notes the title and songs and gives them to the current player, making one only if there is
    // none. It sets no state, so whether the player plays or stops is left to the server.
    pf::Ref<GXMediaPlayer> playerForMix(const KRXPlayQueueTrackList::MediaList& assets, const std::string& title) override {
        mixTitle = title;
        mixSongs = titles(assets);
        if (!_players.player) _players.player = pf::make<shtest::DACPPlayer>();
        _players.player->list = assets;
        return _players.player;
    }
    // Only remembers what it was given. The test checks from it which query would fetch more songs
    // for the mix and which client it would ask.
    void enableSentry(const pf::Ref<KRXDataQuery>& query, const pf::Ref<KRXDataClient>& client) override {
        sentryQuery = query;
        sentryClient = client;
    }
    std::string mixTitle, mixSongs;
    pf::Ref<KRXDataQuery> sentryQuery;
    pf::Ref<KRXDataClient> sentryClient;

private:
    shtest::DACPPlayerManager& _players;
};

// A computer's library, connected, that answers every items query with its songs and keeps the
// last query it was asked.
class AnsweringLibrary final : public KRXDataClient {
public:
    // Connected from the start, so requests for it run at once and are not parked.
    AnsweringLibrary() : KRXDataClient("Den", 2) { setStatus(2); }
    // Replaces the answers with one song per letter. "xyz" gives x the id 501, y 502 and z 503,
    // the numbers that the queries in the tests name.
    void setSongs(const std::string& names) {
        songs = pf::Value::array();
        int64_t id = 500;
        for (char name : names) {
            auto item = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(this));
            item->setValueWithoutTransactionForProperty(pf::Value(std::string(1, name)), kKRXDataPropertyName);
            // The id is raised here, and the next line uses the raised value. Both ids of a song
            // are thus equal, and swapping the two lines would set them one apart.
            item->setValueWithoutTransactionForProperty(pf::Value(++id), kKRXDataPropertyDAAPItemID);
            item->setValueWithoutTransactionForProperty(pf::Value(id), kKRXDataPropertyID);
            item->setValueWithoutTransactionForProperty(pf::Value(kKRXDataTypeSong), kKRXDataPropertyMediaType);
            songs.append(pf::Value(pf::Ref<pf::Object>(item)));
        }
    }
    // Completes the query kept back.
    void answerHeld() {
        // Does nothing when no query is kept back, so a second call is harmless: the query is let
        // go at the end.
        if (!_held) return;
        _held->setResults(songs);
        completeQuery(_held.get(), 4, _heldQueue, _heldHandler);
        _held = nullptr;
    }
    // Drops the query and the handler, which can lead back to this client. Without that they would
    // keep one another alive after the test.
    void forgetQueries() {
        lastQuery = nullptr;
        _held = nullptr;
        _heldHandler = nullptr;
    }
    // An empty array until setSongs() is called, which makes this a library that answers each
    // query with no items.
    pf::Value songs = pf::Value::array();
    pf::Ref<KRXDataQuery> lastQuery;
    bool hold = false;  // keep the next query back

protected:
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override {
        // Noted before the hold is looked at, so a test can see that a query has arrived even
        // though it is being kept back.
        lastQuery = query;
        if (hold) {
            // There is room for one. While the hold is on, a later query takes the place of the
            // one kept before.
            _held = query;
            _heldQueue = queue;
            _heldHandler = handler;
            return;
        }
        // The results must be in place before the query is completed, as completing it lets the
        // handler read them.
        query->setResults(songs);
        completeQuery(query.get(), 4, queue, handler);
    }

private:
    ~AnsweringLibrary() override = default;
    pf::Ref<KRXDataQuery> _held;
    pf::Ref<pf::DispatchQueue> _heldQueue;
    CompletionHandler _heldHandler;
};

// A shared library "den-service" on machine 7, connected, listed by Lanshare.
struct SharedDen {
    // The members are built before this body, so the manager is registered and the client exists.
    // The server gets its status and its client before it is put in the list, so it cannot be
    // found half set up.
    SharedDen() {
        server = pf::make<KRXDataServer>(
            "Den", pf::Value(pf::Ref<pf::Object>(pf::make<KRXLNSDataServerID>(7, 1, "den-service"))), 2);
        server->setServerStatus(3);
        server->registerDataClient(client);
        lanshare.servers = {server};
    }
    // The queries the library kept hold it in turn (the play request names its client in them).
    ~SharedDen() { client->forgetQueries(); }
    Lanshare lanshare;
    pf::Ref<KRXDataServer> server;
    pf::Ref<AnsweringLibrary> client = pf::make<AnsweringLibrary>();
    // Names the library as a remote would. The service name has to match the one in the server id
    // above. There is no "&" at either end, so users add it themselves.
    static constexpr const char* kArguments = "srcservice=den-service&srctype=_lanshare._tcp.";
};

}  // namespace

TEST(KRXServerDACPPeers, ContainersAndQueriesPlayOnceThePlayerHasTheItems) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    // A cloud playlist of the first eight songs, and songs that a Merrow mix (77) answers.
    std::vector<int64_t> eight;
    // The playlist is made of the fixture's first eight songs in order, so a start index can be
    // checked against a known position.
    for (size_t i = 0; i < 8; ++i) eight.push_back(remote.box.fixture.tracks[i].id);
    auto library = remote.box.cloud->library();
    const int64_t playlist = library->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, "Eight"}}), eight);
    for (const char* name : {"Mix One", "Mix Two"})
        (void)library->addItem(pf::Value::dictionary({{kKRXDataPropertyName, name},
                                                     {kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeSong)},
                                                     {kKRXDataPropertyMerrowSeedPlaylistID, int64_t(77)}}));
    // Ends in "&", ready for the next argument. A query for the cloud library can also do without
    // this part, as two rows of the table do.
    const std::string cloud = "database-spec='dmap.persistentid:0x1'&";
    // The expected titles go through the same kind of item and asset as the server's. Only the
    // titles matter, so the items carry nothing else.
    const std::string eightSongs = titles([&] {
        GXMediaPlayer::AssetList list;
        for (size_t i = 0; i < 8; ++i) {
            auto item = pf::make<KRXDataItem>(remote.box.cloud);
            item->setValueWithoutTransactionForProperty(pf::Value(remote.box.fixture.tracks[i].title), kKRXDataPropertyName);
            list.push_back(assetOf(item));
        }
        return list;
    }());

    // A request and what it must make of the player. The value -2 is used because -1 and 0 are
    // real start indexes here.
    struct Case {
        std::string arguments;
        int status;
        int64_t startIndex;  // what the player manager was asked; -2: not asked
        const char* songs;   // the player's list: "eight", or titles
        bool shuffle;
    };
    const std::string container = "container-spec='dmap.persistentid:" + hex(uint64_t(playlist)) + "'";
    // A start index of -1 leaves the choice to the player manager. That happens for shuffled play
    // and for index 30, which lies past the eight songs. Without an index the list starts at 0. A
    // container or query that yields no songs gets 500 and must not touch the player. The mix is
    // container 0x4d, which is the seed number 77 given to the two mix songs.
    const Case cases[] = {
        {cloud + container + "&index=3", 204, 3, "eight", false},
        {cloud + container + "&index=3&dacp.shufflestate=1", 204, -1, "eight", true},
        {cloud + container + "&index=30", 204, -1, "eight", false},  // past its end: the manager's choice
        {cloud + container + "&dacp.repeatstate=1", 204, 0, "eight", false},
        {cloud + "container-spec='dmap.persistentid:0x999'", 500, -2, "", false},
        {"query=" + percentEncoded("'daap.songgenre:Jazz'") + "&sort=name", 204, 0,
         "Blue Song 008|Song 002|Song 004|Song 006|Song 010", false},
        {"query=" + percentEncoded("'daap.songgenre:Polka'"), 500, -2, "", false},
        {cloud + "special-playlist-kind=16&playlist-name=Mine&container-spec='dmap.persistentid:0x4d'", 204, 0,
         "Mix One|Mix Two", false},
    };
    for (const Case& c : cases) {
        // Cleared so that the player and the start index found afterwards both come from this
        // row's request alone.
        remote.players.player = nullptr;
        remote.players.startIndexes.clear();
        EXPECT_EQ(remote.control("playspec", c.arguments).status, c.status) << c.arguments;
        if (c.startIndex == -2) {
            EXPECT_TRUE(remote.players.startIndexes.empty()) << c.arguments;
            continue;
        }
        // Comparing the whole vector also shows that the player manager was asked just once.
        ASSERT_EQ(remote.players.startIndexes, std::vector<int64_t>{c.startIndex}) << c.arguments;
        ASSERT_TRUE(remote.players.player);
        EXPECT_EQ(titles(remote.players.player->list), std::string(c.songs) == "eight" ? eightSongs : c.songs)
            << c.arguments;
        EXPECT_EQ(remote.players.player->shuffle, c.shuffle) << c.arguments;
        EXPECT_EQ(remote.players.player->state, 3) << "playing: " << c.arguments;
    }
    // The fourth row asked for repeat state 1. The later rows named none, and that counts as 0 for
    // the player and for the saved setting.
    EXPECT_EQ(remote.players.player->repeat, 0);
    EXPECT_EQ(KRXSettingsFacade::sharedInstance()->musicRepeatMode(), 0) << "the last request's repeat state, 0";

    // With the music screens' mixes installed, a mix plays as one and is kept going.
    MixesDouble mixes(remote.players);
    remote.players.player = pf::make<shtest::DACPPlayer>();
    remote.players.player->state = 3;
    // Keeps hold of the player that was playing, so that it can still be examined if the request
    // puts another in its place.
    auto before = remote.players.player;
    EXPECT_EQ(remote.control("playspec", cloud + "special-playlist-kind=16&playlist-name=Mine&container-spec="
                                                 "'dmap.persistentid:0x4d'")
                  .status,
              204);
    // The list of states holds what was set through the player's interface and not the 3 assigned
    // above, so its first entry is the server's own stop.
    EXPECT_EQ(before->states.front(), 0) << "what played stopped first";
    EXPECT_EQ(mixes.mixTitle, "Mine");
    EXPECT_EQ(mixes.mixSongs, "Mix One|Mix Two");
    ASSERT_TRUE(mixes.sentryQuery);
    // The query handed over for more songs asks for the same seed, 77, that started the mix.
    EXPECT_EQ(mixes.sentryQuery->filterValueForProperty(kKRXDataPropertyMerrowSeedPlaylistID), pf::Value(int64_t(77)));
    EXPECT_EQ(mixes.sentryClient.get(), remote.box.cloud.get());
}

TEST(KRXServerDACPPeers, SharedLibrariesGetTheRemotesQueryAsTheServerReadIt) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    SharedDen den;
    den.client->setSongs("xyz");
    const std::string library = std::string(SharedDen::kArguments) + "&";

    // The apostrophe within the name is escaped by a backslash, which travels as %5C. Without it
    // the quoted value would end after "Bob".
    EXPECT_EQ(remote.control("playspec", library + "query='dmap.itemname:Bob%5C's'").status, 204);
    ASSERT_TRUE(den.client->lastQuery);
    EXPECT_EQ(den.client->lastQuery->filterValueForProperty(kKRXDataPropertyQualifiedFilter),
              pf::Value(std::string("'dmap.itemname:Bob\\'s'")))
        << "decoded once: the client encodes it as one parameter value";
    EXPECT_EQ(titles(remote.players.player->list), "x|y|z");

    // A container of the shared library starts at the remote's container item.
    EXPECT_EQ(remote.control("playspec", library + "container-spec='dmap.persistentid:0x9'").status, 204);
    EXPECT_EQ(den.client->lastQuery->filterValueForProperty(kKRXDataPropertyPlaylistID), pf::Value(int64_t(9)));
    EXPECT_EQ(remote.players.startIndexes.back(), -1) << "no container item named";

    EXPECT_EQ(remote.control("playspec", library + "query=" + percentEncoded("'dmap.itemname:Bob")).status, 400)
        << "a query the server could not read is not passed on";
    // With no player left, falling back to the loaded list has nothing to play. This tells the
    // cloud library's handling from the 400 that the shared library gave for the same broken
    // quote.
    remote.players.player = nullptr;
    EXPECT_EQ(remote.control("playspec", "query=" + percentEncoded("'dmap.itemname:Bob")).status, 501)
        << "for the cloud library it is no query at all: the loaded list, and there is none";
}

TEST(KRXServerDACPPeers, MerrowSeedsAndRadioStations) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    // No songs are set on this library, so it answers its queries with an empty list.
    SharedDen den;
    // The first song of the fixture, an item the cloud library does have. It separates the rows
    // that fail for want of the item from those that fail later.
    const std::string song = "item-spec='dmap.itemid:" + hex(uint64_t(remote.box.fixture.tracks[0].id)) + "'";
    struct Case {
        const char* command;
        std::string arguments;
        int status;
    };
    // The statuses show how far each request came. A station request gets 400 when it names no
    // song, 404 when the song is unknown and 919 when the song was found but no station could be
    // made.
    const Case cases[] = {
        // The cloud library gives no songs for the seed.
        {"set-merrow-seed", song, 907},
        {"set-merrow-seed", std::string(SharedDen::kArguments) + "&" + song, 500},
        {"playspec", "database-spec='dmap.persistentid:0x2'&container-spec='dmap.persistentid:0x5'", 500},
        {"add-lumora-radio-station", "", 400},
        {"add-lumora-radio-station", "database-spec='dmap.persistentid:0x1'&group-spec='daap.songalbumid:0x5'&group-type=albums",
         400},
        {"add-lumora-radio-station", "database-spec='dmap.persistentid:0x1'&item-spec='dmap.itemid:0x999'", 404},
        // Found, but the radio service is not there to make the station.
        {"add-lumora-radio-station", "database-spec='dmap.persistentid:0x1'&" + song, 919},
    };
    for (const Case& c : cases)
        EXPECT_EQ(remote.control(c.command, c.arguments).status, c.status) << c.command << " " << c.arguments;
}

TEST(KRXServerDACPPeers, AddingToTheQueueAndStartingAMix) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    QueueOfSongs queue(remote.players);
    SharedDen den;
    den.client->setSongs("xyz");
    // Five songs of the fixture match, which is where the steps of five in the expected queue
    // lengths come from.
    const std::string jazz = "query=" + percentEncoded("'daap.songgenre:Jazz'") + "&sort=name";
    struct Case {
        std::string arguments;
        int status;
        const char* after;  // the track list with its current item and queue length
    };
    // Mode 0 adds behind the queued songs, before "e", and mode 3 directly behind "b"; both make
    // the length 2 + 5 = 7. Mode 1 plays at once, so it asks first (914). Told to keep the queue,
    // it moves on to the first new song, and 7 - 1 leaves 6. Songs of another library than the
    // queued ones get 916. Every refusal leaves the list as it was.
    const Case cases[] = {
        {"command=add&mode=1&" + jazz, 914, "a[b]cde Q2"},
        {"command=add&mode=0&" + jazz, 204, "a[b]cdBlue Song 008Song 002Song 004Song 006Song 010e Q7"},
        {"command=add&mode=3&" + jazz, 204, "a[b]Blue Song 008Song 002Song 004Song 006Song 010cde Q7"},
        {"command=add&mode=1&clear-previous=0&" + jazz, 204, "ab[Blue Song 008]Song 002Song 004Song 006Song 010cde Q6"},
        {"command=add&mode=0&" + std::string(SharedDen::kArguments) + "&" + jazz, 916, "a[b]cde Q2"},
        {"command=add&mode=0&query=" + percentEncoded("'daap.songgenre:Polka'"), 500, "a[b]cde Q2"},
        {"command=startmerrow&query='dmap.itemid:5'", 914, "a[b]cde Q2"},
        {"command=startmerrow&" + std::string(SharedDen::kArguments) + "&query='dmap.itemid:5'", 916, "a[b]cde Q2"},
        {"command=startmerrow&clear-previous=0&query='dmap.itemid:x'", 500, "a[b]cde Q2"},
    };
    for (const Case& c : cases) {
        // Plays "b" with "c" and "d" queued and "e" after them, so the end of the queued part and
        // the end of the list are different places.
        queue.reset("abcde", 1, 2);
        EXPECT_EQ(remote.control("playqueue-edit", c.arguments).status, c.status) << c.arguments;
        EXPECT_EQ(queue.names(), c.after) << c.arguments;
    }

    // A mix of the shared library's seed, the queue given up: the mix plays from the seed's songs.
    queue.reset("abcde", 1, 2);
    // The table may have left entries, and the check below wants the mix's start index alone.
    remote.players.startIndexes.clear();
    EXPECT_EQ(remote.control("playqueue-edit", "command=startmerrow&clear-previous=1&" +
                                                   std::string(SharedDen::kArguments) + "&query='dmap.itemid:5'")
                  .status,
              204);
    ASSERT_TRUE(den.client->lastQuery);
    // The query carries a whole item as its seed and not a number, so the id is read from that
    // item.
    auto seed = den.client->lastQuery->filterValueForProperty(kKRXDataPropertyMerrowSeedItem).objectValueAs<KRXDataItem>();
    ASSERT_TRUE(seed);
    EXPECT_EQ(seed->valueForProperty(kKRXDataPropertyDAAPItemID), pf::Value(int64_t(5)));
    EXPECT_EQ(remote.players.startIndexes, std::vector<int64_t>{-1});
    EXPECT_EQ(titles(remote.players.player->list), "x|y|z");
    EXPECT_EQ(queue.names(), "a[b]e Q0") << "the queue was purged";

    // Nothing plays: adding a playlist's song plays the playlist from that song.
    queue.list = nullptr;
    remote.players.player = nullptr;
    EXPECT_EQ(remote.control("playqueue-edit", "command=add&mode=1&queuefilter=playlist:9&" +
                                                   std::string(SharedDen::kArguments) + "&query='dmap.itemid:502'")
                  .status,
              204);
    // Although the query named one song, the library is asked for the whole playlist 9, so that
    // play can go on from that song.
    EXPECT_EQ(den.client->lastQuery->filterValueForProperty(kKRXDataPropertyPlaylistID), pf::Value(int64_t(9)));
    EXPECT_EQ(titles(remote.players.player->list), "x|y|z");
    // Song 502 is "y", the second of "x|y|z", hence index 1.
    EXPECT_EQ(remote.players.startIndexes.back(), 1) << "from the item the query named";
}

TEST(KRXServerDACPPeers, AMixOfTheSongThatPlaysFollowsIt) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    SharedDen den;
    den.client->setSongs("xyz");
    auto player = pf::make<shtest::DACPPlayer>();
    // The player holds song 501, the very one the request names as the seed. That is what leads to
    // appending instead of a new list.
    player->item = assetOf(den.client->songs[0].objectValueAs<KRXDataItem>());
    player->state = 3;
    // Turned on so that the test can see it turned off: a mix is to be heard in its own order
    // after the song that plays.
    player->shuffle = true;
    remote.players.player = player;
    EXPECT_EQ(remote.control("playqueue-edit", "command=startmerrow&clear-previous=1&" +
                                                   std::string(SharedDen::kArguments) + "&query='dmap.itemid:501'")
                  .status,
              204);
    EXPECT_EQ(player->appends, 1);
    EXPECT_EQ(titles(player->list), "x|y|z") << "the seed, then the rest of the mix";
    EXPECT_TRUE(remote.players.startIndexes.empty()) << "no new list";
    EXPECT_FALSE(player->shuffle);
    // The assignment of 3 above is not recorded in this list. Its being empty means that the
    // server neither stopped nor restarted the player.
    EXPECT_EQ(player->states, std::vector<int32_t>{}) << "playback simply goes on";
    // Compares the objects themselves. An equal copy of the seed would not do.
    EXPECT_EQ(den.client->objectForKey("KRXMerrowSeedItemKey").objectValue().get(), den.client->songs[0].objectValue().get());
}

namespace {

// The radio service's client as the play request reaches it: connected, answering the stations
// query with the user's stations and the store's.
class RadioDouble final : public KRXDataClient {
public:
    // Puts itself in the place of the shared radio client and remembers the one before it. Tests
    // call restore() at their end to put that one back.
    RadioDouble() : KRXDataClient("Radio", 64) {
        setStatus(2);
        _previous = KRXRadioDataClientInterface::radioDataClient();
        KRXRadioDataClientInterface::setRadioDataClient(pf::Ref<KRXDataClient>(this));
    }
    void restore() { KRXRadioDataClientInterface::setRadioDataClient(_previous); }
    // Answers for the playing station and leaves all other keys to the base class. With no station
    // set the value is empty.
    pf::Value valueForKey(const std::string& key) const override {
        if (key == "currentPlayingStation") return playing ? pf::Value(pf::Ref<pf::Object>(playing)) : pf::Value();
        return KRXDataClient::valueForKey(key);
    }
    pf::Value stations;
    pf::Ref<KRXDataCollection> playing;
    // Lets a test tell whether the radio service was asked at all.
    int queries = 0;

protected:
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override {
        // Each query gets the same stations, whatever it asks for, so finding the right one among
        // them is left to the server.
        ++queries;
        query->setResults(stations);
        completeQuery(query.get(), query->queryType() == 4 ? 4 : 5, queue, handler);
    }

private:
    ~RadioDouble() override = default;
    pf::Ref<KRXDataClient> _previous;
};

}  // namespace

TEST(KRXServerDACPPeers, ARadioContainerPlaysItsStation) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    auto radio = pf::make<RadioDouble>();
    auto station = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(radio));
    station->setValueWithoutTransactionForProperty(pf::Value("Morning"), kKRXDataPropertyName);
    station->setValueWithoutTransactionForProperty(pf::Value(int64_t(11)), kKRXDataPropertyID);
    // Two groups, the user's stations and then the store's. The second is empty, so the one
    // station can only come from the first.
    radio->stations = pf::Value::array({pf::Value::array({pf::Value(pf::Ref<pf::Object>(station))}), pf::Value::array()});
    // The remote has listed the stations: the station is container 1.
    auto listing = pf::make<KRXDataQuery>(4);
    listing->setResults(radio->stations);
    // Passing the completed listing to the handler directly gives the stations their container
    // numbers. No query is run for it, which matters for the count below.
    ASSERT_TRUE(KRXServerDAAPRequestHandler::sharedInstance()->_dmapResponseForCompletedRadioQuery(listing.get()));

    const std::string radioDatabase = "database-spec='dmap.persistentid:0x2'&container-spec='dmap.persistentid:";
    // The container number 1 is the station's place in that listing and not its own id, which is
    // 11.
    EXPECT_EQ(remote.control("playspec", radioDatabase + "0x1'").status, 204);
    EXPECT_EQ(remote.control("playspec", radioDatabase + "0x9'").status, 500) << "no station has that number";
    // One for each play request. The number that no station has was also looked up before it was
    // refused.
    EXPECT_EQ(radio->queries, 2);
    radio->restore();
}

TEST(KRXServerDACPPeers, ADislikedRadioTrackIsSkipped) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    auto radio = pf::make<RadioDouble>();
    // The station that plays. Likes are allowed or not by a property of the station, so the table
    // changes it there and not on the track.
    radio->playing = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(radio));
    auto player = pf::make<shtest::DACPPlayer>();
    player->state = 3;
    remote.players.player = player;
    auto track = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(radio));
    track->setValueWithoutTransactionForProperty(pf::Value(int64_t(5)), kKRXDataPropertyID);
    track->setValueWithoutTransactionForProperty(pf::Value(kKRXDataTypeSong), kKRXDataPropertyMediaType);
    player->item = assetOf(track);
    // Begins with "&" because it is put behind the liked state. Database 0x2 is the radio and item
    // 0x5 the track made above.
    const std::string playingTrack = "&database-spec='dmap.persistentid:0x2'&item-spec='dmap.itemid:0x5'";

    // One request together with the liked value and the number of skips it must leave behind.
    struct Case {
        const char* what;
        bool likesEnabled;
        std::string arguments;
        int status;
        int64_t liked;  // the track's state afterwards
        int skips;      // in all so far
    };
    // The remote's 2 is stored as 1 and its 3 as -1. The track and the skip count carry over from
    // row to row, so sending the dislike again shows that a state already held succeeds without a
    // second skip.
    const Case cases[] = {
        {"an ad: no likes", false, "com.zelto.lumora.liked-state=3" + playingTrack, 400, 0, 0},
        {"another track", true, "com.zelto.lumora.liked-state=3&database-spec='dmap.persistentid:0x2'&item-spec='dmap.itemid:0x6'",
         400, 0, 0},
        {"a like", true, "com.zelto.lumora.liked-state=2" + playingTrack, 204, 1, 0},
        {"a dislike skips", true, "com.zelto.lumora.liked-state=3" + playingTrack, 204, -1, 1},
        {"the state it has", true, "com.zelto.lumora.liked-state=3" + playingTrack, 204, -1, 1},
        {"no such state", true, "com.zelto.lumora.liked-state=4" + playingTrack, 400, -1, 1},
    };
    for (const Case& c : cases) {
        // Set before each request, as the station's permission is part of the case.
        radio->playing->setValueWithoutTransactionForProperty(pf::Value(c.likesEnabled), kKRXDataPropertyLikesEnabled);
        EXPECT_EQ(remote.control("setproperty", c.arguments).status, c.status) << c.what;
        EXPECT_EQ(track->valueForProperty(kKRXDataPropertyLiked).intValue(), c.liked) << c.what;
        EXPECT_EQ(player->nexts, c.skips) << c.what;
    }
    EXPECT_TRUE(track->valueForProperty(kKRXDataPropertyStationItemBanDate).isDate()) << "a dislike bans the track";
    radio->restore();
}

TEST(KRXServerDACPPeers, APlayWhoseQueryNeverEndsIsAnswered500After30Seconds) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    SharedDen den;
    den.client->setSongs("xyz");
    // From here on the library takes queries but does not answer them.
    den.client->hold = true;
    // The run loop is turned without waiting: under a manual clock a wait's limit would not come.
    auto turnUntil = [](const std::function<bool()>& done) {
        // Measured on the system's steady clock, which the manual clock of this test does not hold
        // up. A condition that stays false thus ends in a failed check and not in an endless loop.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            pf::RunLoop::main()->runOnce(0);
            std::this_thread::yield();
        }
        return done();
    };
    // Set up before the request is sent, so that the server's time limit for it is counted by this
    // clock. The limit that curl has of its own runs on real time in another process.
    ManualClockScope clock;
    const std::string out = remote.box.root.pathFor("held");
    RunningBox::Child curl({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "30", "-H", kRemote[0],
                            remote.box.url("/ctrl-int/1/playspec?session-id=" + remote.session + "&" +
                                           SharedDen::kArguments + "&container-spec='dmap.persistentid:0x9'")},
                           out);
    // The clock may be moved only once the query has reached the library. Moved earlier, the time
    // would pass before the limit had begun.
    ASSERT_TRUE(turnUntil([&] { return den.client->lastQuery != nullptr || curl.ended(); }));
    ASSERT_FALSE(curl.ended()) << readFile(out);
    // The two steps close in on the limit: 29.9 s must still leave the request open, and 29.9 +
    // 0.2 = 30.1 s must end it.
    clock.advance(29.9);
    for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
    EXPECT_FALSE(curl.ended()) << "still waiting for the library";
    clock.advance(0.2);
    ASSERT_TRUE(turnUntil([&] { return curl.ended(); }));
    EXPECT_EQ(readFile(out), "500");
    // The library's late answer neither answers again nor plays.
    den.client->answerHeld();
    for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
    // No player was set in this test, so one that appears here could only come from the late
    // answer.
    EXPECT_FALSE(remote.players.player) << "nothing played after the answer";
}

TEST(KRXServerDACPPeers, TheSongThatPlaysSeedsANewStationWithoutAQuery) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    auto radio = pf::make<RadioDouble>();
    auto player = pf::make<shtest::DACPPlayer>();
    remote.players.player = player;
    auto track = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(radio));
    // The same number that the second request below sends as 0x5. The first sends 0x6, which does
    // not fit the playing track.
    track->setValueWithoutTransactionForProperty(pf::Value(int64_t(5)), kKRXDataPropertyID);
    player->item = assetOf(track);
    const std::string radioTrack = "database-spec='dmap.persistentid:0x2'&item-spec='dmap.itemid:";
    // The radio's tracks are never looked up: only the playing one is found.
    EXPECT_EQ(remote.control("add-lumora-radio-station", radioTrack + "0x6'").status, 404);
    EXPECT_EQ(remote.control("add-lumora-radio-station", radioTrack + "0x5'").status, 919)
        << "found; the radio service is not there to make the station";
    // Checked for both requests together: neither the match nor the failure asked the radio
    // service.
    EXPECT_EQ(radio->queries, 0);
    radio->restore();
}

namespace {

// The music screens' vocabulary as far as the remote's queries use it.
struct VocabularyDouble final : MusicLibraryQueriesInterface {
    VocabularyDouble() { setShared(this); }
    ~VocabularyDouble() override { setShared(nullptr); }
    // A marker property under an invented name, so that a query tells whether it passed through
    // here.
    void addPropertiesForSongsQuery(KRXDataQuery* query) override { query->addProperty("songProperties"); }
    // Also a marker. Its value is the audiobook argument itself, which lets the test read how the
    // server called this method.
    pf::Ref<KRXDataQueryFilter> songsAndMusicVideosFilterWithAudiobook(bool audiobooks) override {
        return KRXDataQueryFilter::filterWithPropertyOpValue("songsOnly", 0, pf::Value(audiobooks));
    }
    void addLumoraLPFilterToQuery(KRXDataQuery* query) override {
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue("noExtras", 0, pf::Value(true)));
    }
    // This and the two below give no query, as the requests in the test do not depend on them.
    pf::Ref<KRXDataQuery> newSongsQueryWithPropertiesForArtist(const KRXDataCollection*) override { return nullptr; }
    pf::Ref<KRXDataQuery> newItemsQueryForAlbum(const KRXDataCollection*) override { return nullptr; }
    pf::Ref<KRXDataQuery> newItemsQueryForPlaylist(const KRXDataCollection*) override { return nullptr; }
};

bool hasProperty(const KRXDataQuery& query, const char* property) {
    // Kept in a local so that both ends of the search belong to one list.
    const auto properties = query.properties();
    return std::find(properties.begin(), properties.end(), property) != properties.end();
}

}  // namespace

TEST(KRXServerDACPPeers, TheMusicVocabularyShapesTheAddAndSeedQueries) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    SharedDen den;
    den.client->setSongs("xyz");
    const std::string add = "command=add&mode=0&" + std::string(SharedDen::kArguments) + "&query='dmap.itemid:502'";
    const std::string seed = "command=startmerrow&clear-previous=1&" + std::string(SharedDen::kArguments) +
                             "&query='dmap.itemid:501'";
    // The same two requests run without the vocabulary and then with it, so the first pass shows
    // that the queries also work bare.
    for (bool installed : {false, true}) {
        // Created only in the second pass and destroyed at the end of it, which takes the
        // registration away again.
        std::optional<VocabularyDouble> vocabulary;
        if (installed) vocabulary.emplace();
        EXPECT_EQ(remote.control("playqueue-edit", add).status, 204) << installed;
        ASSERT_TRUE(den.client->lastQuery);
        // Refers to the query that the library holds as its last one. The seed request further
        // down replaces that query, so everything wanted from this one has to be read before it.
        const KRXDataQuery& added = *den.client->lastQuery;
        EXPECT_EQ(added.filterValueForProperty("songsOnly"), installed ? pf::Value(true) : pf::Value())
            << "songs, music videos and audiobooks";
        EXPECT_EQ(added.filterValueForProperty("noExtras"), installed ? pf::Value(true) : pf::Value());
        EXPECT_EQ(added.filterValueForProperty(kKRXDataPropertyDAAPItemID), pf::Value(int64_t(502)))
            << "a shared library's items go by their DAAP ids";
        // Mixes start while a library item plays.
        remote.players.player = pf::make<shtest::DACPPlayer>();
        // Plays "z" while the seed named is 501, "x". With the two different, the mix is not one
        // that follows the playing song.
        remote.players.player->item = assetOf(den.client->songs[2].objectValueAs<KRXDataItem>());
        EXPECT_EQ(remote.control("playqueue-edit", seed).status, 204) << installed;
        EXPECT_EQ(hasProperty(*den.client->lastQuery, "songProperties"), installed);
    }
}

// A client that reads "content-codes" first and decodes by that listing alone decodes every
// answer: DAAP (server information old and new, login, databases, listings, browse, updates, an
// error) and remote control (the control interface, properties, play status, the queue, sources).
TEST(KRXServerDACPPeers, EveryAnswerDecodesByTheContentCodesListing) {
    if (!shtest::inFreshProcess()) return;
    RemoteBox remote;
    ASSERT_FALSE(remote.session.empty());
    // A shorter name for the same box, so the requests of both kinds go to one server.
    RunningBox& box = remote.box;
    RunningBox::Answer codes = box.get("/content-codes");
    ASSERT_EQ(codes.status, 200);
    ASSERT_EQ(codes.body.compare(0, 4, "mccr"), 0);

    // A session of its own for the DAAP requests; the remote control requests below go on using
    // the remote's.
    const std::string daap = box.login();
    ASSERT_FALSE(daap.empty());
    const std::string s = "?session-id=" + daap;
    const std::string fields = "&meta=dmap.itemid,dmap.itemname,dmap.itemkind,dmap.persistentid,daap.songalbum,"
                               "daap.songartist,daap.songtime,daap.songtracknumber,daap.songgenre,daap.songcomposer,"
                               "daap.songalbumartist,daap.songalbumid,daap.songartistid,daap.songuserrating,"
                               "dmap.containeritemid";
    std::vector<std::string> bodies;
    // Collects the body for the check at the end. An empty body is a failure here, because it
    // holds nothing to decode and would otherwise pass unnoticed.
    auto keep = [&](const RunningBox::Answer& answer, const std::string& what) {
        EXPECT_FALSE(answer.body.empty()) << what << " answered " << answer.status << " without a body";
        bodies.push_back(answer.body);
    };
    keep(box.get("/server-info"), "server-info");
    keep(box.get("/server-info", false, {"Client-KRX-Sharing-Version: 3.12"}), "server-info of a new client");
    keep(box.get("/login"), "login");
    keep(box.get("/databases" + s), "databases");
    // The session number is not the one just given, so the body of an error is among those
    // collected.
    keep(box.get("/databases?session-id=999"), "an unknown session");
    keep(box.get("/update" + s + "&revision-number=1"), "update");
    keep(box.get("/databases/1/containers" + s + "&meta=dmap.itemid,dmap.itemname,dmap.persistentid,"
                 "com.zelto.lumora.special-playlist"),
         "containers");
    keep(box.get("/databases/1/items" + s + fields + "&sort=name&include-sort-headers=1"), "items");
    keep(box.get("/databases/1/containers/" + std::to_string(kKRXCloudBasePlaylistID) + "/items" + s + fields),
         "a playlist's items");
    keep(box.get("/databases/1/browse/genres" + s), "genres");
    keep(box.get("/databases/1/groups" + s + "&group-type=albums&meta=dmap.itemid,dmap.itemname,dmap.itemcount"),
         "album groups");
    keep(box.get("/databases/1/groups" + s + "&group-type=artists&meta=dmap.itemid,dmap.itemname"), "artist groups");
    keep(box.get("/ctrl-int"), "ctrl-int");

    QueueOfSongs queue(remote.players);
    // A song that plays and two that are queued fill the play status and the queue listing, so
    // that more kinds of element are there to be decoded.
    queue.reset("abcd", 0, 2);
    remote.players.player->state = 3;
    // Asks for all these properties at once, to bring as many tags as possible into one answer.
    keep(remote.control("getproperty", "properties=dacp.playerstate,dacp.nowplaying,dacp.playingtime,dmcp.volume,"
                                       "dacp.volumecontrollable,dacp.availableshufflestates,dacp.availablerepeatstates,"
                                       "dacp.shufflestate,dacp.repeatstate,dacp.fullscreenenabled,dacp.fullscreen,"
                                       "dacp.visualizerenabled,dacp.visualizer"),
         "getproperty");
    keep(remote.control("playstatusupdate", "revision-number=1"), "play status");
    keep(remote.control("playqueue-contents", "span=2", "1.2"), "the queue");
    keep(remote.control("lintrosourcesupdate", "revision-number=0"), "sources");

    const std::string undecoded = box.undecodedByContentCodes(codes.body, bodies);
    // The result starts with a line that opens with "listed" and a tab. Without it the check did
    // not run as expected, and the comparison below would say nothing.
    ASSERT_EQ(undecoded.rfind("listed\t", 0), 0u) << undecoded;
    // Whatever follows the first line names an element that did not decode. If there were no line
    // break, npos + 1 would wrap to 0 and the whole text would be compared, so that case fails as
    // well.
    EXPECT_EQ(undecoded.substr(undecoded.find('\n') + 1), "") << "every element decodes by the listing";

    // The rentals' one container alone keeps its eight-byte 'miid': a client that reads it by
    // the listed four bytes reads its high word.
    const std::string rentals = box.undecodedByContentCodes(codes.body, {box.get("/databases/3/containers" + s).body});
    // The line wanted names the tag and its eight bytes of length.
    EXPECT_NE(rentals.find("\tmiid\t8\n"), std::string::npos) << rentals;
    // Two line breaks are the heading and a single report, so nothing else in this answer goes
    // against the listing.
    EXPECT_EQ(std::count(rentals.begin(), rentals.end(), '\n'), 2) << rentals;
}
