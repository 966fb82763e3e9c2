/*
 * Covers the two stores behind a search agent: saved terms, which agents of one kind share, and
 * cached results, which belong to a single agent. Both are held to the agent's size and let their
 * oldest entries go first, and cached results are also dropped when a shorter beginning of their
 * term is cached. The last test follows a finished search through the notification that carries
 * its providers to observers.
 */
#include "ui/widgets/KRXSearchAgent.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "tests/ui/doubles/WordSearchAgent.h"
#include "ui/widgets/KRXSearchTerm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// Each test keeps its terms under a kind of its own: the saved terms live for the process.
pf::Ref<WordSearchAgent> agentOfKind(int64_t size = 5, const std::string& suffix = "") {
    auto agent = pf::make<WordSearchAgent>();
    // The name of the running test serves as the kind, so this must be called from inside a test.
    // The suffix separates agents within one test.
    agent->kind = std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + suffix;
    agent->size = size;
    return agent;
}

// Keeps the list's own order, least recently used first, which the tests rely on when they compare
// whole lists.
std::vector<std::string> saved(const KRXSearchAgent& agent) {
    std::vector<std::string> terms;
    for (const auto& term : agent.savedSearchTerms()) terms.push_back(term->searchTerm());
    return terms;
}

}  // namespace

// With room for five, saving "f" pushes out "a". Reusing "c" moves it from second place to last
// instead of adding a copy, although the clock has not moved, so equal times of use must not
// decide the order.
TEST(KRXSearchAgent, SavedTermsKeepTheMostRecentAndAReusedTermGoesLastOnAStillClock) {
    ManualClockScope clock;
    auto agent = agentOfKind(5);
    for (const char* term : {"a", "b", "c", "d", "e", "f"}) agent->saveSearchTerm(std::string(term));
    EXPECT_THAT(saved(*agent), ElementsAre("b", "c", "d", "e", "f"));
    agent->saveSearchTerm(std::string("c"));
    EXPECT_THAT(saved(*agent), ElementsAre("b", "d", "e", "f", "c"));

    // Time has to pass before "b" is reused, or its time of use would equal that of "d" and the
    // strict comparison below would fail.
    clock.advance(60);
    agent->saveSearchTerm(std::string("b"));
    EXPECT_THAT(saved(*agent), ElementsAre("d", "e", "f", "c", "b"));
    EXPECT_GT(agent->savedSearchTerms().back()->lastUsed(), agent->savedSearchTerms().front()->lastUsed());

    // A missing term is ignored: it neither adds an entry nor pushes one out.
    agent->saveSearchTerm(std::nullopt);
    EXPECT_EQ(saved(*agent).size(), 5u);
    agent->clearSavedSearchTerms();
    EXPECT_TRUE(saved(*agent).empty());
}

TEST(KRXSearchAgent, CacheSizeZeroKeepsNothingAndMinusOneOrBelowKeepsEverything) {
    struct Case {
        int64_t size;
        size_t kept;
    };
    for (const Case& c : {Case{0, 0}, Case{-1, 12}, Case{-7, 12}, Case{3, 3}}) {
        // The size becomes part of the kind, because the four agents would otherwise share one
        // saved list and inherit each other's terms.
        auto agent = agentOfKind(c.size, std::to_string(c.size));
        for (int i = 0; i < 12; ++i) {
            agent->saveSearchTerm("term" + std::to_string(i));
            // Although "x1" begins "x10" and "x11", it is cached before them, and caching drops
            // only longer terms that are already there. All twelve therefore survive when the size
            // sets no limit.
            agent->cacheResultsForSearchTerm(pf::Value(i), "x" + std::to_string(i));
        }
        EXPECT_EQ(saved(*agent).size(), c.kept) << c.size;
        EXPECT_EQ(agent->cachedSearchTerms().size(), c.kept) << c.size;
        EXPECT_EQ(agent->cachedResultsForSearchTerm("x11").isNull(), c.kept == 0) << c.size;
    }
}

TEST(KRXSearchAgent, CachingATermDropsTheResultsOfEveryLongerTermItBegins) {
    auto agent = agentOfKind(5);
    agent->cacheResultsForSearchTerm(pf::Value("R1"), std::string("a"));
    agent->cacheResultsForSearchTerm(pf::Value("R2"), std::string("abc"));
    // Caching "ab" drops "abc", which it begins, but leaves "a", which is shorter.
    agent->cacheResultsForSearchTerm(pf::Value("R3"), std::string("ab"));
    EXPECT_EQ(agent->cachedResultsForSearchTerm("a"), pf::Value("R1"));
    EXPECT_EQ(agent->cachedResultsForSearchTerm("ab"), pf::Value("R3"));
    EXPECT_TRUE(agent->cachedResultsForSearchTerm("abc").isNull());
    EXPECT_THAT(agent->cachedSearchTerms(), ElementsAre("a", "ab"));

    // The same term again replaces its results; nil results or terms change nothing.
    agent->cacheResultsForSearchTerm(pf::Value("R4"), std::string("ab"));
    agent->cacheResultsForSearchTerm(pf::Value(), std::string("a"));
    agent->cacheResultsForSearchTerm(pf::Value("R5"), std::nullopt);
    EXPECT_EQ(agent->cachedResultsForSearchTerm("ab"), pf::Value("R4"));
    EXPECT_THAT(agent->cachedSearchTerms(), ElementsAre("a", "ab"));
    agent->purgeCache();
    EXPECT_TRUE(agent->cachedResultsForSearchTerm("a").isNull());
}

TEST(KRXSearchAgent, AFullCacheLetsTheOldestTermGo) {
    auto agent = agentOfKind(2);
    // With room for two, "z" pushes out "x". No term begins another here, so the size alone causes
    // the loss.
    for (const char* term : {"x", "y", "z"}) agent->cacheResultsForSearchTerm(pf::Value(term), std::string(term));
    EXPECT_THAT(agent->cachedSearchTerms(), ElementsAre("y", "z"));
    EXPECT_TRUE(agent->cachedResultsForSearchTerm("x").isNull());
}

TEST(KRXSearchAgent, EachKindOfAgentHasItsOwnListAndAgentsOfOneKindShareIt) {
    auto first = agentOfKind(5, "music");
    auto second = agentOfKind(5, "music");
    auto other = agentOfKind(5, "store");
    first->saveSearchTerm(std::string("jazz"));
    other->saveSearchTerm(std::string("films"));
    EXPECT_THAT(saved(*second), ElementsAre("jazz"));
    EXPECT_THAT(saved(*other), ElementsAre("films"));
    // Results stay with the agent that cached them.
    first->cacheResultsForSearchTerm(pf::Value(1), std::string("jazz"));
    EXPECT_TRUE(second->cachedResultsForSearchTerm("jazz").isNull());
    // The base's own kind is its class name.
    EXPECT_EQ(pf::make<KRXSearchAgent>()->searchKindName(), "KRXSearchAgent");
}

// Eight threads save 56 different terms and cache 1600 results through one agent. Within a thread
// a shorter cache key comes before the longer ones it begins, so no late drop thins the cache and
// both stores must end exactly full at five.
TEST(KRXSearchAgent, SavingFromManyThreadsAtOnceKeepsTheListWithinItsSize) {
    auto agent = agentOfKind(5);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([agent, t] {
            for (int i = 0; i < 200; ++i) {
                agent->saveSearchTerm("t" + std::to_string(t) + "-" + std::to_string(i % 7));
                agent->cacheResultsForSearchTerm(pf::Value(i), "t" + std::to_string(t) + std::to_string(i));
                (void)agent->savedSearchTerms();
            }
        });
    // All threads must have finished before the totals are read.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(saved(*agent).size(), 5u);
    EXPECT_EQ(agent->cachedSearchTerms().size(), 5u);
}

TEST(KRXSearchAgent, TheCompletionCarriesTheAgentTheTermTheProvidersAndTheFlagOnlyWhenGiven) {
    auto agent = agentOfKind(5);
    std::vector<pf::Ref<pf::Notification>> seen;
    // Registered for this agent alone and without a queue, so the closure has run by the time
    // complete() returns and the test needs no loop to turn.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXSearchAgentSearchCompleteNotification, agent.get(), nullptr,
        [&](pf::Notification* n) { seen.push_back(pf::Ref<pf::Notification>(n)); });
    agent->complete("ap", {agent->matches("ap", "P1"), agent->matches("ap", "P2")}, false);
    agent->complete("ap", {});
    // The closure refers to the local vector, so it is unregistered before the test ends.
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]->object(), agent.get());
    const pf::Value& first = seen[0]->userInfo();
    EXPECT_EQ(first[KRXSearchAgentSearchTermKey], pf::Value("ap"));
    ASSERT_EQ(first[KRXSearchAgentSearchResultSetKey].count(), 2u);
    auto provider = dynamic_cast<GXProvider*>(first[KRXSearchAgentSearchResultSetKey][1].objectValue().get());
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->identifier(), "P2");
    EXPECT_EQ(provider->dataCount(), 2);
    EXPECT_EQ(first[KRXSearchAgentResultSearchCompleteFlag], pf::Value(false));
    // When no flag is passed the key is missing altogether, so an observer can tell that from an
    // explicit false.
    EXPECT_FALSE(seen[1]->userInfo().containsKey(KRXSearchAgentResultSearchCompleteFlag));
}
