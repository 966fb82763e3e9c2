// Refining a music search: narrowing the cached results of the first character to a longer term
// in memory (what the search agent's filtering task does), against asking the library afresh for
// the same term (the query a search without the cache would send), over a library of 10,000 songs.
// Refining must stay below the fresh query.
#include "music/MusicSearchAgent.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLibraryDataClient.h"

#include "bench/Compare.h"

#include <cstdlib>
#include <string>

namespace {

constexpr int kSongs = 10000;

pf::Ref<KRXDataQuery> songsNamed(const std::string& term) {
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->addDataQueryFilter(
        KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyName, kKRXDataQueryFilterOpContains, pf::Value(term)));
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
        kKRXDataPropertyMediaType, kKRXDataQueryFilterOpEqual, pf::Value(kKRXDataTypeSong)));
    return query;
}

struct Library {
    Library() {
        // Every name holds a b, so the first character's results are the whole library.
        const char* words[] = {"Blue", "Bear", "Better", "Ballad", "Lost Beach", "Night Bell", "Baby", "Bright"};
        for (int i = 0; i < kSongs; ++i)
            library->addItem(pf::Value::dictionary({{kKRXDataPropertyName, std::string(words[i % 8]) + " " + std::to_string(i)},
                                                    {kKRXDataPropertyMediaType, kKRXDataTypeSong},
                                                    {kKRXDataPropertyArtistName, "Artist " + std::to_string(i % 300)}}));
        client->connect();
        cached = client->resultsForQuery(*songsNamed("b"));
        if (cached.count() != size_t(kSongs)) std::abort();  // the cache must hold the whole library
        groups = pf::Value::array({pf::Value::dictionary(
            {{"name", MusicSearchAgent::kSongsProviderName}, {"objects", cached}})});
    }
    pf::Ref<KRXDataLibrary> library = pf::make<KRXDataLibrary>();
    pf::Ref<KRXLibraryDataClient> client = pf::make<KRXLibraryDataClient>("Bench", 32, library);
    pf::Value cached;
    pf::Value groups;
};

void BM_RefineAgainstFreshQuery(benchmark::State& state) {
    static Library fixture;
    size_t refined = 0, fresh = 0;
    vbench::compareRounds(
        state, [&] { refined = MusicSearchAgent::filterGroupsForSearchTerm(fixture.groups, "be")[size_t(0)]["objects"].count(); },
        [&] { fresh = fixture.client->resultsForQuery(*songsNamed("be")).count(); }, 1.0);
    // Both find the Bear and Better songs; the fresh query also finds every name with "be" inside a word.
    if (refined == 0 || fresh < refined) state.SkipWithError("the two answers disagree");
}

}  // namespace

BENCHMARK(BM_RefineAgainstFreshQuery)->Unit(benchmark::kMillisecond)->Iterations(40);
