#include "bench/Compare.h"
#include "bench/LibrarySortFixture.h"
#include "mediacore/net/LMGzip.h"
#include "mediacore/runtime/LMChunkBuffer.h"
#include "mediacore/runtime/LMStrCompare.h"
#include "mediacore/runtime/LMString.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>

#include <cstring>
#include <string>
#include <vector>

// The many small writes of a DMAP response: a tag, a length and a value, appended in turn.
static void BM_ChunkBufferSmallAppends(benchmark::State& state) {
    const uint8_t field[12] = {'m', 'i', 'i', 'd', 0, 0, 0, 4, 0, 0, 1, 2};
    for (auto _ : state) {
        LMChunkBuffer buffer;
        (void)LMChunkBufferInit(&buffer);
        uint64_t written = 0;
        for (int i = 0; i < 10000; ++i)
            (void)LMChunkBufferWrite(&buffer, LMChunkBufferGetLength(&buffer), field, sizeof field, &written);
        benchmark::DoNotOptimize(LMChunkBufferGetLength(&buffer));
        (void)LMChunkBufferDispose(&buffer);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ChunkBufferSmallAppends);

static std::vector<std::u16string> names() {
    std::vector<std::u16string> all;
    for (int i = 0; i < 1000; ++i) all.push_back(u"Track Name " + std::u16string(1, char16_t('A' + i % 26)) + u" Live");
    return all;
}

// Sorting plain ASCII names stays on the fast path; accented names go to the collator.
static void BM_UniCompareASCIINames(benchmark::State& state) {
    std::vector<std::u16string> all = names();
    for (auto _ : state) {
        int sum = 0;
        for (size_t i = 1; i < all.size(); ++i)
            sum += LMUniCompare(reinterpret_cast<const UniChar*>(all[i - 1].data()), int64_t(all[i - 1].size()),
                                reinterpret_cast<const UniChar*>(all[i].data()), int64_t(all[i].size()), 0x01);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(all.size() - 1));
}
BENCHMARK(BM_UniCompareASCIINames);

static void BM_UniCompareAccentedNames(benchmark::State& state) {
    std::vector<std::u16string> all = names();
    for (auto& name : all) name[0] = u'\u00c9';
    for (auto _ : state) {
        int sum = 0;
        for (size_t i = 1; i < all.size(); ++i)
            sum += LMUniCompare(reinterpret_cast<const UniChar*>(all[i - 1].data()), int64_t(all[i - 1].size()),
                                reinterpret_cast<const UniChar*>(all[i].data()), int64_t(all[i].size()), 0x01);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(all.size() - 1));
}
BENCHMARK(BM_UniCompareAccentedNames);

// Copies share buffers: two atomic increments, no allocation.
static void BM_LMStringCopy(benchmark::State& state) {
    LMString name("A track name long enough to matter");
    for (auto _ : state) {
        LMString copy = name;
        benchmark::DoNotOptimize(copy.getUniChars());
    }
}
BENCHMARK(BM_LMStringCopy);

// A property-list body of the store: repetitive XML, the kind the HTTP paths compress.
static pf::Bytes plistBody() {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>";
    for (int i = 0; i < 4000; ++i)
        text += "<dict><key>item-id</key><integer>" + std::to_string(100000 + i * 37) +
                "</integer><key>title</key><string>Track " + std::to_string(i) + "</string></dict>";
    text += "</array></plist>";
    return pf::Bytes(text.begin(), text.end());
}

template <typename Work> static double secondsPerRound(Work work, int rounds) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

// Our member writer against zlib's own one-shot compressor at the same level; the ratio should
// stay near 1 (the header and CRC are all we add).
static void BM_GzipCompressAgainstZlib(benchmark::State& state) {
    pf::Bytes body = plistBody();
    pf::Value data(body);
    std::vector<uint8_t> out(compressBound(uLong(body.size())));
    double reference = secondsPerRound([&] {
        uLongf length = uLongf(out.size());
        benchmark::DoNotOptimize(compress2(out.data(), &length, body.data(), uLong(body.size()), 1));
    }, 20);
    auto start = std::chrono::steady_clock::now();
    int64_t rounds = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LMGzipCompressData(nullptr, data));
        ++rounds;
    }
    double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(rounds);
    state.counters["ratio"] = ours / reference;
    state.SetBytesProcessed(state.iterations() * int64_t(body.size()));
}
BENCHMARK(BM_GzipCompressAgainstZlib)->Unit(benchmark::kMillisecond);

// Gunzip (checks and the copy into a data object included) against zlib's uncompress.
static void BM_GunzipAgainstZlib(benchmark::State& state) {
    pf::Bytes body = plistBody();
    pf::Value gz = LMGzipCompressData(nullptr, pf::Value(body));
    std::vector<uint8_t> zlibForm(compressBound(uLong(body.size())));
    uLongf zlibLength = uLongf(zlibForm.size());
    compress2(zlibForm.data(), &zlibLength, body.data(), uLong(body.size()), 1);
    std::vector<uint8_t> out(body.size());
    double reference = secondsPerRound([&] {
        uLongf length = uLongf(out.size());
        benchmark::DoNotOptimize(uncompress(out.data(), &length, zlibForm.data(), zlibLength));
    }, 20);
    auto start = std::chrono::steady_clock::now();
    int64_t rounds = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LMGunzipData(nullptr, gz));
        ++rounds;
    }
    double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(rounds);
    state.counters["ratio"] = ours / reference;
    state.SetBytesProcessed(state.iterations() * int64_t(body.size()));
}
BENCHMARK(BM_GunzipAgainstZlib)->Unit(benchmark::kMillisecond);

// Sorting 100,000 tracks by artist, album, disc, track and ID: the library's quicksort with
// cleared comparison caches against SQLite building an index on the same rows under a collation
// that calls the library's text comparison; then the sort with artist and album ordinals against
// stepping an indexed ORDER BY. Targets: cold ÷ index below 1, ordinals ÷ ORDER BY at most 4.
static void BM_LibrarySortAgainstSQLite(benchmark::State& state) {
    static vbench::LibrarySortFixture fixture;
    fixture.clearCaches();
    std::vector<uint32_t> cold = vbench::LibrarySortFixture::idsOf(fixture.sortLibrary());
    fixture.createIndex();
    std::vector<uint32_t> indexed = fixture.selectOrdered();
    fixture.assignOrdinals();
    std::vector<uint32_t> withOrdinals = vbench::LibrarySortFixture::idsOf(fixture.sortLibrary());
    if (cold != indexed || cold != withOrdinals || cold.size() != fixture.tracks.size()) {
        state.SkipWithError("the library and SQLite orders differ");
        return;
    }
    if (fixture.queryPlan().find("COVERING INDEX") == std::string::npos) {
        state.SkipWithError("ORDER BY does not scan the covering index");
        return;
    }
    std::vector<double> coldTimes, indexTimes, ordinalTimes, orderByTimes;
    for (auto _ : state) {
        fixture.clearCaches();
        coldTimes.push_back(vbench::secondsOf([&] { benchmark::DoNotOptimize(fixture.sortLibrary()); }));
        indexTimes.push_back(vbench::secondsOf([&] { fixture.createIndex(); }));
        fixture.assignOrdinals();
        ordinalTimes.push_back(vbench::secondsOf([&] { benchmark::DoNotOptimize(fixture.sortLibrary()); }));
        orderByTimes.push_back(vbench::secondsOf([&] { benchmark::DoNotOptimize(fixture.selectOrdered()); }));
    }
    const double c = vbench::median(coldTimes), i = vbench::median(indexTimes);
    const double o = vbench::median(ordinalTimes), q = vbench::median(orderByTimes);
    state.counters["cold_ms"] = c * 1e3;
    state.counters["create_index_ms"] = i * 1e3;
    state.counters["ordinals_ms"] = o * 1e3;
    state.counters["order_by_ms"] = q * 1e3;
    state.counters["cold_vs_index"] = i > 0 ? c / i : 0;
    state.counters["ordinals_vs_order_by"] = q > 0 ? o / q : 0;
}
BENCHMARK(BM_LibrarySortAgainstSQLite)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- Playlist orders ----

#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMPlaylistOrder.h"

#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

// The sort fixture's tracks in its library playlist, and the same rows in a SQLite file of the
// benchmark's own temporary root: one table without an index and one with an index on
// (artist, id), both under the fixture's library collation.
struct PlaylistOrderBench {
    vbench::LibrarySortFixture fixture;
    LMPlaylist* library = nullptr;
    std::filesystem::path root;
    sqlite3* sql = nullptr;

    PlaylistOrderBench() {
        static const UniChar kName[] = {7, 'L', 'i', 'b', 'r', 'a', 'r', 'y'};
        (void)LMDatabaseCreateNamedPlaylist(fixture.database, kName, true, &library);
        // In creation order, so that ties of artist fall in track-ID order as in SQLite's ORDER BY.
        for (LMTrack* t : fixture.tracks) (void)LMPlaylistAddTrack(library, t, nullptr, 0);
        char pattern[] = "/tmp/vimmera-bench-XXXXXX";
        if (mkdtemp(pattern)) root = pattern;
        sqlite3_open((root / "library.sqlite").c_str(), &sql);
        exec("PRAGMA encoding = 'UTF-16'");
        sqlite3_create_collation(sql, "library", SQLITE_UTF16, fixture.context, &vbench::LibrarySortFixture::collate);
        exec("CREATE TABLE plain (id INTEGER, artist TEXT COLLATE library)");
        exec("CREATE TABLE indexed (id INTEGER, artist TEXT COLLATE library)");
        exec("BEGIN");
        sqlite3_stmt* insert[2] = {};
        sqlite3_prepare_v2(sql, "INSERT INTO plain VALUES (?, ?)", -1, &insert[0], nullptr);
        sqlite3_prepare_v2(sql, "INSERT INTO indexed VALUES (?, ?)", -1, &insert[1], nullptr);
        for (LMTrack* t : fixture.tracks) {
            std::u16string artist = vbench::LibrarySortFixture::sortText(t, LMTrackSortSlot::artist);
            for (sqlite3_stmt* s : insert) {
                sqlite3_bind_int64(s, 1, t->trackID);
                sqlite3_bind_text16(s, 2, artist.data(), int(artist.size() * 2), SQLITE_TRANSIENT);
                sqlite3_step(s);
                sqlite3_reset(s);
            }
        }
        for (sqlite3_stmt* s : insert) sqlite3_finalize(s);
        exec("COMMIT");
        exec("CREATE INDEX byArtist ON indexed (artist, id)");
    }
    ~PlaylistOrderBench() {
        if (sql) sqlite3_close(sql);
        if (!root.empty()) std::filesystem::remove_all(root);
    }
    void exec(const char* statement) { sqlite3_exec(sql, statement, nullptr, nullptr, nullptr); }
    std::vector<uint32_t> select(const char* statement) {
        std::vector<uint32_t> ids;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(sql, statement, -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) ids.push_back(uint32_t(sqlite3_column_int64(s, 0)));
        sqlite3_finalize(s);
        return ids;
    }
    // The list by artist, as track IDs.
    std::vector<uint32_t> byArtist() {
        LMItemList* list = LMPlaylistCopyItems(library, 7, 0);
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < LMItemListGetCount(list); ++i) ids.push_back(LMItemListGetItemAtIndex(list, i)->track->trackID);
        LMItemListRelease(list);
        return ids;
    }
    // A cold build: no cached list, no ranks, no kept comparison forms.
    void forget() {
        LMPlaylistInvalidateSortCache(library);
        fixture.clearCaches();
        for (LMTrack* t : fixture.tracks) t->sortOrdinals[2] = 0;
    }
};

double timed(const std::function<void()>& work) { return vbench::secondsOf(work); }

}  // namespace

// The library playlist of 100,000 tracks by artist (key 7): built cold against SQLite sorting
// the same rows (ORDER BY artist, id without an index); again from the cache, and after one
// track's artist changed (its announcement, which puts the track back in the kept order, and the
// list), against stepping the indexed ORDER BY; the position of every entry through the list's index against the same stepping; a
// reshuffle from the kept album order against ORDER BY random() and against std::shuffle of the
// same pointers.
static void BM_PlaylistOrdersAgainstSQLite(benchmark::State& state) {
    static PlaylistOrderBench bench;
    bench.forget();
    const std::vector<uint32_t> ours = bench.byArtist();
    if (ours.size() != bench.fixture.tracks.size() || ours != bench.select("SELECT id FROM plain ORDER BY artist, id") ||
        ours != bench.select("SELECT id FROM indexed ORDER BY artist, id")) {
        state.SkipWithError("the playlist's order and SQLite's differ");
        return;
    }
    static const UniChar kRenamed[2][8] = {{7, 'A', 'a', 'r', 'd', 'v', 'a', 'r'}, {7, 'Z', 'y', 'z', 'z', 'v', 'a', 'r'}};
    LMTrack* changing = bench.fixture.tracks[bench.fixture.tracks.size() / 2];
    std::vector<void*> pointers(bench.fixture.tracks.begin(), bench.fixture.tracks.end());
    std::mt19937 random(58);
    std::vector<double> cold, sortSQL, cached, changed, stepping, positions, shuffle, randomSQL, stdShuffle;
    int round = 0;
    for (auto _ : state) {
        bench.forget();
        cold.push_back(timed([&] { LMItemListRelease(LMPlaylistCopyItems(bench.library, 7, 0)); }));
        sortSQL.push_back(timed([&] { benchmark::DoNotOptimize(bench.select("SELECT id FROM plain ORDER BY artist, id")); }));
        cached.push_back(timed([&] { LMItemListRelease(LMPlaylistCopyItems(bench.library, 7, 0)); }));
        stepping.push_back(timed([&] { benchmark::DoNotOptimize(bench.select("SELECT id FROM indexed ORDER BY artist, id")); }));
        (void)LMTrackSetText(changing, LMTrackText::artist, kRenamed[round++ % 2]);
        // The announcement is timed with the list: the cached order takes the change as it hears it.
        changed.push_back(timed([&] {
            LMTrackNoteChangedProperty(changing, 4);
            LMItemListRelease(LMPlaylistCopyItems(bench.library, 7, 0));
        }));
        LMItemList* list = LMPlaylistCopyItems(bench.library, 7, 0);
        positions.push_back(timed([&] {
            int64_t sum = 0;
            for (uint32_t i = 0; i < LMItemListGetCount(list); ++i)
                sum += LMPlaylistGetPositionOfEntry(LMItemListGetItemAtIndex(list, i), 7, false);
            benchmark::DoNotOptimize(sum);
        }));
        LMItemListRelease(list);
        // The album order a reshuffle starts from is built once and kept, as a library keeps it.
        LMItemListRelease(LMPlaylistCopyItems(bench.library, 6, 0));
        shuffle.push_back(timed([&] { benchmark::DoNotOptimize(LMPlaylistReshuffle(bench.library, nullptr)); }));
        randomSQL.push_back(timed([&] { benchmark::DoNotOptimize(bench.select("SELECT id FROM plain ORDER BY random()")); }));
        stdShuffle.push_back(timed([&] { std::shuffle(pointers.begin(), pointers.end(), random); }));
    }
    auto ms = [](const std::vector<double>& times) { return vbench::median(times) * 1e3; };
    auto ratio = [&](const std::vector<double>& a, const std::vector<double>& b) {
        const double reference = vbench::median(b);
        return reference > 0 ? vbench::median(a) / reference : 0;
    };
    state.counters["cold_ms"] = ms(cold);
    state.counters["sqlite_sort_ms"] = ms(sortSQL);
    state.counters["cold_vs_sqlite_sort"] = ratio(cold, sortSQL);
    state.counters["cached_ms"] = ms(cached);
    state.counters["sqlite_index_ms"] = ms(stepping);
    state.counters["cached_vs_index"] = ratio(cached, stepping);
    state.counters["after_change_ms"] = ms(changed);
    state.counters["after_change_vs_index"] = ratio(changed, stepping);
    state.counters["positions_ms"] = ms(positions);
    state.counters["positions_vs_index"] = ratio(positions, stepping);
    state.counters["reshuffle_ms"] = ms(shuffle);
    state.counters["reshuffle_vs_sqlite_random"] = ratio(shuffle, randomSQL);
    state.counters["reshuffle_vs_std_shuffle"] = ratio(shuffle, stdShuffle);
}
BENCHMARK(BM_PlaylistOrdersAgainstSQLite)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- Smart playlists ----

#include "mediacore/library/LMSmartPlaylist.h"
#include "mediacore/library/LMTrackMatch.h"
#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMSharedList.h"

namespace {

constexpr uint32_t kContainsIgnoringCase = 0x1000002;

// SQL's side of the artist criterion, matched by the same text matcher so that both sides agree
// on case and accents.
void sqlContains(sqlite3_context* call, int, sqlite3_value** values) {
    const auto* value = static_cast<const UniChar*>(sqlite3_value_text16(values[0]));
    const auto* operand = static_cast<const UniChar*>(sqlite3_value_text16(values[1]));
    const int n = sqlite3_value_bytes16(values[0]) / 2, m = sqlite3_value_bytes16(values[1]) / 2;
    bool matched = false;
    if (value && operand) (void)LMCriteriaMatchString(kContainsIgnoringCase, value, n, operand, m, nullptr, 0, &matched);
    sqlite3_result_int(call, matched);
}

// The sort fixture's library with a live smart playlist of three criteria (artist contains "an"
// ignoring case, disc 1, track below 10), and the same rows with the artist's display text in a
// table of their own beside the fixture's.
struct SmartPlaylistBench {
    vbench::LibrarySortFixture fixture;
    LMPlaylist* library = nullptr;
    LMPlaylist* smart = nullptr;
    SearchCriteriaList* criteria = nullptr;

    SmartPlaylistBench() {
        static const UniChar kLibrary[] = {7, 'L', 'i', 'b', 'r', 'a', 'r', 'y'};
        static const UniChar kSmart[] = {5, 'S', 'm', 'a', 'r', 't'};
        static const UniChar kAn[] = {2, 'a', 'n'};
        (void)LMDatabaseCreateNamedPlaylist(fixture.database, kLibrary, true, &library);
        for (LMTrack* t : fixture.tracks) (void)LMPlaylistAddTrack(library, t, nullptr, 0);
        (void)LMSharedListCreate(0, &criteria);
        (void)SearchCriteriaListAddStringCriterion(criteria, kContainsIgnoringCase, 4, kAn);
        (void)SearchCriteriaListAddIntegerCriterion(criteria, 1, 24, 1);
        (void)SearchCriteriaListAddIntegerCriterion(criteria, 0x40, 11, 10);
        (void)LMDatabaseCreateNamedPlaylist(fixture.database, kSmart, false, &smart);
        (void)LMPlaylistSetSmartCriteria(smart, criteria);
        smart->smart.live = 1;
        sqlite3_create_function(fixture.sql, "lm_contains", 2, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                                &sqlContains, nullptr, nullptr);
        fixture.exec("CREATE TABLE smart (id INTEGER, artist TEXT, disc INTEGER, track INTEGER)");
        fixture.exec("BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(fixture.sql, "INSERT INTO smart VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
        for (LMTrack* t : fixture.tracks) {
            UStr255 artist;
            (void)LMTrackGetText(t, LMTrackText::artist, artist);
            sqlite3_bind_int64(insert, 1, t->trackID);
            sqlite3_bind_text16(insert, 2, artist + 1, artist[0] * 2, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, t->discNumber);
            sqlite3_bind_int(insert, 4, t->trackNumber);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        fixture.exec("COMMIT");
    }
    ~SmartPlaylistBench() { SearchCriteriaListRelease(criteria); }
    std::vector<uint32_t> scan() {
        std::vector<uint32_t> ids;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(fixture.sql,
                           "SELECT id FROM smart WHERE lm_contains(artist, 'an') AND disc = 1 AND track < 10", -1, &s,
                           nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) ids.push_back(uint32_t(sqlite3_column_int64(s, 0)));
        sqlite3_finalize(s);
        return ids;
    }
    std::vector<uint32_t> contents() {
        std::vector<uint32_t> ids;
        for (LMPlaylistEntry* e = LMPlaylistFirstTrackEntry(smart); e; e = LMPlaylistNextTrackEntry(e))
            ids.push_back(e->track->trackID);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // SQL's copy of a track's artist, after the library's changed.
    void updateArtist(LMTrack* t) {
        UStr255 artist;
        (void)LMTrackGetText(t, LMTrackText::artist, artist);
        sqlite3_stmt* update = nullptr;
        sqlite3_prepare_v2(fixture.sql, "UPDATE smart SET artist = ? WHERE id = ?", -1, &update, nullptr);
        sqlite3_bind_text16(update, 1, artist + 1, artist[0] * 2, SQLITE_TRANSIENT);
        sqlite3_bind_int64(update, 2, t->trackID);
        sqlite3_step(update);
        sqlite3_finalize(update);
    }
    bool agrees() {
        std::vector<uint32_t> ids = scan();
        std::sort(ids.begin(), ids.end());
        return !ids.empty() && contents() == ids;
    }
    void empty() {
        for (LMPlaylistEntry* e = LMPlaylistFirstTrackEntry(smart); e; e = LMPlaylistNextTrackEntry(e))
            LMPlaylistEntrySetMark(e, 1);
        (void)LMPlaylistNoteModified(smart, 0);
        fixture.clearCaches();
    }
};

}  // namespace

// A live smart playlist over the 100,000 tracks refreshed from empty (cold), again with nothing
// changed, and after one track's artist changed, against SQLite stepping the same filter through
// a table without an index. After every round the playlist is checked against SQL's filter over
// the changed row. Targets: cold and after a change at most the filter's time.
static void BM_SmartPlaylistRefreshAgainstSQLite(benchmark::State& state) {
    static SmartPlaylistBench bench;
    bench.empty();
    (void)LMPlaylistRefreshSmart(bench.smart);
    if (!bench.agrees()) {
        state.SkipWithError("the smart playlist and SQLite's filter differ");
        return;
    }
    static const UniChar kRenamed[2][8] = {{7, 'A', 'n', 'd', 'v', 'a', 'r', 'i'}, {7, 'Z', 'y', 'z', 'z', 'v', 'o', 'r'}};
    // A track the other two criteria admit, so that each rename takes it out or puts it back.
    LMTrack* changing = nullptr;
    for (size_t i = bench.fixture.tracks.size() / 2; i < bench.fixture.tracks.size() && !changing; ++i)
        if (bench.fixture.tracks[i]->discNumber == 1 && bench.fixture.tracks[i]->trackNumber < 10)
            changing = bench.fixture.tracks[i];
    std::vector<double> cold, unchanged, changed, scan;
    int round = 0;
    for (auto _ : state) {
        bench.empty();
        cold.push_back(timed([&] { benchmark::DoNotOptimize(LMPlaylistRefreshSmart(bench.smart)); }));
        unchanged.push_back(timed([&] { benchmark::DoNotOptimize(LMPlaylistRefreshSmart(bench.smart)); }));
        (void)LMTrackSetText(changing, LMTrackText::artist, kRenamed[round++ % 2]);
        changed.push_back(timed([&] { benchmark::DoNotOptimize(LMPlaylistRefreshSmart(bench.smart)); }));
        bench.updateArtist(changing);
        scan.push_back(timed([&] { benchmark::DoNotOptimize(bench.scan()); }));
        if (!bench.agrees()) {
            state.SkipWithError("after a change the smart playlist and SQLite's filter differ");
            return;
        }
    }
    auto ms = [](const std::vector<double>& times) { return vbench::median(times) * 1e3; };
    const double reference = vbench::median(scan);
    state.counters["cold_ms"] = ms(cold);
    state.counters["unchanged_ms"] = ms(unchanged);
    state.counters["after_change_ms"] = ms(changed);
    state.counters["sqlite_where_ms"] = ms(scan);
    state.counters["cold_vs_sqlite_where"] = reference > 0 ? vbench::median(cold) / reference : 0;
    state.counters["unchanged_vs_sqlite_where"] = reference > 0 ? vbench::median(unchanged) / reference : 0;
    state.counters["after_change_vs_sqlite_where"] = reference > 0 ? vbench::median(changed) / reference : 0;
}
BENCHMARK(BM_SmartPlaylistRefreshAgainstSQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
