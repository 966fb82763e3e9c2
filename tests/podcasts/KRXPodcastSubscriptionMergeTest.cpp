/*
 * Checks the merge of two stored subscription lists, the parsing of item ids and the text of the
 * lookup URL. The merge tests build both sides with record() and stored(), pass them as yours and
 * theirs to _resolveSubscriptionsYoursTheirs and compare the titles in order. Records match by
 * feed; where one side has unsubscribed, updatedDate decides, and kEarly and kLate give two fixed
 * times an hour apart.
 */
#include "platform/base/Date.h"
#include "podcasts/subscriptions/KRXPodcastManager.h"
#include "podcasts/subscriptions/KRXPodcastStoreRequests.h"

#include <gtest/gtest.h>

namespace {

const pf::Date kEarly = pf::Date::dateWithTimeIntervalSince1970(1700000000);
const pf::Date kLate = kEarly.dateByAddingTimeInterval(3600);

// podcastPID is 1 in each record, so the feed is what tells podcasts apart, and the title shows
// which side a surviving record came from. Passing std::nullopt leaves updatedDate out.
pf::Value record(const std::string& name, const std::string& feed, int64_t subscribed = 1,
                 std::optional<pf::Date> updated = kEarly) {
    pf::Value r = pf::Value::dictionary({{"title", name}, {"feedURL", feed}, {"subscribed", subscribed}, {"podcastPID", 1}});
    if (updated) r.setObjectForKey(*updated, "updatedDate");
    return r;
}

// The list sits under the key "2", the same number as the default DataVersion, and titles() reads
// that key.
pf::Value stored(std::initializer_list<pf::Value> records, pf::Value version = int64_t(2)) {
    pf::Value list = pf::Value::array();
    for (const auto& r : records) list.append(r);
    return pf::Value::dictionary({{"DataVersion", version}, {"2", list}});
}

std::vector<std::string> titles(const pf::Value& value) {
    std::vector<std::string> names;
    for (const auto& r : value["2"].arrayValue()) names.push_back(r["title"].stringValue());
    return names;
}

TEST(KRXPodcastSubscriptionMerge, UnionByFeedTheirsFirstWithLaterUnsubscriptionsKept) {
    const char* key = KRXPodcastManager::kSubscriptionsKey;
    // A shared feed keeps the place it has in theirs, and our other feeds are appended: in the
    // first case b is shared, so B2 and D lead and A follows. The records without a feed are built
    // by hand because record() would write a feedURL.
    const struct {
        const char* what;
        pf::Value yours, theirs;
        std::vector<std::string> expected;
    } cases[] = {
        {"theirs wins a feed both hold; ours for other feeds follow",
         stored({record("A", "a"), record("B", "b")}), stored({record("B2", "b"), record("D", "d")}), {"B2", "D", "A"}},
        {"our later unsubscription stays in theirs' place",
         stored({record("A", "a"), record("B", "b", 0, kLate)}), stored({record("B2", "b"), record("D", "d")}),
         {"B", "D", "A"}},
        {"our older unsubscription gives way",
         stored({record("B", "b", 0, kEarly)}), stored({record("B2", "b", 1, kLate)}), {"B2"}},
        {"an unsubscription against a record without a date wins",
         stored({record("B", "b", 0, kEarly)}), stored({record("B2", "b", 1, std::nullopt)}), {"B"}},
        {"subscribing again after their older unsubscription wins",
         stored({record("B", "b", 1, kLate)}), stored({record("B2", "b", 0, kEarly)}), {"B"}},
        {"two of our records for one new feed both come", stored({record("X1", "x"), record("X2", "x")}),
         stored({record("D", "d")}), {"D", "X1", "X2"}},
        {"our records without a feed are dropped, theirs kept",
         stored({pf::Value::dictionary({{"title", "N"}})}), stored({pf::Value::dictionary({{"title", "T"}})}), {"T"}},
    };
    for (const auto& c : cases) {
        pf::Value merged = KRXPodcastManager::_resolveSubscriptionsYoursTheirs(key, c.yours, c.theirs);
        EXPECT_EQ(titles(merged), c.expected) << c.what;
        EXPECT_EQ(merged["DataVersion"], pf::Value(int64_t(2))) << c.what;
    }
}

TEST(KRXPodcastSubscriptionMerge, AnythingUnexpectedAnswersTheirsUnchanged) {
    const pf::Value theirs = stored({record("T", "t")});
    // Holds a feed that theirs lacks, so a merge that went ahead would show up as an extra record.
    const pf::Value yours = stored({record("Y", "y")});
    EXPECT_EQ(KRXPodcastManager::_resolveSubscriptionsYoursTheirs("playlists-10", yours, theirs), theirs);
    EXPECT_EQ(KRXPodcastManager::_resolveSubscriptionsYoursTheirs(KRXPodcastManager::kSubscriptionsKey, pf::Value("x"), theirs),
              theirs);
    // Version 3 keeps its list under "3". It must come back whole, even though ours is a valid
    // version 2 value.
    pf::Value newer = pf::Value::dictionary({{"DataVersion", 3}, {"3", theirs["2"]}});
    EXPECT_EQ(KRXPodcastManager::_resolveSubscriptionsYoursTheirs(KRXPodcastManager::kSubscriptionsKey, yours, newer), newer);
}

TEST(KRXPodcastSubscriptionMerge, ItemIDNumbersArePlainDecimalIntegers) {
    EXPECT_EQ(KRXPodcastItemIDNumber("1001"), std::optional<int64_t>(1001));
    EXPECT_EQ(KRXPodcastItemIDNumber("-7"), std::optional<int64_t>(-7));
    // The whole text has to be the number, so even a leading space is refused. The last one has
    // twenty digits, more than the int64_t maximum of 9223372036854775807, and gives no value
    // rather than a clipped one.
    for (const char* text : {"", "12a", "1.5", " 12", "abc", "99999999999999999999"})
        EXPECT_FALSE(KRXPodcastItemIDNumber(text)) << text;
}

TEST(KRXPodcastLookupURL, EachValueIsEncodedOnItsOwnAndTheIdentifiersJoinedByAComma) {
    EXPECT_EQ(KRXPodcastLookup::URLText("https://s.test/lookup?", "C", {"12345", "678"}, "artwork"),
              "https://s.test/lookup?&caller=C&id=12345,678&p=artwork&version=1");
    // A comma inside an identifier becomes %2C while the joining comma stays plain, so two
    // identifiers remain two. A space becomes %20, not a plus sign.
    EXPECT_EQ(KRXPodcastLookup::URLText("https://s.test/lookup?", "a&b+c", {"1,2", "x y"}, "p=q?"),
              "https://s.test/lookup?&caller=a%26b%2Bc&id=1%2C2,x%20y&p=p%3Dq%3F&version=1");
    // Empty input keeps the parameter names with nothing after the equals sign.
    EXPECT_EQ(KRXPodcastLookup::URLText("https://s.test/lookup?", "C", {}, ""), "https://s.test/lookup?&caller=C&id=&p=&version=1");
}

}  // namespace
