/*
 * Runs the task that refreshes favourites one after another, with fakes that answer at once, later
 * or not at all. The task gets its favourites from the shared source when perform() is called, and
 * each fake adds its name to a common log, so the log shows both the order and how far a run came.
 * Steps after the first need the main run loop to turn.
 */
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "store/catalog/KRXRedDotCachingTaskInterface.h"
#include "store/catalog/KRXBlueDotUtilities.h"
#include "store/catalog/KRXEpisodeBlueDotParameters.h"
#include "store/catalog/KRXRedDotCachingTask.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <string>
#include <vector>

namespace {

// A favourite that records its refreshes and answers as told: at once, later on the main queue,
// or only when the test says so.
class RefreshingFavorite final : public pf::Object, public KRXBlueDotStoreFavorite {
public:
    enum class Answer { AtOnce, Later, Never };
    RefreshingFavorite(std::string name, Answer answer, std::vector<std::string>& log)
        : _name(std::move(name)), _answer(answer), _log(log) {}

    // The blue-dot getters give nothing, as these tests look only at the order of refreshes.
    std::optional<pf::Date> autoBlueDotStartDate() const override { return std::nullopt; }
    std::set<int64_t> autoBlueDotSeasons() const override { return {}; }
    std::optional<int64_t> latestSeasonID() const override { return std::nullopt; }
    std::vector<pf::Ref<KRXEpisodeBlueDotParameters>> episodeBlueDotParametersForLatestSeason() const override { return {}; }
    void refreshStoreData(std::function<void()> completion) override {
        // Logged before the completion can run, so whatever the completion sets off is logged
        // after this name.
        _log.push_back(_name);
        if (_answer == Answer::AtOnce) completion();
        else if (_answer == Answer::Later) pf::DispatchQueue::main()->async(std::move(completion));
        else held = std::move(completion);
    }
    // Filled only for Answer::Never. Calling it before the refresh was asked for would throw, as
    // the function is still empty.
    std::function<void()> held;

private:
    ~RefreshingFavorite() override = default;
    const std::string _name;
    const Answer _answer;
    std::vector<std::string>& _log;
};

class Source final : public KRXRedDotFavoritesSource {
public:
    std::vector<pf::IRef<KRXBlueDotStoreFavorite>> favorites;
    std::vector<pf::IRef<KRXBlueDotStoreFavorite>> storeFavoritesForRedDots() override { return favorites; }
};

class KRXRedDotCachingTaskTest : public testing::Test {
protected:
    KRXRedDotCachingTaskTest() {
        using Answer = RefreshingFavorite::Answer;
        a = pf::make<RefreshingFavorite>("a", Answer::AtOnce, log);
        b = pf::make<RefreshingFavorite>("b", Answer::Never, log);
        c = pf::make<RefreshingFavorite>("c", Answer::Later, log);
        source.favorites = {a, b, c};
        // The tests call perform() themselves, so the interval and delay can stay at the class's
        // own constants.
        task = pf::make<KRXRedDotCachingTask>(KRXRedDotCachingTask::kInterval, KRXRedDotCachingTask::kDelay, 0.3);
    }
    // The shared pointer refers to the source member below, so it is cleared here, before the
    // members are destroyed.
    ~KRXRedDotCachingTaskTest() override { KRXRedDotFavoritesSource::setShared(nullptr); }

    vtest::TestRoot root;
    // Declared ahead of the favourites, which hold a reference to it, so that it is destroyed
    // after them.
    std::vector<std::string> log;
    pf::Ref<RefreshingFavorite> a, b, c;
    Source source;
    pf::Ref<KRXRedDotCachingTask> task;
};

TEST_F(KRXRedDotCachingTaskTest, FavoritesRefreshInTurnAndOneThatNeverAnswersIsLeftBehind) {
    EXPECT_FALSE(task->perform());  // nobody gave favourites
    KRXRedDotFavoritesSource::setShared(&source);
    ASSERT_TRUE(task->perform());
    // b keeps its completion and never calls it, yet c gets its turn: one silent favourite must
    // not block those behind it.
    ASSERT_TRUE(spinMainUntil([&] { return log.size() == 3; }));
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    b->held();  // b's late answer starts nothing
    // Gives c's queued completion and any unwanted further refresh the time to show up in the log.
    for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0.05);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(KRXRedDotCachingTaskTest, AStoppedRunRefreshesNoMore) {
    KRXRedDotFavoritesSource::setShared(&source);
    ASSERT_TRUE(task->perform());
    task->stop();  // a has answered, but b is not asked any more
    for (int i = 0; i < 10; ++i) pf::RunLoop::main()->runOnce(0.05);
    // No loop turn lies between perform() and stop(), so a was asked inside perform(). Although a
    // completed at once, b was not asked in the same call, which is what leaves stop() room to
    // act.
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST_F(KRXRedDotCachingTaskTest, TheShellStartsOneSharedTask) {
    KRXRedDotCachingTask::installStartupService();
    ASSERT_TRUE(KRXRedDotCachingTaskInterface::shared());
    KRXRedDotCachingTaskInterface::shared()->startPeriodicUpdateTaskIfNeeded();
    auto shared = KRXRedDotCachingTask::sharedTask();
    ASSERT_TRUE(shared);
    KRXRedDotCachingTaskInterface::shared()->startPeriodicUpdateTaskIfNeeded();
    // A second start has to keep the running task; a replacement would be a different object.
    EXPECT_EQ(KRXRedDotCachingTask::sharedTask(), shared);
    EXPECT_TRUE(KRXBackgroundTaskManager::sharedInstance()->isRegistered(shared.get()));
    // The manager is shared by the process, so the task is taken out of it before the test ends.
    KRXBackgroundTaskManager::sharedInstance()->unregisterBackgroundTask(shared.get());
    KRXRedDotCachingTaskInterface::setShared(nullptr);
}

}  // namespace
