#include "ui/core/foundation/GXKeyValueObservingRegistry.h"

#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class Track final : public pf::Object, public pf::KeyValueObserving {
public:
    void setRate(int rate) {
        changeValueForKey("rate", [&] { _rate = rate; });
    }
    void setTitle(std::string title) {
        changeValueForKey("title", [&] { _title = std::move(title); });
    }
    pf::Value valueForKey(const std::string& key) const override {
        if (key == "rate") return _rate;
        if (key == "title") return _title;
        return {};
    }

private:
    ~Track() override = default;
    int _rate = 0;
    std::string _title;
};

class Owner final : public pf::Object {
private:
    ~Owner() override = default;
};

size_t liveEntries(const GXKeyValueObservingRegistry& registry) {
    auto entries = registry.observationEntries();
    return size_t(std::count_if(entries->begin(), entries->end(), [](const auto& e) { return !e->hasBeenRemoved(); }));
}

void runMainQueue() {
    while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
    }
}

}  // namespace

TEST(GXKeyValueObservingRegistry, RegisteringTheSameTripleAgainKeepsOneLiveEntry) {
    auto registry = pf::make<GXKeyValueObservingRegistry>();
    auto owner = pf::make<Owner>();
    auto track = pf::make<Track>();
    std::vector<std::string> calls;
    registry->registerObserverOfObjectForKeyPathHandler(owner.get(), track.get(), "rate",
                                                        [&](const pf::Value&) { calls.push_back("first"); });
    registry->registerObserverOfObjectForKeyPathOptionsHandler(
        owner.get(), track.get(), "rate", pf::KeyValueObservingOptionNew,
        [&](const pf::Value& change) { calls.push_back("second:" + std::to_string(change[pf::kKeyValueChangeNewKey].intValue())); });
    EXPECT_EQ(liveEntries(*registry), 1u);
    // A third time before the compaction: the removed first entry is not mistaken for the live one.
    registry->registerObserverOfObjectForKeyPathOptionsHandler(
        owner.get(), track.get(), "rate", pf::KeyValueObservingOptionNew,
        [&](const pf::Value& change) { calls.push_back("third:" + std::to_string(change[pf::kKeyValueChangeNewKey].intValue())); });
    EXPECT_EQ(liveEntries(*registry), 1u);
    EXPECT_EQ(registry->observationEntries()->size(), 3u);

    track->setRate(2);
    EXPECT_EQ(calls, std::vector<std::string>{"third:2"});
    runMainQueue();
    EXPECT_EQ(registry->observationEntries()->size(), 1u);
    track->setRate(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"third:2", "third:3"}));

    // Missing parts register nothing.
    registry->registerObserverOfObjectForKeyPathHandler(nullptr, track.get(), "rate", [](const pf::Value&) {});
    registry->registerObserverOfObjectForKeyPathHandler(owner.get(), owner.get(), "rate", [](const pf::Value&) {});
    registry->registerObserverOfObjectForKeyPathHandler(owner.get(), track.get(), "rate", nullptr);
    EXPECT_EQ(registry->observationEntries()->size(), 1u);
}

TEST(GXKeyValueObservingRegistry, RemovedEntriesAreSilentAndCompactedByOneJob) {
    auto registry = pf::make<GXKeyValueObservingRegistry>();
    auto owner = pf::make<Owner>();
    auto other = pf::make<Owner>();
    auto track = pf::make<Track>();
    int ownerCalls = 0, otherCalls = 0;
    registry->registerObserverOfObjectForKeyPathHandler(owner.get(), track.get(), "rate", [&](const pf::Value&) { ++ownerCalls; });
    registry->registerObserverOfObjectForKeyPathHandler(owner.get(), track.get(), "title", [&](const pf::Value&) { ++ownerCalls; });
    registry->registerObserverOfObjectForKeyPathHandler(other.get(), track.get(), "rate", [&](const pf::Value&) { ++otherCalls; });

    registry->unregisterObserver(owner.get());
    track->setRate(1);  // before the compaction has run
    track->setTitle("x");
    EXPECT_EQ(ownerCalls, 0);
    EXPECT_EQ(otherCalls, 1);

    registry->unregisterObserversOfObjectForKeyPath(track.get(), "rate");
    EXPECT_EQ(registry->scheduledCompactionCount(), 1);
    EXPECT_EQ(registry->observationEntries()->size(), 3u);
    runMainQueue();
    EXPECT_EQ(registry->observationEntries()->size(), 0u);
    track->setRate(2);
    EXPECT_EQ(otherCalls, 1);

    // A context that is not one of the entries reaches no handler.
    registry->registerObserverOfObjectForKeyPathHandler(other.get(), track.get(), "rate", [&](const pf::Value&) { ++otherCalls; });
    int unrelated = 0;
    registry->observeValueForKeyPathOfObjectChangeContext("rate", track.get(), pf::Value(), &unrelated);
    EXPECT_EQ(otherCalls, 1);
    registry->unregisterAll();
    track->setRate(3);
    EXPECT_EQ(otherCalls, 1);
}

TEST(GXKeyValueObservingRegistry, DestroyingTheRegistryEndsEveryObservation) {
    auto owner = pf::make<Owner>();
    auto track = pf::make<Track>();
    int calls = 0;
    {
        auto registry = pf::make<GXKeyValueObservingRegistry>();
        registry->registerObserverOfObjectForKeyPathHandler(owner.get(), track.get(), "rate", [&](const pf::Value&) { ++calls; });
        track->setRate(1);
    }
    track->setRate(2);
    EXPECT_EQ(calls, 1);
}
