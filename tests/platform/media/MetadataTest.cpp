/*
 * Writes small audio files with known tags and checks what PFURLAsset and PFMetadataItem read from
 * them. Most of the tests follow one path: make a file, load the asset's keys asynchronously while
 * the main loop runs, then look at the values once the completion has come. The last test needs no
 * file and asks single items for their typed values directly.
 */
#include "platform/foundation/FileSystem.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/PFURLAsset.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/media/TimedMetadataStream.h"

#include <gtest/gtest.h>

namespace {

using vtest::id3Tag;

// `claimed` is handed to id3Frame to give the frame a size other than that of its body; the
// damaged frame below uses it.
std::string frame(const std::string& id, const std::string& body, uint32_t claimed = 0) {
    return vtest::id3Frame(id, body, claimed);
}

// Loads the metadata of the file at `path` and returns its items. The main loop has to run until
// the completion sets `done`, as the reading is asynchronous. The checks here are EXPECT and not
// ASSERT because a fatal check can return only from a function without a result; after a failure
// the caller still gets whatever list there is.
std::vector<pf::Ref<PFMetadataItem>> loadMetadata(const std::string& path) {
    auto asset = PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(path));
    bool done = false;
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"metadata", "availableMetadataFormats"}, [&] { done = true; });
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return done; }));
    EXPECT_EQ(asset->statusOfValueForKeyError("metadata"), PFKeyValueStatusLoaded);
    return PFMetadataItem::itemsOfValue(asset->metadata());
}

}  // namespace

TEST(Metadata, ID3FramesGiveTheirValuesAndInfoAndADamagedFrameIsDroppedAlone) {
    vtest::TestRoot root;
    std::string audio = vtest::TestMedia::mp3(root.path(), "plain.mp3", 1);
    ASSERT_FALSE(audio.empty());
    // The lengths are given explicitly because these bodies begin with or contain zero bytes, at
    // which a plain literal would end. In PRIV the first zero closes the owner's name, which
    // leaves 0, 0, 0, 1 as its data. TPE1 has a body of four bytes but claims 1000.
    std::string frames = frame("TIT2", std::string("\0T", 2)) +
                         frame("WXXX", std::string(1, '\0') + "artworkURL_1920x" + std::string(1, '\0') + "http://127.0.0.1/a.jpg") +
                         frame("PRIV", "com.zelto.radio.explicit" + std::string("\0\0\0\0\x01", 5)) +
                         frame("TPE1", std::string("\0Art", 4), 1000);
    // The tag goes in front of the audio, where an ID3v2 tag is looked for.
    std::string mp3 = id3Tag(frames) + *pf::readTextFile(audio);
    std::string path = root.path() + "/tagged.mp3";
    ASSERT_TRUE(pf::writeFileAtomically(path, mp3));

    auto items = loadMetadata(path);
    // Four frames were written and three come back: the one that claims more bytes than it has is
    // missing, and the frames before it are kept.
    ASSERT_EQ(items.size(), 3u);
    // Expects exactly one item of the key and returns it, or null when there is none, so each use
    // below asserts the pointer before reading through it.
    auto one = [&](const char* key) {
        auto found = PFMetadataItem::metadataItemsFromArrayWithKeyKeySpace(items, pf::Value(key), PFMetadataKeySpaceID3);
        EXPECT_EQ(found.size(), 1u) << key;
        return found.empty() ? nullptr : found[0];
    };
    auto title = one("TIT2");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->stringValue(), "T");
    EXPECT_EQ(title->commonKey(), PFMetadataCommonKeyTitle);
    auto link = one("WXXX");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->stringValue(), "http://127.0.0.1/a.jpg");
    EXPECT_EQ(link->extraAttributes()[PFMetadataExtraAttributeInfoKey].stringValue(), "artworkURL_1920x");
    auto priv = one("PRIV");
    ASSERT_TRUE(priv);
    // The data begins after the zero that ends the owner's name; that name is found in the info
    // attribute instead.
    EXPECT_EQ(priv->dataValue(), (pf::Bytes{0, 0, 0, 1}));
    EXPECT_EQ(priv->extraAttributes()[PFMetadataExtraAttributeInfoKey].stringValue(), "com.zelto.radio.explicit");
    EXPECT_EQ(priv->statusOfValueForKeyError("value"), PFKeyValueStatusLoaded);
    EXPECT_TRUE(PFMetadataItem::metadataItemsFromArrayWithKeyKeySpace(items, pf::Value("TPE1"), "").empty());
}

TEST(Metadata, AnM4ATitleIsAStoreFormatItem) {
    vtest::TestRoot root;
    std::string path = vtest::TestMedia::m4a(root.path(), "song.m4a", 1, "Song Title");
    ASSERT_FALSE(path.empty());
    auto items = loadMetadata(path);
    auto titles = PFMetadataItem::metadataItemsFromArrayWithKeyKeySpace(items, pf::Value("\xC2\xA9nam"), PFMetadataKeySpaceStore);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0]->stringValue(), "Song Title");
    EXPECT_EQ(titles[0]->commonKey(), PFMetadataCommonKeyTitle);
    // The format's name is this system's own.
    EXPECT_EQ(pf::readMetadataOfFile(path).formats, std::vector<std::string>{"com.zelto.storemetadata"});
}

TEST(Metadata, ATrackGainInTheTagsIsTheAssetsSoundCheckNormalization) {
    vtest::TestRoot root;
    const std::string mp3 = vtest::TestMedia::mp3(root.path(), "gain.mp3", 1);
    const std::string ogg = root.path() + "/gain.ogg";
    const std::string plain = vtest::TestMedia::mp3(root.path(), "plain.mp3", 1);
    std::string out;
    ASSERT_TRUE(vtest::TestMedia::run("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:duration=1 -c:a libvorbis '" +
                                      ogg + "'", &out)) << out;
    // An independent tagger writes the gains: an ID3 user text frame, a Vorbis comment.
    const std::string script =
        "from mutagen.id3 import ID3, TXXX\n"
        "from mutagen.oggvorbis import OggVorbis\n"
        "t = ID3()\n"
        "t.add(TXXX(encoding=3, desc='REPLAYGAIN_TRACK_GAIN', text='-6.50 dB'))\n"
        "t.save('" + mp3 + "')\n"
        "v = OggVorbis('" + ogg + "')\n"
        "v['REPLAYGAIN_TRACK_GAIN'] = '+2.25 dB'\n"
        "v.save()\n";
    // The script is passed to the shell inside double quotes, so its own strings must use single
    // quotes; a double quote in it would end the argument early.
    ASSERT_TRUE(vtest::TestMedia::run("/usr/bin/python3 -c \"" + script + "\"", &out)) << out;
    struct {
        std::string path;
        // The last case is an untagged file: its gain is 0, and the key still counts as loaded,
        // not as failed.
        float decibels;
    } cases[] = {{mp3, -6.5f}, {ogg, 2.25f}, {plain, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto asset = PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(c.path));
        bool done = false;
        asset->loadValuesAsynchronouslyForKeysCompletionHandler({"preferredSoundCheckVolumeNormalization"}, [&] { done = true; });
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return done; }));
        EXPECT_EQ(asset->statusOfValueForKeyError("preferredSoundCheckVolumeNormalization"), PFKeyValueStatusLoaded);
        EXPECT_FLOAT_EQ(asset->preferredSoundCheckVolumeNormalization(), c.decibels);
    }
}

TEST(Metadata, TypedReadingsOfAValueAreNullForValuesOfOtherTypes) {
    struct Case {
        pf::Value value;
        const char* loadedAs;  // the one typed key that answers it
    };
    const Case cases[] = {
        {pf::Value("T"), "stringValue"},
        {pf::Value(int64_t(1)), "numberValue"},
        {pf::Value(pf::Bytes{0, 0, 0, 1}), "dataValue"},
        {pf::Value(pf::Date::dateWithTimeIntervalSince1970(1e9)), "dateValue"},
    };
    // Each of the four values is asked for under all four typed keys, sixteen readings in all.
    // Every key reports itself loaded; the one that fits gives the value and the other three give
    // null. A caller therefore can't tell a value of another type from the status and must look at
    // the value.
    for (const auto& c : cases) {
        auto item = pf::make<PFMetadataItem>(pf::Value("KEY"), PFMetadataKeySpaceID3, c.value);
        for (const char* key : {"stringValue", "numberValue", "dataValue", "dateValue"}) {
            EXPECT_EQ(item->statusOfValueForKeyError(key), PFKeyValueStatusLoaded) << key;
            EXPECT_EQ(item->valueForKey(key), std::string(key) == c.loadedAs ? c.value : pf::Value()) << c.loadedAs << " " << key;
        }
    }
    auto item = pf::make<PFMetadataItem>(pf::Value("KEY"), PFMetadataKeySpaceID3, pf::Value("T"));
    pf::Ref<pf::Error> error;
    // A key that items do not have is different from a value of another type: its status is
    // failed, and the error is filled in.
    EXPECT_EQ(item->statusOfValueForKeyError("duration", &error), PFKeyValueStatusFailed);
    EXPECT_TRUE(error);
}
