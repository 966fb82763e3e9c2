#pragma once

#include "mediacore/library/LMAlbum.h"
#include "mediacore/library/LMArtist.h"
#include "mediacore/library/LMStringPool.h"

#include "tests/mediacore/library/SortTestSupport.h"

#include <string>
#include <string_view>
#include <vector>

namespace mctest {

// A sort database whose own broadcasts are heard, with tracks made as a load makes them: texts
// given quietly, waiting in the album root and the catch-all artist entry.
class IndexDatabaseTest : public SortDatabaseTest {
protected:
    void SetUp() override {
        SortDatabaseTest::SetUp();
        databaseLog.listen(&database->sender);
    }
    // What the database announced with the given first letters, each with its entry.
    std::vector<std::pair<std::string, uintptr_t>> heard(std::string_view prefix) const {
        std::vector<std::pair<std::string, uintptr_t>> all;
        for (const HeardMessage& m : databaseLog.heard)
            if (m.code.compare(0, prefix.size(), prefix) == 0) all.emplace_back(m.code, m.argument2);
        return all;
    }
    std::vector<std::string> codes(std::string_view prefix) const {
        std::vector<std::string> all;
        for (const auto& [code, entry] : heard(prefix)) all.push_back(code);
        return all;
    }
    LMTrack* track(std::u16string_view artist, std::u16string_view album, std::u16string_view albumArtist = u"") {
        LMTrack* t = newTrack(u"Song", artist, album);
        if (t) setText(t, LMTrackText::albumArtist, albumArtist);
        return t;
    }
    // Links the track's kind in directly, as a probe would have found it.
    static void setKind(LMTrack* t, uint32_t mediaKind) {
        t->mediaKind = mediaKind;
        LMTrackApplyMediaKindFlags(t, mediaKind);
    }
    std::u16string keyText(int pool, uint32_t key) {
        UStr text;
        EXPECT_EQ(LMStringPoolGetUStr(&database->stringPools[pool], key, text), 0);
        return text.text();
    }
    static std::vector<LMTrack*> albumTracks(LMAlbum* album) {
        std::vector<LMTrack*> all;
        for (LMTrack* t = LMAlbumGetFirstTrack(album); t; t = LMAlbumTrackGetNext(t)) all.push_back(t);
        return all;
    }
    static std::vector<LMTrack*> artistTracks(LMArtist* artist) {
        std::vector<LMTrack*> all;
        for (LMTrack* t = artist->firstTrack; t; t = t->groupNext) all.push_back(t);
        return all;
    }

    MessageLog databaseLog;
};

}  // namespace mctest
