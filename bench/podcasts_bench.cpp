// Costs of saving the favourites list: encoding every favourite and writing the whole array to the
// key-value store, against one write of the same, already encoded list, for 100 and 500
// favourites. The store has no service to reach, so both write to its file only.
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "podcasts/favorites/KRXFavorite.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"

#include "bench/Compare.h"

#include <cstdlib>
#include <future>
#include <string>

namespace {

// Item identifiers start at 1000 and user indexes at 1, so i = 0 gives "1000" and 1, and no two
// favourites in a list share either.
pf::Value favouriteDictionary(int i) {
    return pf::Value::dictionary({{"fav.class", "KRXStoreFavorite"},
                                  {"fav.itemID", std::to_string(1000 + i)},
                                  {"fav.title", "Show " + std::to_string(i)},
                                  {"store.item-type", 4},
                                  {"store.userindex", i + 1},
                                  {"store.artwork-url", "https://art.test/" + std::to_string(i)},
                                  {"store.latest-content-url", "https://store.test/show/" + std::to_string(i)}});
}

struct Fixture {
    explicit Fixture(int count) {
        // The static initialiser runs once for the whole program, so both list sizes share one
        // root. It has to come before the store is created, because it sets the root for the
        // process; if mkdtemp fails, /tmp itself is used.
        static std::string root = [] {
            char folder[] = "/tmp/podcasts-bench-XXXXXX";
            std::string made = mkdtemp(folder) ? folder : "/tmp";
            setenv("VIMMERA_ROOT", made.c_str(), 1);
            pf::setBoxRoot(made);
            return made;
        }();
        // The count is part of the domain, which gives the 100 and 500 runs separate names.
        store = KRXKeyValueStore::initWithDomain("com.zelto.bench" + std::to_string(count));
        list = pf::Value::array();
        for (int i = 0; i < count; ++i) list.append(favouriteDictionary(i));
        // The list must be in the store before the manager is made from it, since the check below
        // expects the manager to hold every favourite.
        writeEncodedList();
        manager = pf::make<KRXFavoritesManager>(store);
        if (manager->favorites().size() != static_cast<size_t>(count)) std::abort();  // it must save the whole list
        // The observer captures this, so the fixture must stay at the same address while the
        // manager can call it.
        manager->setWriteObserver([this] { ++writes; });
    }
    void saveThroughManager() {
        // Taken before the save starts, so a write reported during the call itself is still
        // noticed. Until the count changes, the main run loop is turned for up to 0.01 seconds at
        // a time.
        const int before = writes;
        manager->saveFavorites();
        while (writes == before) pf::RunLoop::main()->runOnce(0.01);
    }
    void writeEncodedList() {
        // Held by a shared pointer so that the completion handler can be copied and still finds
        // the promise alive whenever it runs.
        auto promise = std::make_shared<std::promise<void>>();
        auto done = promise->get_future();
        store->setObjectForKeyWithConflictResolverCompletionHandler(list, KRXFavoritesManager::kFavoritesKey, nullptr,
                                                                    [promise](std::set<std::string>) { promise->set_value(); });
        // Blocks without turning the run loop, so the handler has to run inside the call above or
        // on another thread.
        done.wait();
    }

    pf::Ref<KRXKeyValueStore> store;
    pf::Ref<KRXFavoritesManager> manager;
    pf::Value list;
    int writes = 0;
};

void BM_SaveFavourites(benchmark::State& state) {
    // Set up outside the rounds, so making the list and its first write are not measured.
    Fixture fixture(static_cast<int>(state.range(0)));
    vbench::compareRounds(state, [&] { fixture.saveThroughManager(); }, [&] { fixture.writeEncodedList(); }, 1.5);
}
BENCHMARK(BM_SaveFavourites)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
