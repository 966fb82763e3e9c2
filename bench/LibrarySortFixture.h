/*
 * Builds one set of random tracks twice, in a library database and in SQLite, so that the two
 * sorts can be timed and their orders compared as lists of track IDs. The constructor does all the
 * filling: sort prefixes first, then tracks, media kinds, the shuffle and last the SQLite copy,
 * which reads the finished sort texts. Both sides compare text through LMTrackCompareStrings with
 * the same context, so that context must outlive the SQLite connection. Cache clearing, ordinals
 * and the SQL index are separate calls, left to the benchmark to choose.
 */
#pragma once

// A 'lib ' database of generated tracks for the sorting benchmarks, with the same rows in an
// in-memory SQLite database stored as UTF-16 under a collation that calls the library's own
// text comparison, so that both sides sort the same texts the same way.

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMSort.h"
#include "mediacore/library/LMSortText.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackCompare.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace vbench {

struct LibrarySortFixture {
    AppContext* context = nullptr;
    LMDatabase* database = nullptr;
    std::vector<LMTrack*> tracks;  // in creation order
    std::vector<void*> shuffled;  // one fixed shuffle of the tracks
    sqlite3* sql = nullptr;

    // Fields the benchmarks sort by: artist, album, disc, track, track ID.
    static constexpr uint32_t kFields[] = {4, 3, 24, 11, 27, 0};

    // The generator is drawn from in a fixed order, so adding, removing or moving a random() call
    // changes all the data after it. The shuffle has a generator of its own and does not disturb
    // the tracks.
    explicit LibrarySortFixture(int count = 100000, uint32_t seed = 45) {
        context = LMContextAlloc();
        static const char16_t* prefixes[] = {u"The ", u"A ", u"L'"};
        context->sortPrefixes = new LMSortPrefix[3]();
        context->sortPrefixCount = 3;
        for (int i = 0; i < 3; ++i) {
            std::u16string p = prefixes[i];
            // Lengths count UTF-16 units and include the space: "The " is 4, while "L'" is 2 and
            // has none. No terminator is copied.
            context->sortPrefixes[i].length = uint16_t(p.size());
            std::memcpy(context->sortPrefixes[i].characters, p.data(), p.size() * sizeof(UniChar));
        }
        (void)LMDatabaseCreate(context, LMFourCC("lib "), &database);
        std::mt19937 random(seed);
        for (int i = 0; i < count; ++i) {
            LMTrack* track = LMTrackCreate(database, LMFourCC("FILE"), nullptr, nullptr, 1, 0);
            // When a track cannot be made the fixture goes on with fewer than `count`; the later
            // steps go by `tracks`, not by `count`.
            if (!track) break;
            const uint32_t artist = random() % 5000, album = random() % 8000;
            setText(track, LMTrackText::name, u"Song " + number(uint32_t(i)));
            // Multiples of 10 start with a non-ASCII letter and multiples of 20 also get an
            // article: 10 gives "Ärtist Zu", 20 gives "The Ärtist Suko". With albums the two
            // overlap only at multiples of 60.
            setText(track, LMTrackText::artist, name(artist % 20 == 0 ? u"The " : u"", artist % 10 == 0 ? u"Ärtist " : u"Artist ", artist));
            setText(track, LMTrackText::albumName, name(album % 20 == 0 ? u"The " : u"", album % 12 == 0 ? u"Álbum " : u"Album ", album));
            // Two discs of 20 numbers leave room for tracks equal in artist, album, disc and
            // number; the track ID then decides their order.
            track->discNumber = uint16_t(1 + random() % 2);
            track->trackNumber = uint16_t(1 + random() % 20);
            tracks.push_back(track);
        }
        // Kinds are worked out on first use and recorded as changes, which would file each track
        // into its album; a loading library is busy, and its pass files them afterwards.
        database->state = 4;
        for (LMTrack* t : tracks) (void)LMTrackGetMediaKind(t, 0);
        database->state = 0;
        shuffled.assign(tracks.begin(), tracks.end());
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(seed + 1));
        fillSQLite();
    }
    // The connection closes first because its collation holds the context pointer, and the context
    // goes last because the database was created with it.
    ~LibrarySortFixture() {
        if (sql) sqlite3_close(sql);
        LMDatabaseDispose(database);
        LMContextFree(context);
    }
    // A copy would share the raw pointers and release them a second time.
    LibrarySortFixture(const LibrarySortFixture&) = delete;
    LibrarySortFixture& operator=(const LibrarySortFixture&) = delete;

    static std::u16string number(uint32_t n) {
        std::string s = std::to_string(n);
        return std::u16string(s.begin(), s.end());
    }
    // Names of letters only, as most artist and album names are: digits take every comparison
    // off the fast path, which would measure the collator rather than the library.
    static std::u16string word(uint32_t n) {
        static const char16_t* syllables[] = {u"ba", u"ko", u"ri", u"ne", u"su", u"ta", u"mo", u"li",
                                              u"da", u"ve", u"zu", u"pa", u"gi", u"ho", u"ny", u"we"};
        std::u16string text;
        // Writes n in base 16, lowest digit first, one syllable a digit, so different numbers give
        // different words: 20 is 4 then 1, "su" and "ko", hence "Suko". The test comes after the
        // body so that 0 still gives "Ba".
        do {
            text += syllables[n % 16];
            n /= 16;
        } while (n);
        // Lower to upper case in ASCII; it relies on each syllable starting with a plain a to z
        // letter.
        text[0] = char16_t(text[0] - 32);
        return text;
    }
    static std::u16string name(const char16_t* article, const char16_t* kind, uint32_t n) {
        return std::u16string(article) + kind + word(n);
    }
    // The text goes in length-prefixed: element 0 holds the count of units and the characters
    // follow from element 1. It must fit in 255 units; the longest names made here have 19.
    static void setText(LMTrack* track, LMTrackText field, const std::u16string& text) {
        UStr255 ustr;
        ustr[0] = UniChar(text.size());
        std::memcpy(ustr + 1, text.data(), text.size() * sizeof(UniChar));
        (void)LMTrackSetTextQuietly(track, field, ustr);
    }
    // The text the comparator orders by: the sort text, else the display text.
    static std::u16string sortText(LMTrack* track, LMTrackSortSlot slot) {
        UStr255 ustr;
        // A failed lookup gives an empty text, which then takes part in the ordering like any
        // other.
        if (LMTrackGetEffectiveSortText(track, slot, ustr) != kLMNoErr) return {};
        return std::u16string(reinterpret_cast<const char16_t*>(ustr + 1), ustr[0]);
    }

    // SQLite passes lengths in bytes and the library counts UTF-16 units, hence the halving. The
    // first argument is the context registered with the collation.
    static int collate(void* context, int aBytes, const void* a, int bBytes, const void* b) {
        return LMTrackCompareStrings(static_cast<AppContext*>(context), static_cast<const UniChar*>(a), aBytes / 2,
                                     static_cast<const UniChar*>(b), bBytes / 2);
    }

    void fillSQLite() {
        sqlite3_open(":memory:", &sql);
        // The encoding can only be chosen before the database has content, so this comes ahead of
        // the table. Stored as UTF-16, the texts reach the collation without conversion.
        exec("PRAGMA encoding = 'UTF-16'");
        // Registered before the table is created, since its columns name the collation.
        sqlite3_create_collation(sql, "library", SQLITE_UTF16, context, &collate);
        exec("CREATE TABLE tracks (id INTEGER, artist TEXT COLLATE library, album TEXT COLLATE library, disc INTEGER, "
             "track INTEGER)");
        exec("BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(sql, "INSERT INTO tracks VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr);
        for (LMTrack* t : tracks) {
            std::u16string artist = sortText(t, LMTrackSortSlot::artist), album = sortText(t, LMTrackSortSlot::album);
            sqlite3_bind_int64(insert, 1, t->trackID);
            // The length is in bytes, two a unit. SQLITE_TRANSIENT makes SQLite copy the text,
            // because a binding survives the reset while these strings end with each pass.
            sqlite3_bind_text16(insert, 2, artist.data(), int(artist.size() * 2), SQLITE_TRANSIENT);
            sqlite3_bind_text16(insert, 3, album.data(), int(album.size() * 2), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 4, t->discNumber);
            sqlite3_bind_int(insert, 5, t->trackNumber);
            sqlite3_step(insert);
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        exec("COMMIT");
    }
    void exec(const char* statement) { sqlite3_exec(sql, statement, nullptr, nullptr, nullptr); }

    // Drops both the caches held by each track and the collation forms kept outside them; clearing
    // only one would leave part of the earlier work in place for the next sort.
    void clearCaches() {
        for (LMTrack* t : tracks) LMTrackClearSortCaches(t);
        LMTrackForgetCollationForms();
    }
    // Artist and album ordinals: the 1-based dense rank of the sort text, equal texts sharing one.
    void assignOrdinals() {
        struct Slot {
            LMTrackSortSlot slot;
            int ordinal;
        };
        for (Slot s : {Slot{LMTrackSortSlot::artist, 2}, Slot{LMTrackSortSlot::album, 1}}) {
            // The texts are fetched once into rows, so the sort does not ask for them again at
            // each comparison.
            std::vector<std::pair<std::u16string, LMTrack*>> rows;
            for (LMTrack* t : tracks) rows.emplace_back(sortText(t, s.slot), t);
            auto less = [this](const auto& x, const auto& y) {
                return LMTrackCompareStrings(context, reinterpret_cast<const UniChar*>(x.first.data()), int64_t(x.first.size()),
                                             reinterpret_cast<const UniChar*>(y.first.data()), int64_t(y.first.size())) < 0;
            };
            std::stable_sort(rows.begin(), rows.end(), less);
            uint32_t rank = 0;
            for (size_t i = 0; i < rows.size(); ++i) {
                // In sorted rows a neighbour that is not less is equal, so the rank grows only
                // where the text changes: texts A, A, B get 1, 1, 2.
                if (i == 0 || less(rows[i - 1], rows[i])) ++rank;
                rows[i].second->sortOrdinals[s.ordinal] = rank;
            }
        }
    }

    static int compareTracks(const void* a, const void* b, void*) {
        return LMTrackCompareByFields(static_cast<LMTrack*>(const_cast<void*>(a)), static_cast<LMTrack*>(const_cast<void*>(b)),
                                      kFields, 0);
    }
    std::vector<void*> sortLibrary() {
        // Sorting a copy leaves the shuffled order untouched, so each call starts from the same
        // input.
        std::vector<void*> order = shuffled;
        LMSortPointers(order.data(), order.size(), compareTracks, nullptr);
        return order;
    }
    static std::vector<uint32_t> idsOf(const std::vector<void*>& order) {
        std::vector<uint32_t> ids;
        for (void* t : order) ids.push_back(static_cast<LMTrack*>(t)->trackID);
        return ids;
    }
    // The index holds the ORDER BY columns in the same order, and its text columns take the
    // table's collation, so SQLite can read the rows already sorted. Dropping it first makes a
    // repeated call build it anew.
    void createIndex() {
        exec("DROP INDEX IF EXISTS byArtist");
        exec("CREATE INDEX byArtist ON tracks (artist, album, disc, track, id)");
    }
    // Gives the IDs in the form idsOf does, so the two orders can be compared directly. Without
    // the index SQLite has to sort on each call.
    std::vector<uint32_t> selectOrdered() {
        std::vector<uint32_t> ids;
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(sql, "SELECT id FROM tracks ORDER BY artist, album, disc, track, id", -1, &select, nullptr);
        while (sqlite3_step(select) == SQLITE_ROW) ids.push_back(uint32_t(sqlite3_column_int64(select, 0)));
        sqlite3_finalize(select);
        return ids;
    }
    std::string queryPlan() {
        std::string plan;
        sqlite3_stmt* explain = nullptr;
        // The query must stay word for word that of selectOrdered, or the plan describes something
        // else. Column 3 of each row is the readable detail, and the rows are joined without a
        // separator.
        sqlite3_prepare_v2(sql, "EXPLAIN QUERY PLAN SELECT id FROM tracks ORDER BY artist, album, disc, track, id", -1,
                           &explain, nullptr);
        while (sqlite3_step(explain) == SQLITE_ROW) plan += reinterpret_cast<const char*>(sqlite3_column_text(explain, 3));
        sqlite3_finalize(explain);
        return plan;
    }
};

}  // namespace vbench
