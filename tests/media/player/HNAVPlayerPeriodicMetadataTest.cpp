/*
 * Checks how the player turns the ID3 items of its timed metadata into one typed answer per kind:
 * a string, a URL, a number, raw bytes, or std::monostate for nothing. A test puts a list of items
 * into the scripted player's timedMetadataOverride, or leaves it unset, and then asks for a kind.
 * Most requests go through load(), which keeps an answer only if the handler ran before the
 * request returned. An item whose value comes from a loader is asked for directly, as its answer
 * needs the main loop to turn.
 */
#include "media/player/HNAVPlayer.h"

#include "platform/foundation/Thread.h"
#include "platform/media/PFMetadataItem.h"

#include "tests/media/doubles/ScriptedHNAVPlayer.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

// An MP3 whose ID3 frames an independent tagger writes.
std::string taggedMP3(const std::string& folder) {
    // Both an MP3 that could not be made and a tagger that failed come back as an empty path, so
    // callers check for that before reading the file.
    std::string path = vtest::TestMedia::mp3(folder, "station.mp3", 1);
    if (path.empty()) return "";
    // The shell gets this script within double quotes, so the Python keeps to single quotes. The
    // doubled backslashes reach Python as \x00 escapes and make the four bytes 0, 0, 0, 1.
    std::string script =
        "from mutagen.id3 import ID3, TIT2, TALB, TPE1, WXXX, PRIV\n"
        "t = ID3()\n"
        "t.add(TIT2(encoding=3, text='Night Song'))\n"
        "t.add(TALB(encoding=3, text='The Album'))\n"
        "t.add(TPE1(encoding=3, text='The Artist'))\n"
        "t.add(WXXX(encoding=3, desc='artworkURL_640x', url='http://127.0.0.1/640.jpg'))\n"
        "t.add(WXXX(encoding=3, desc='artworkURL_1920x', url='http://127.0.0.1/1920.jpg'))\n"
        "t.add(PRIV(owner='com.zelto.radio.explicit', data=b'\\x00\\x00\\x00\\x01'))\n"
        "t.save('" + path + "')\n";
    std::string out;
    // The system interpreter carries the tagger; a user's own interpreter may not.
    if (!vtest::TestMedia::run("/usr/bin/python3 -c \"" + script + "\"", &out)) return "";
    return path;
}

pf::Value itemsValue(const std::vector<pf::Ref<PFMetadataItem>>& items) {
    pf::Value array = pf::Value::array();
    for (const auto& item : items) array.append(pf::Value(pf::Ref<pf::Object>(item)));
    return array;
}

// The info text tells apart frames that share a key, such as two WXXX links. Without it the item
// gets no extra attributes.
pf::Ref<PFMetadataItem> id3(const char* frame, pf::Value value, const char* info = nullptr) {
    auto item = pf::make<PFMetadataItem>(pf::Value(frame), PFMetadataKeySpaceID3, std::move(value));
    if (info) item->setExtraAttributes(pf::Value::dictionary({{PFMetadataExtraAttributeInfoKey, info}}));
    return item;
}

class HNAVPlayerPeriodicMetadata : public testing::Test {
protected:
    // Lets the player go while the rest of the fixture still stands.
    void TearDown() override { player = nullptr; }
    // The answer, when it came at once.
    std::optional<GXPeriodicMetadataValue> load(GXPeriodicMetadataType type) {
        // The handler writes to this local, so load() suits only items whose value is already
        // there. An empty optional means that no answer came in time; a std::monostate inside it
        // is an answer of nothing.
        std::optional<GXPeriodicMetadataValue> answer;
        player->loadPeriodicMetadataOfTypeWithCompletionHandler(type, [&](const GXPeriodicMetadataValue& v) { answer = v; });
        return answer;
    }
    vtest::TestRoot root;
    pf::Ref<ScriptedHNAVPlayer> player = HNAVPlayer::make<ScriptedHNAVPlayer>();
};

}  // namespace

TEST_F(HNAVPlayerPeriodicMetadata, TheFramesOfATaggedStreamAnswerEachKind) {
    std::string path = taggedMP3(root.path());
    ASSERT_FALSE(path.empty());
    // These items come from the platform's own reader, so the test covers the keys and attributes
    // it gives real frames too.
    player->timedMetadataOverride = itemsValue(pf::readMetadataOfFile(path).items);

    const std::pair<GXPeriodicMetadataType, const char*> texts[] = {
        {GXPeriodicMetadataTypeTitle, "Night Song"}, {GXPeriodicMetadataTypeAlbum, "The Album"},
        {GXPeriodicMetadataTypeArtist, "The Artist"}};
    for (const auto& [type, text] : texts) {
        auto answer = load(type);
        ASSERT_TRUE(answer) << type;
        ASSERT_TRUE(std::holds_alternative<std::string>(*answer)) << type;
        EXPECT_EQ(std::get<std::string>(*answer), text);
    }
    // Of two artwork links, each size finds its own; a size with none finds nothing.
    auto large = load(GXPeriodicMetadataTypeArtworkURL1920);
    ASSERT_TRUE(large && std::holds_alternative<pf::URL>(*large));
    EXPECT_EQ(std::get<pf::URL>(*large).absoluteString(), "http://127.0.0.1/1920.jpg");
    auto medium = load(GXPeriodicMetadataTypeArtworkURL1280);
    // A size without a link still gets its handler called, with nothing in the answer.
    ASSERT_TRUE(medium);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(*medium));
    // The four bytes 0, 0, 0, 1 of the PRIV frame are read as the number 1.
    auto explicitFlag = load(GXPeriodicMetadataTypeExplicit);
    ASSERT_TRUE(explicitFlag && std::holds_alternative<pf::Value>(*explicitFlag));
    EXPECT_EQ(std::get<pf::Value>(*explicitFlag).intValue(), 1);
    for (GXPeriodicMetadataType unknown : {10, 42, -1}) {
        auto none = load(unknown);
        ASSERT_TRUE(none);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(*none)) << unknown;
    }
}

TEST_F(HNAVPlayerPeriodicMetadata, PayloadsOfTheWrongShapeAnswerNothingOrTheirText) {
    player->timedMetadataOverride = itemsValue({id3("PRIV", pf::Value(pf::Bytes{0, 0, 1}), "com.zelto.radio.explicit"),
                                                id3("WXXX", pf::Value(""), "artworkURL_640x"),
                                                id3("PRIV", pf::Value(pf::Bytes{0, 0, 0, 0, 0, 0, 1, 2}), "com.zelto.radio.ping.jingle")});
    // The tagged file's flag has four bytes. Three make no number, not even a partial one.
    auto threeBytes = load(GXPeriodicMetadataTypeExplicit);
    ASSERT_TRUE(threeBytes);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(*threeBytes));
    // This artwork item answers with its text as a std::string, where the tagged file's link gave
    // a pf::URL, so a receiver must be ready for both.
    auto empty = load(GXPeriodicMetadataTypeArtworkURL640);
    ASSERT_TRUE(empty && std::holds_alternative<std::string>(*empty));
    EXPECT_EQ(std::get<std::string>(*empty), "");
    auto jingle = load(GXPeriodicMetadataTypeJinglePing);
    ASSERT_TRUE(jingle && std::holds_alternative<pf::Bytes>(*jingle));
    EXPECT_EQ(std::get<pf::Bytes>(*jingle).size(), 8u);
}

TEST_F(HNAVPlayerPeriodicMetadata, AValueThatLoadsLaterArrivesOnceOnTheMainThread) {
    auto later = PFMetadataItem::metadataItemWithKeyKeySpaceValueLoader(pf::Value("TIT2"), PFMetadataKeySpaceID3,
                                                                       [] { return pf::Value("Streamed Title"); });
    player->timedMetadataOverride = itemsValue({later});
    int calls = 0;
    bool onMain = false;
    std::string title;
    // Bypasses load(), whose local would be gone when the answer comes.
    player->loadPeriodicMetadataOfTypeWithCompletionHandler(GXPeriodicMetadataTypeTitle,
                                                            [&](const GXPeriodicMetadataValue& v) {
                                                                ++calls;
                                                                onMain = pf::Thread::isMainThread();
                                                                if (auto* s = std::get_if<std::string>(&v)) title = *s;
                                                            });
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return calls > 0; }));
    // The condition never holds, so this only keeps the loop turning for a while, in which a
    // second call would show.
    vtest::runMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(title, "Streamed Title");
}

TEST_F(HNAVPlayerPeriodicMetadata, WithoutAReadyItemThereIsNoMetadata) {
    EXPECT_TRUE(player->timedMetadata().isNull());
    auto answer = load(GXPeriodicMetadataTypeTitle);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(*answer));
}
