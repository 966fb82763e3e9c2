/*
 * Follows a play request from a location, a play spec, a file or a playlist entry to the handler
 * that a plug-in provides. The fake plug-in's log shows which passes were asked and with which
 * extension, while a handler set on the database records how locations were prepared. Opening
 * prepares the location, tries a remembered plug-in index, then asks the registered plug-ins; the
 * taker's index is stored in the location for the next opening. Results come back in two ways, as
 * a handler or index and as a separate status, and the tests check both.
 */
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/players/LMPlayRequest.h"
#include "mediacore/players/PlayerHandler.h"
#include "mediacore/runtime/LMFileRef.h"

#include "tests/mediacore/support/ContextFixture.h"
#include "tests/mediacore/support/FakePlayPlugin.h"

#include <gtest/gtest.h>

#include <fstream>

using mctest::FakePlayPlugin;
using mctest::FakePlayRow;

namespace {

// The options each preparation of a location came with.
struct PreparationLog {
    std::vector<uintptr_t> options;
    // Notes the second word of a 'tdpl' block and then passes the message on to the default
    // handler, as it does with other messages, so the database behaves as usual. The refcon is the
    // address of the log, which must outlive the database's use of this handler.
    static OSStatus handle(LMDatabase* database, LMFourCharCode message, void* block, uintptr_t refcon) {
        if (message == LMFourCC("tdpl"))
            reinterpret_cast<PreparationLog*>(refcon)->options.push_back(static_cast<LMDatabaseMessageBlock*>(block)->words[1]);
        return LMDatabaseDefaultHandler(database, message, block);
    }
};

// The preparation log is a fixture member, so it still exists when cleanup() runs in TearDown.
class PlayRequestTest : public mctest::ContextFixture {
protected:
    void SetUp() override {
        create();
        fake = std::make_unique<FakePlayPlugin>(context);
        ASSERT_EQ(LMDatabaseCreate(context, LMFourCC("lib "), &database), 0);
        LMDatabaseSetHandler(database, &PreparationLog::handle, reinterpret_cast<uintptr_t>(&preparations));
    }
    void TearDown() override {
        cleanup();
        fake.reset();
    }
    // Makes an HTTP track and returns its first location. The check is an EXPECT because a fatal
    // ASSERT cannot be used in a function that returns a value.
    LMTrackLocation* stream(const char* url) {
        LMTrack* track = LMTrackCreate(database, kLMLocationHTTP, nullptr, nullptr, 0, 0);
        EXPECT_EQ(LMTrackLocationSetLocationString(track->locations, url), 0);
        return track->locations;
    }
    // A row that accepts one extension on passes 1, 2, 4 and 8. The "Declines" rows set no pass
    // bits and so take nothing.
    static FakePlayRow taker(int32_t index, LMFourCharCode extension) {
        FakePlayRow row{"Taker", index};
        row.extensions = {extension};
        row.passBits = 0xF;
        return row;
    }

    std::unique_ptr<FakePlayPlugin> fake;
    LMDatabase* database = nullptr;
    PreparationLog preparations;
};

TEST_F(PlayRequestTest, ARememberedGenericPluginAnswers9027AndSkipsTheLastPass) {
    ASSERT_EQ(fake->add({"Declines", 7}), 0);
    LMTrackLocation* location = stream("http://127.0.0.1/song.mp3?x=1");
    // Index 4 is planted by hand and no registered plug-in has it; the one present has 7.
    location->playPlugin = 4;
    OSStatus status = 0;
    EXPECT_EQ(LMTrackLocationOpenPlayerSimple(location, 0, &status), nullptr);
    EXPECT_EQ(status, kLMPlayGenericPluginFailed);
    // The passes end after 1 and 4. The second round of 1, 2 and 8, which the next test sees, does
    // not happen here.
    EXPECT_EQ(fake->passBits(), (std::vector<uint32_t>{1, 4}));
    // Failure does not forget the remembered index.
    EXPECT_EQ(location->playPlugin, 4);
}

TEST_F(PlayRequestTest, NoTakerAnswers9031AfterBothCreationPasses) {
    ASSERT_EQ(fake->add({"Declines", 7}), 0);
    LMTrackLocation* location = stream("http://127.0.0.1/song.mp3?x=1");
    OSStatus status = 0;
    EXPECT_EQ(LMTrackLocationOpenPlayer(location, 0, 0, 0, &status), nullptr);
    EXPECT_EQ(status, kLMPlayNoHandler);
    // Two choices in a row: the first asks 1 and 4, the second 1, 2 and 8. Bit 1 appears twice
    // because each choice begins with it.
    EXPECT_EQ(fake->passBits(), (std::vector<uint32_t>{1, 4, 1, 2, 8}));
    EXPECT_EQ(location->playPlugin, 0);

    // An invalid location says so; a preparation's failure is the answer.
    EXPECT_EQ(LMTrackLocationOpenPlayerSimple(nullptr, 0, &status), nullptr);
    EXPECT_EQ(status, kLMParamErr);
    // A file location with no file given cannot be prepared, and that status comes out in place of
    // kLMPlayNoHandler.
    LMTrack* file = LMTrackCreate(database, kLMLocationFILE, nullptr, nullptr, 0, 0);
    EXPECT_EQ(LMTrackLocationOpenPlayerSimple(file->locations, 0, &status), nullptr);
    EXPECT_EQ(status, kLMPlayLocationNotUsable);
}

TEST_F(PlayRequestTest, TheTakerIsRememberedAndAskedDirectlyNextTime) {
    ASSERT_EQ(fake->add({"Declines", 5}), 0);
    ASSERT_EQ(fake->add(taker(7, LMFourCC("MP3 "))), 0);
    LMTrackLocation* location = stream("http://127.0.0.1/song.mp3?x=1");
    OSStatus status = 1;
    std::shared_ptr<PlayerHandler> handler = LMTrackLocationOpenPlayerSimple(location, 0, &status);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(handler->pluginIndex(), 7);
    EXPECT_EQ(handler->kind(), kLMLocationHTTP);
    EXPECT_EQ(location->playPlugin, 7);
    // The address has 29 characters; the terminator is not part of the comparison.
    EXPECT_EQ(std::memcmp(handler->playSpec()->url, "http://127.0.0.1/song.mp3?x=1", 29), 0);
    EXPECT_EQ(handler->sharedFromThis(), handler);
    EXPECT_EQ(handler->findLocation(), location);

    fake->log.clear();
    std::shared_ptr<PlayerHandler> again = LMTrackLocationOpenPlayerSimple(location, 0, &status);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pluginIndex(), 7);
    // The stored index 7 leads straight to the plug-in, so not even the declining one registered
    // before it is asked.
    EXPECT_TRUE(fake->heard("can ").empty());
}

TEST_F(PlayRequestTest, AStrictIndexThatNamesNoPluginIsRefused) {
    ASSERT_EQ(fake->add(taker(7, LMFourCC("MP3 "))), 0);
    // The request is filled by hand and goes straight to the creation step, past the preparation
    // that would set these fields.
    LMPlayRequest request{};
    request.context = context;
    request.location = stream("http://127.0.0.1/song.mp3");
    request.pluginIndex = 12;
    request.pluginStrict = 1;
    std::shared_ptr<PlayerHandler> handler;
    OSStatus status = 0;
    // The result is the index of the chosen plug-in, or 0 for none; the reason is in the status.
    EXPECT_EQ(LMPlayRequestCreateHandler(&request, 2, &handler, &status), 0);
    EXPECT_EQ(status, kLMParamErr);
    EXPECT_EQ(handler, nullptr);
    EXPECT_TRUE(fake->heard("can ").empty());
    // Not strict: the others are asked.
    request.pluginStrict = 0;
    EXPECT_EQ(LMPlayRequestCreateHandler(&request, 2, &handler, &status), 7);
    EXPECT_NE(handler, nullptr);
    // A media class without capability bits chooses nothing and says nothing is wrong.
    request.capabilities = 0x5;
    // Again 0, but with status 0, whereas the strict refusal above gave 0 with kLMParamErr. A
    // caller has to read both values to tell the two apart.
    EXPECT_EQ(LMPlayRequestCreateHandler(&request, 4, &handler, &status), 0);
    EXPECT_EQ(status, 0);
}

TEST_F(PlayRequestTest, ATrackMarkedAsM4AIsAskedForWithThatCode) {
    ASSERT_EQ(fake->add({"Declines", 7}), 0);
    LMTrackLocation* location = stream("http://127.0.0.1/song.mp3");
    // The flag outranks the address: the URL ends in .mp3, yet the plug-in is asked about "M4A ".
    location->track->flags |= 0x2000;
    (void)LMTrackLocationOpenPlayerSimple(location, 0);
    ASSERT_FALSE(fake->heard("can ").empty());
    EXPECT_EQ(fake->heard("can ")[0]->params.can.extensionCode, LMFourCC("M4A "));
    fake->log.clear();
    location->track->flags &= ~0x2000u;
    (void)LMTrackLocationOpenPlayerSimple(stream("http://127.0.0.1/song.mp3"), 0);
    EXPECT_EQ(fake->heard("can ")[0]->params.can.extensionCode, LMFourCC("MP3 "));
}

TEST_F(PlayRequestTest, FilesArePlayableWhenAPluginTakesTheirExtension) {
    ASSERT_EQ(fake->add(taker(7, LMFourCC("MP3 "))), 0);
    for (const char* name : {"a.mp3", "a.xyz"}) {
        SCOPED_TRACE(name);
        std::string path = root.pathFor(name);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a reference to it is made. Its content is a single letter, which leaves the extension to
        // decide.
        std::ofstream(path) << "x";
        LMFileRef file{};
        ASSERT_EQ(LMFileRefFromPath(path.c_str(), &file), 0);
        EXPECT_EQ(LMFileCanBePlayed(context, &file, 0), std::string(name) == "a.mp3");
    }
    EXPECT_TRUE(fake->heard("play").empty());  // nothing was opened
    EXPECT_EQ(fake->heard("can ")[0]->params.can.kind, kLMLocationFILE);
}

// No plug-in is registered here. The openings find no taker, but the location is prepared before
// that matters, and the preparation is what is checked.
TEST_F(PlayRequestTest, PlaybackOpeningsPrepareWithOptions66) {
    LMTrackLocation* location = stream("http://127.0.0.1/song.mp3");
    (void)LMTrackLocationOpenPlayerForPlayback(location);
    ASSERT_FALSE(preparations.options.empty());
    EXPECT_EQ(preparations.options[0], 66u);
    // Option 0x10 skips the location's own preparation.
    preparations.options.clear();
    (void)LMTrackLocationOpenPlayerSimple(location, 0x10);
    EXPECT_TRUE(preparations.options.empty());
}

TEST_F(PlayRequestTest, APlaySpecWithoutALocationOpensThroughTheChoice) {
    ASSERT_EQ(fake->add(taker(7, LMFourCC("MP3 "))), 0);
    LMTrackLocation* location = stream("http://127.0.0.1/song.mp3");
    location->state = 1;
    LMPlaySpec spec{};
    ASSERT_EQ(LMTrackLocationGetPlaySpec(location, &spec), 0);
    OSStatus status = 1;
    // The play spec alone names its extension, so the plug-in that takes it is chosen, and the
    // handler finds the library location again through the play spec's reference.
    std::shared_ptr<PlayerHandler> handler = LMPlaySpecOpenPlayer(context, kLMLocationHTTP, &spec, 0, &status);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(handler->pluginIndex(), 7);
    EXPECT_EQ(fake->heard("can ").back()->params.can.extensionCode, LMFourCC("MP3 "));
    EXPECT_EQ(handler->findLocation(), location);
    EXPECT_EQ(handler->locationDatabase(), database);
    EXPECT_EQ(LMContextFindLocationForPlaySpec(context, spec.locationReference, kLMLocationHTTP, &spec), location);
}

TEST_F(PlayRequestTest, APlaylistEntryPlaysItsTracksLocation) {
    ASSERT_EQ(fake->add(taker(7, LMFourCC("MP3 "))), 0);
    LMPlaylist* playlist = nullptr;
    ASSERT_EQ(LMPlaylistCreate(database, LMFourCC("file"), 0, nullptr, &playlist), 0);
    LMPlaylistEntry* entry = LMPlaylistAddTrackForURL(playlist, "http://127.0.0.1/song.mp3", nullptr);
    ASSERT_NE(entry, nullptr);
    LMPlayRequest request{};
    request.context = context;
    request.entry = entry;
    // From context and entry alone, preparation fills in the location, its kind, the extension
    // code and the capabilities, 15 being the four lowest bits together.
    ASSERT_TRUE(LMPlayRequestPrepare(&request, true));
    EXPECT_EQ(request.location, entry->track->locations);
    EXPECT_EQ(request.kind, kLMLocationHTTP);
    EXPECT_EQ(request.extensionCode, LMFourCC("MP3 "));
    EXPECT_EQ(request.capabilities, 15u);
    std::shared_ptr<PlayerHandler> handler;
    OSStatus status = 1;
    // Run returns the taker's index, just as the creation step does.
    EXPECT_EQ(LMPlayRequestRun(&request, &handler, &status), 7);
    EXPECT_EQ(status, 0);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->findLocation(), entry->track->locations);

    // An entry outside a playlist, or nothing at all, prepares nothing.
    LMPlayRequest orphan{};
    // A copy is detached, so the real entry stays in its playlist.
    LMPlaylistEntry loose = *entry;
    loose.playlist = nullptr;
    orphan.entry = &loose;
    EXPECT_FALSE(LMPlayRequestPrepare(&orphan, false));
    LMPlayRequest empty{};
    EXPECT_FALSE(LMPlayRequestPrepare(&empty, false));
    // Running a request that cannot be prepared yields index 0 and kLMPlayNoHandler, not a
    // parameter error.
    EXPECT_EQ(LMPlayRequestRun(&empty, &handler, &status), 0);
    EXPECT_EQ(status, kLMPlayNoHandler);
}

}  // namespace
