/*
 * Gives the sorting tests a fixture with a new database, known sort prefixes and helpers that
 * build tracks and read back their sort text. The base SetUp runs first because the prefixes are
 * written into the inherited context, and the database is made after they are in place. Tracks are
 * created in that database.
 */
#pragma once

#include "mediacore/library/LMSortText.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackCompare.h"

#include "tests/mediacore/library/LibraryTestSupport.h"
#include "tests/mediacore/support/UStr.h"

#include <cstring>
#include <initializer_list>
#include <string>

namespace mctest {

// A 'lib ' database whose context has the sort prefixes "The", "A" and "L'" in their stored
// form (a prefix ending in a letter keeps a trailing blank), and collation read afresh.
class SortDatabaseTest : public LibraryContextTest {
protected:
    void SetUp() override {
        LibraryContextTest::SetUp();
        // Collation options live outside the fixture, so they are dropped here and again after
        // teardown; otherwise one test's options could reach the next.
        LMSortForgetCollationOptions();
        setPrefixes({u"The ", u"A ", u"L'"});
        database = makeDatabase("lib ");
        ASSERT_NE(database, nullptr);
    }
    void TearDown() override {
        LibraryContextTest::TearDown();
        LMSortForgetCollationOptions();
    }
    // Replaces the whole list, freeing the array before it. The length counts UTF-16 units but the
    // copy counts bytes: u"The " gives length 4 and copies 8 bytes.
    void setPrefixes(std::initializer_list<std::u16string_view> prefixes) {
        delete[] context->sortPrefixes;
        context->sortPrefixes = new LMSortPrefix[prefixes.size()]();
        context->sortPrefixCount = int32_t(prefixes.size());
        int i = 0;
        for (std::u16string_view p : prefixes) {
            context->sortPrefixes[i].length = uint16_t(p.size());
            std::memcpy(context->sortPrefixes[i].characters, p.data(), p.size() * sizeof(UniChar));
            ++i;
        }
    }
    LMTrack* newTrack(std::u16string_view name = u"", std::u16string_view artist = u"", std::u16string_view album = u"") {
        LMTrack* track = LMTrackCreate(database, LMFourCC("FILE"), nullptr, nullptr, 0, 0);
        EXPECT_NE(track, nullptr);
        if (!track) return nullptr;
        setText(track, LMTrackText::name, name);
        setText(track, LMTrackText::artist, artist);
        setText(track, LMTrackText::albumName, album);
        return track;
    }
    static void setText(LMTrack* track, LMTrackText field, std::u16string_view text) {
        // Empty text leaves the field unset, so its setter is not even called.
        if (text.empty()) return;
        EXPECT_EQ(LMTrackSetTextQuietly(track, field, UStr(text)), 0);
    }
    static std::u16string sortText(LMTrack* track, int slot) {
        UStr text;
        EXPECT_EQ(LMTrackGetSortText(track, slot, text), 0);
        return text.text();
    }
    static LMBitSet256 setOf(std::initializer_list<uint32_t> ids) {
        LMBitSet256 set{};
        for (uint32_t id : ids) LMBitSet256Add(&set, id);
        return set;
    }

    LMDatabase* database = nullptr;
};

// Reduces a comparison result to -1, 0 or 1, so tests can check order without relying on
// magnitude: -7 gives 0 - 1 = -1.
inline int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace mctest
