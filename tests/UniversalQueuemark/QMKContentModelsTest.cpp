/*
 * Exercises the model objects built from the service's dictionaries: schedules and their events,
 * ratings, content metadata, channels and playables. Most tests pass a small dictionary to
 * initWithDictionary and compare the accessors, often through a table in which each row stands for
 * one rule. Times go in as milliseconds since 1970 and come out as dates, both made from the same
 * offset in seconds. The play link tests also need a server configuration: their fixture registers
 * it with the network operations, and a test has to load it before it builds a playable if the TV
 * flag is to read on.
 */
#include "UniversalQueuemark/QMKBasicContentMetadata.h"
#include "UniversalQueuemark/QMKBasicEpisodeMetadata.h"
#include "UniversalQueuemark/QMKBasicMovieMetadata.h"
#include "UniversalQueuemark/QMKBasicSeasonMetadata.h"
#include "UniversalQueuemark/QMKBasicShowMetadata.h"
#include "UniversalQueuemark/QMKBasicSportingEventMetadata.h"
#include "UniversalQueuemark/QMKChannel.h"
#include "UniversalQueuemark/QMKChannelDetails.h"
#include "UniversalQueuemark/QMKContentRating.h"
#include "UniversalQueuemark/QMKEvent.h"
#include "UniversalQueuemark/QMKException.h"
#include "UniversalQueuemark/QMKGenre.h"
#include "UniversalQueuemark/QMKLocale.h"
#include "UniversalQueuemark/QMKMovieContentRating.h"
#include "UniversalQueuemark/QMKNetworkRequestOperation.h"
#include "UniversalQueuemark/QMKPlayable.h"
#include "UniversalQueuemark/QMKSchedule.h"
#include "UniversalQueuemark/QMKServerConfiguration.h"
#include "UniversalQueuemark/QMKShowContentRating.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXDevice.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVLookupItem.h"
#include "tests/UniversalQueuemark/QMKTestUser.h"
#include "tests/support/TestRoot.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// Milliseconds since 1970 of `seconds` after a fixed moment.
int64_t at(double seconds) { return int64_t((1'800'000'000 + seconds) * 1000); }
// Goes through at() so that the date is cut to whole milliseconds just like the number put in a
// dictionary. A date made from `seconds` directly could differ in its last bits and fail an
// equality check. dateAt(100) comes from 1'800'000'100'000 ms divided by 1000.
pf::Date dateAt(double seconds) { return pf::Date::dateWithTimeIntervalSince1970(double(at(seconds)) / 1000); }

// `start` and `end` are offsets in seconds from the fixed moment, so event("a", 0, 100) lasts 100
// seconds. They become air times in milliseconds, the form in which the service gives them.
pf::Value event(const char* id, double start, double end) {
    return pf::Value::dictionary({{"canonicalId", id}, {"startAirTime", at(start)}, {"endAirTime", at(end)}});
}

// Keeps the events in the order given. The lookups work in list order, so that order is part of
// what a test sets up.
pf::Ref<QMKSchedule> schedule(std::initializer_list<pf::Value> events) {
    pf::Value list = pf::Value::array();
    for (const auto& e : events) list.append(e);
    return QMKSchedule::initWithDictionary(pf::Value::dictionary({{"events", list}}));
}

// Tells a missing event, "(null)", from an event without an identifier, "(none)", so that a failed
// comparison shows which of the two came back.
std::string idOf(const pf::Ref<QMKEvent>& e) { return e ? e->canonicalID().value_or("(none)") : "(null)"; }

// Joins in list order without sorting, so comparing with "b,a" checks the order as well as the
// members. An empty list gives an empty text.
std::string idsOf(const std::vector<pf::Ref<QMKEvent>>& events) {
    std::string text;
    for (const auto& e : events) text += (text.empty() ? "" : ",") + idOf(e);
    return text;
}

}  // namespace

TEST(QMKSchedule, ReadsTheServicesScheduleOnlyFromAFilledDictionary) {
    EXPECT_FALSE(QMKSchedule::initWithDictionary(pf::Value()));
    EXPECT_FALSE(QMKSchedule::initWithDictionary(pf::Value::dictionary()));
    EXPECT_FALSE(QMKSchedule::initWithDictionary(pf::Value("text")));

    // One key is enough to make a schedule, even when its list is empty. The dates and lookups
    // then answer with nothing rather than fail.
    auto empty = QMKSchedule::initWithDictionary(pf::Value::dictionary({{"events", pf::Value::array()}}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->events().empty());
    EXPECT_FALSE(empty->earliestEventDate());
    EXPECT_FALSE(empty->latestEventDate());
    EXPECT_FALSE(empty->eventForDate(dateAt(0)));
    EXPECT_FALSE(empty->eventAfterDate(dateAt(0)));
    EXPECT_TRUE(empty->adjacentEventsForDateFuzziness(dateAt(0), 100).empty());

    // The 7 and the "x" are dropped from the list because they are not dictionaries; the two
    // events keep their order, b before a.
    auto full = QMKSchedule::initWithDictionary(pf::Value::dictionary(
        {{"events", pf::Value::array({event("b", 100, 200), 7, "x", event("a", 0, 100)})},
         {"channelId", "c"},
         {"serviceId", "s"},
         {"externalServiceId", 5},
         {"tuneCleanupTime", 60000},
         {"scheduleStartTime", std::to_string(at(0))},
         {"scheduleEndTime", at(200)}}));
    ASSERT_TRUE(full);
    EXPECT_EQ(idsOf(full->events()), "b,a");
    // First and last as listed, not the earliest and latest.
    EXPECT_EQ(full->earliestEventDate(), dateAt(100));
    // The first listed event is b, which starts at 100, and the last listed is a, which ends at
    // 100. Both dates therefore come out the same, although the programmes span 0 to 200.
    EXPECT_EQ(full->latestEventDate(), dateAt(100));
    EXPECT_EQ(full->channelID(), "c");
    EXPECT_EQ(full->serviceID(), "s");
    // The dictionary gives the number 5 here. A number is not turned into text, so the identifier
    // stays unset.
    EXPECT_FALSE(full->externalServiceID());
    EXPECT_EQ(full->cleanupTime(), 60000);
    EXPECT_EQ(full->startDate(), dateAt(0));  // a numeric text is a date as well
    EXPECT_EQ(full->endDate(), dateAt(200));
}

TEST(QMKSchedule, LookupsByDate) {
    // "later" is listed before "sooner" so that a search returning the first match in the list can
    // be told from one that picks the nearest start. The last two events lack an end or both
    // dates, and they appear in none of the results expected below.
    auto s = schedule({event("a", 0, 100), event("b", 100, 200), event("later", 400, 500), event("sooner", 300, 400),
                       pf::Value::dictionary({{"canonicalId", "no end"}, {"startAirTime", at(0)}}),
                       pf::Value::dictionary({{"canonicalId", "no dates"}})});
    ASSERT_TRUE(s);
    struct Case {
        const char* name;
        double date;
        const char* onAir;
        // Seconds by which a start may still lie ahead for the event to count as adjacent.
        double fuzziness;
        const char* adjacent;
        const char* after;
    };
    // Both ends of a programme count as inside it. At 100, a is ending and b is starting, so both
    // are adjacent even with no fuzziness, while eventForDate gives the first listed, a. b does
    // not count as after 100, because its start is not later than 100. At 210 the event after is
    // "later", which starts at 400, although "sooner" starts at 300 but stands behind it in the
    // list.
    const Case cases[] = {
        {"the start is inside", 0, "a", 0, "a", "b"},
        {"the end is inside, the first listed wins", 100, "a", 0, "a,b", "later"},
        {"between programmes", 250, "(null)", 30, "", "later"},
        {"20 s ahead with 30 s fuzziness", 280, "(null)", 30, "sooner", "later"},
        {"40 s ahead with 30 s fuzziness", 260, "(null)", 30, "", "later"},
        {"list order, not the soonest start", 210, "(null)", 0, "", "later"},
        {"after everything", 600, "(null)", 2, "", "(null)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idOf(s->eventForDate(dateAt(c.date))), c.onAir);
        EXPECT_EQ(idsOf(s->adjacentEventsForDateFuzziness(dateAt(c.date), c.fuzziness)), c.adjacent);
        EXPECT_EQ(idOf(s->eventAfterDate(dateAt(c.date))), c.after);
    }
}

TEST(QMKSchedule, PruneDropsOnlyWhatEndedBeforeNow) {
    // Pruning takes the present from the installed clock, so now is exactly 100. "ended" stopped
    // one millisecond earlier and goes; "ends now" stays because its end is not before now; an
    // event without an end never counts as over.
    auto clock = pf::ManualClock::install(dateAt(100));
    auto s = schedule({event("ended", 0, 99.999), event("ends now", 0, 100), event("later", 100, 200),
                       pf::Value::dictionary({{"canonicalId", "no end"}})});
    auto earliest = s->earliestEventDate();
    s->prune();
    EXPECT_EQ(idsOf(s->events()), "ends now,later,no end");
    EXPECT_EQ(s->earliestEventDate(), earliest);
    // Handed-out lists are copies.
    auto events = s->events();
    // At 1100 each event that has an end is past. The list taken before this second pruning must
    // still hold its three events.
    clock->advance(1000);
    s->prune();
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(idsOf(s->events()), "no end");
    // Takes the manual clock away again so that it does not carry over into later tests. The
    // checks above are EXPECTs, so a failed one still gets here.
    pf::Clock::setCurrent(nullptr);
}

TEST(QMKSchedule, EqualityFollowsTheSourceDictionary) {
    auto a = schedule({event("a", 0, 100)});
    auto b = schedule({event("a", 0, 100)});
    // One second more at the end is enough to make the source dictionaries differ.
    auto c = schedule({event("a", 0, 101)});
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(*c));
    // An object of another class is unequal, even when it is an event that belongs to this
    // schedule.
    EXPECT_FALSE(a->isEqual(*a->events()[0]));
}

TEST(QMKEvent, ReadsItsFieldsAndTheAiringType) {
    struct Case {
        pf::Value airing;
        uint32_t type;
    };
    // The match is exact and takes case into account. Besides "Live" and "Replay" the rows all
    // read 0: "OnDemand", the lower-case "live", a missing key and a number.
    const Case cases[] = {{"Live", 1}, {"Replay", 2}, {"OnDemand", 0}, {"live", 0}, {pf::Value(), 0}, {3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.airing.description());
        pf::Value d = pf::Value::dictionary();
        // A null in the table means that the key is left out, not that a null is stored under it.
        if (!c.airing.isNull()) d.setObjectForKey(c.airing, "airingType");
        EXPECT_EQ(QMKEvent::initWithDictionary(d)->airingType(), c.type);
    }
    // startTime lies five seconds before startAirTime, so the check of canonicalStartDate would
    // notice if it were read from the air time.
    auto e = QMKEvent::initWithDictionary(pf::Value::dictionary({{"canonicalId", "i"},
                                                                {"legId", "l"},
                                                                {"playableExternalId", "p"},
                                                                {"channelId", "c"},
                                                                {"serviceId", "s"},
                                                                {"externalServiceId", "x"},
                                                                {"startTime", at(-5)},
                                                                {"startAirTime", at(0)},
                                                                {"endAirTime", at(60)},
                                                                {"cleanupTime", 1000}}));
    EXPECT_EQ(e->canonicalID(), "i");
    EXPECT_EQ(e->legID(), "l");
    EXPECT_EQ(e->externalPlayableID(), "p");
    EXPECT_EQ(e->channelID(), "c");
    EXPECT_EQ(e->serviceID(), "s");
    EXPECT_EQ(e->externalServiceID(), "x");
    EXPECT_EQ(e->canonicalStartDate(), dateAt(-5));
    EXPECT_EQ(e->cleanupTime(), 1000);
    // Always an event, even from nothing.
    auto none = QMKEvent::initWithDictionary(pf::Value());
    EXPECT_FALSE(none->canonicalID());
    EXPECT_FALSE(none->startDate());
}

TEST(QMKEvent, AnArchivedEventReadsBackEqual) {
    pf::Value d = event("i", 0, 60);
    d.setObjectForKey("Live", "airingType");
    d.setObjectForKey("l", "legId");
    auto original = QMKEvent::initWithDictionary(d);
    auto data = pf::KeyedArchiver::archivedDataWithRootObject(*original);
    ASSERT_TRUE(data);
    // The unarchiver hands back a general object. A null after the cast means that nothing was
    // rebuilt or that it has another class, and the comparisons below would then have nothing to
    // read.
    auto back = pf::dynamicCast<QMKEvent>(pf::KeyedUnarchiver::unarchiveObjectWithData(*data, QMKEvent::archiveClasses()));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(*original));
    EXPECT_EQ(back->canonicalID(), original->canonicalID());
    EXPECT_EQ(back->legID(), original->legID());
    EXPECT_EQ(back->airingType(), original->airingType());
    EXPECT_EQ(back->startDate(), original->startDate());
    EXPECT_EQ(back->endDate(), original->endDate());
    EXPECT_TRUE(QMKEvent::supportsSecureCoding());

    // Only a dictionary under the key rebuilds one.
    struct Wrong final : pf::KeyedCoding {
        // Archiving under the event's own class name makes the unarchiver use the event's
        // decoding. That decoding then finds a text where the dictionary belongs and has to give
        // no object, instead of an event with empty fields.
        std::string classNameForArchiver() const override { return QMKEvent::kArchiveClassName; }
        void encodeWithCoder(pf::KeyedArchiver& coder) const override {
            coder.encodeStringForKey("not a dictionary", QMKEvent::kJSONDictionaryKey);
        }
    };
    data = pf::KeyedArchiver::archivedDataWithRootObject(Wrong());
    ASSERT_TRUE(data);
    EXPECT_FALSE(pf::KeyedUnarchiver::unarchiveObjectWithData(*data, QMKEvent::archiveClasses()));
}

TEST(QMKContentRating, TheSystemPicksTheClass) {
    struct Case {
        const char* name;
        pf::Value dictionary;
        // The initializer asked. Which class it belongs to decides the result just where the
        // dictionary's system is unknown.
        pf::Ref<QMKContentRating> (*read)(const pf::Value&);
        // 1 for mpaa, 2 for us_tv and 0 for a system that is not known.
        uint32_t system;
        bool movie, show;
        // Compared with MPAAContentRating for a movie rating and with contentAudience for a show
        // rating; not compared when neither flag is set.
        uint32_t value;
    };
    auto rating = [](const char* system, const char* name, int value) {
        return pf::Value::dictionary({{"system", system}, {"name", name}, {"value", value}});
    };
    // A known system wins over the class asked, so mpaa read through QMKShowContentRating still
    // gives a movie rating. An unknown system leaves the class as asked, and a movie rating then
    // still reads the name: bbfc "PG" gives 3. Names take case into account: "TV_14" gives 5 but
    // "tv_14" gives 0, without making the whole rating fail.
    const Case cases[] = {
        {"us_tv TV_14", rating("us_tv", "TV_14", 500), QMKContentRating::initWithDictionary, 2, false, true, 5},
        {"mpaa PG_13", rating("mpaa", "PG_13", 300), QMKContentRating::initWithDictionary, 1, true, false, 4},
        {"a show rating asked to read mpaa", rating("mpaa", "R", 1), QMKShowContentRating::initWithDictionary, 1, true, false, 5},
        {"unknown system asked as a movie", rating("bbfc", "PG", 1), QMKMovieContentRating::initWithDictionary, 0, true, false, 3},
        {"unknown system asked as a base", rating("bbfc", "PG", 1), QMKContentRating::initWithDictionary, 0, false, false, 0},
        {"an unknown name", rating("us_tv", "tv_14", 1), QMKContentRating::initWithDictionary, 2, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = c.read(c.dictionary);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->contentRatingSystem(), c.system);
        auto movie = pf::dynamicCast<QMKMovieContentRating>(read);
        auto show = pf::dynamicCast<QMKShowContentRating>(read);
        EXPECT_EQ(bool(movie), c.movie);
        EXPECT_EQ(bool(show), c.show);
        if (movie) {
            EXPECT_EQ(movie->MPAAContentRating(), c.value);
        }
        if (show) {
            EXPECT_EQ(show->contentAudience(), c.value);
        }
    }
    // The service's number is kept as given, beside the value derived from the name: the same
    // dictionary has 500 here and 5 as its audience.
    EXPECT_EQ(QMKContentRating::initWithDictionary(cases[0].dictionary)->ratingValue(), 500u);
    EXPECT_FALSE(QMKContentRating::initWithDictionary(pf::Value()));
}

TEST(QMKContentMetadata, TheTypePicksTheClass) {
    struct Case {
        const char* name;
        pf::Value dictionary;
        pf::Ref<QMKBasicContentMetadata> (*read)(const pf::Value&);
        uint32_t contentType;
        // The exact class expected. Holding a reference is enough, because type_info objects live
        // until the program ends.
        const std::type_info& cls;
    };
    auto typed = [](const char* type) { return pf::Value::dictionary({{"type", type}, {"id", "x"}}); };
    // A known type wins over the class asked: a Movie read through QMKBasicEpisodeMetadata is a
    // movie. With an unknown or missing type the content type is 0 and the class asked is kept, so
    // "Clip" gives the base class and a dictionary without a type gives a season when a season was
    // asked for.
    const Case cases[] = {
        {"Movie", typed("Movie"), QMKBasicContentMetadata::initWithDictionary, 1, typeid(QMKBasicMovieMetadata)},
        {"Show", typed("Show"), QMKBasicContentMetadata::initWithDictionary, 2, typeid(QMKBasicShowMetadata)},
        {"Season", typed("Season"), QMKBasicContentMetadata::initWithDictionary, 3, typeid(QMKBasicSeasonMetadata)},
        {"Episode", typed("Episode"), QMKBasicContentMetadata::initWithDictionary, 4, typeid(QMKBasicEpisodeMetadata)},
        {"SportingEvent", typed("SportingEvent"), QMKBasicContentMetadata::initWithDictionary, 5,
         typeid(QMKBasicSportingEventMetadata)},
        {"unknown type", typed("Clip"), QMKBasicContentMetadata::initWithDictionary, 0, typeid(QMKBasicContentMetadata)},
        {"a movie asked as an episode", typed("Movie"), QMKBasicEpisodeMetadata::initWithDictionary, 1,
         typeid(QMKBasicMovieMetadata)},
        {"no type asked as a season", pf::Value::dictionary(), QMKBasicSeasonMetadata::initWithDictionary, 0,
         typeid(QMKBasicSeasonMetadata)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = c.read(c.dictionary);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->contentType(), c.contentType);
        // typeid of the object behind the reference gives its actual class and has to match
        // exactly. A dynamic cast would also accept a class derived from the expected one.
        EXPECT_TRUE(typeid(*read) == c.cls) << typeid(*read).name();
    }
    EXPECT_FALSE(QMKBasicContentMetadata::initWithDictionary(pf::Value()));
    // These classes answer a plain init with null. The channel, channel details and content rating
    // classes throw instead, so callers cannot treat the two groups alike.
    EXPECT_FALSE(QMKBasicContentMetadata::init());
    EXPECT_FALSE(QMKGenre::init());
    EXPECT_FALSE(QMKPlayable::init());
}

TEST(QMKContentMetadata, FieldsOfTheSubclasses) {
    // The input mixes in some odd parts: isEVOD is the number 1 and reads as true, the genre list
    // holds a text that is skipped, and no duration is given, which reads as 0.
    auto movie = pf::dynamicCast<QMKBasicMovieMetadata>(QMKBasicContentMetadata::initWithDictionary(pf::Value::dictionary(
        {{"type", "Movie"},
         {"title", "T"},
         {"description", "D"},
         {"isEVOD", 1},
         {"categories", pf::Value::array({"a"})},
         {"genres", pf::Value::array({pf::Value::dictionary({{"id", "g"}, {"name", "Drama"}}), "x"})},
         {"studio", "S"},
         {"rating", pf::Value::dictionary({{"system", "mpaa"}, {"name", "G"}})},
         {"releaseDate", at(0)}})));
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->title(), "T");
    EXPECT_EQ(movie->descriptiveText(), "D");
    EXPECT_TRUE(movie->isEvod());
    EXPECT_EQ(movie->categories().count(), 1u);
    ASSERT_EQ(movie->genres().size(), 1u);
    EXPECT_EQ(movie->genres()[0]->name(), "Drama");
    EXPECT_EQ(movie->studio(), "S");
    EXPECT_EQ(movie->duration(), 0);
    EXPECT_EQ(movie->releaseDate(), dateAt(0));
    EXPECT_TRUE(pf::dynamicCast<QMKMovieContentRating>(movie->contentRating()));

    // An episode's rating is a show rating unless its system says otherwise.
    auto episode = [](const char* system) {
        pf::Value rating = pf::Value::dictionary({{"name", "TV_G"}});
        // Without a system the rating follows the kind of content, here an episode. With "mpaa"
        // the same rating name has to end up in a movie rating.
        if (system) rating.setObjectForKey(system, "system");
        return pf::dynamicCast<QMKBasicEpisodeMetadata>(QMKBasicContentMetadata::initWithDictionary(pf::Value::dictionary(
            {{"type", "Episode"},
             {"showId", "sh"},
             {"seasonId", "se"},
             {"episodeNumber", 3},
             {"duration", 1500.5},
             {"rating", rating},
             {"playable", pf::Value::dictionary({{"id", "p"}})}})));
    };
    // Each call parses a new episode from the same input, so checking the result once covers the
    // calls with a null system that are dereferenced below.
    ASSERT_TRUE(episode(nullptr));
    EXPECT_TRUE(pf::dynamicCast<QMKShowContentRating>(episode(nullptr)->contentRating()));
    EXPECT_TRUE(pf::dynamicCast<QMKMovieContentRating>(episode("mpaa")->contentRating()));
    EXPECT_EQ(episode(nullptr)->duration(), 1500.5);
    EXPECT_EQ(episode(nullptr)->episodeNumber().intValue(), 3);
    ASSERT_TRUE(episode(nullptr)->playable());
    EXPECT_EQ(episode(nullptr)->playable()->playableID(), "p");

    auto sport = pf::dynamicCast<QMKBasicSportingEventMetadata>(
        QMKBasicContentMetadata::initWithDictionary(pf::Value::dictionary({{"type", "SportingEvent"}, {"startGameTime", at(9)}})));
    ASSERT_TRUE(sport);
    EXPECT_EQ(sport->startGameTime(), dateAt(9));
}

TEST(QMKContentMetadata, ListBuildersSkipWhatIsNotADictionary) {
    // One dictionary stands between a number and a text. It has both "id" and "channelId", so the
    // same list serves the builders that read either key, and each has to return exactly one
    // object.
    pf::Value mixed = pf::Value::array({5, pf::Value::dictionary({{"id", "x"}, {"channelId", "c"}}), "text"});
    EXPECT_EQ(QMKBasicEpisodeMetadata::episodesWithDictionaries(mixed).size(), 1u);
    EXPECT_EQ(QMKBasicSeasonMetadata::seasonsWithDictionaries(mixed).size(), 1u);
    EXPECT_EQ(QMKGenre::genresWithDictionaries(mixed).size(), 1u);
    EXPECT_EQ(QMKChannel::channelsWithDictionaries(mixed).size(), 1u);
    // The canonical identifier comes from the argument; the dictionary itself holds just an id and
    // a channel identifier.
    auto playables = QMKPlayable::playablesWithDictionariesCanonicalID(mixed, std::string("umc.1"));
    ASSERT_EQ(playables.size(), 1u);
    EXPECT_EQ(playables[0]->canonicalID(), "umc.1");
    // A value that is no list at all gives an empty result rather than a failure.
    EXPECT_TRUE(QMKGenre::genresWithDictionaries(pf::Value("not a list")).empty());
}

TEST(QMKContentMetadata, GenresAreEqualByIdentifier) {
    auto genre = [](pf::Value id, const char* name) {
        pf::Value d = pf::Value::dictionary({{"name", name}});
        if (!id.isNull()) d.setObjectForKey(id, "id");
        return QMKGenre::initWithDictionary(d);
    };
    // The names differ but the identifier is the same, so the genres are equal. Their hashes then
    // have to agree too, or a hashed container would keep both.
    EXPECT_TRUE(genre("g", "a")->isEqual(*genre("g", "b")));
    EXPECT_EQ(genre("g", "a")->hash(), genre("g", "b")->hash());
    EXPECT_FALSE(genre("g", "a")->isEqual(*genre("h", "a")));
    // Without an identifier there is nothing to compare by: two such genres are unequal even
    // though their names match.
    EXPECT_FALSE(genre(pf::Value(), "a")->isEqual(*genre(pf::Value(), "a")));
}

TEST(QMKChannel, ChannelsAndDetails) {
    // An init that has to throw a QMKException, with the exact name and reason it must carry. The
    // reasons are not the same throughout: the channel's also names the initializer to use.
    struct Refusal {
        std::function<void()> init;
        const char* name;
        const char* reason;
    };
    const Refusal refusals[] = {
        {[] { (void)QMKChannel::init(); }, "QMKChannelInitException", "-init not supported. Use initWithDictionary: instead"},
        {[] { (void)QMKChannelDetails::init(); }, "QMKChannelDetailsInitException", "-init not supported"},
        {[] { (void)QMKContentRating::init(); }, "QMKContentRatingException", "-init not supported"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        // Catches an init that returns normally. The checks inside the handler would then never
        // run, and the row would pass without having tested anything.
        bool refused = false;
        try {
            r.init();
        } catch (const QMKException& e) {
            refused = true;
            EXPECT_EQ(e.name(), r.name);
            EXPECT_STREQ(e.what(), r.reason);
        }
        EXPECT_TRUE(refused);
    }

    auto channel = QMKChannel::initWithDictionary(pf::Value::dictionary(
        {{"channelId", "c"},
         {"seasonNumbers", pf::Value::array({1, 2})},
         {"punchoutUrls", pf::Value::dictionary({{"open", "https://a.example/x"}, {"play", "javascript:alert(1)"}})}}));
    EXPECT_EQ(channel->ID(), "c");
    EXPECT_EQ(channel->seasonNumbers().count(), 2u);
    // "play" is dropped for its javascript scheme, while "open", an https link, is kept. One bad
    // link does not discard the others.
    EXPECT_EQ(channel->punchoutUrls(), pf::Value::dictionary({{"open", "https://a.example/x"}}));
    EXPECT_FALSE(channel->details());
    // A channel is made even from a null value, with its fields unset. The same holds for channel
    // details, so a null check on the result says nothing about whether the input was usable.
    auto none = QMKChannel::initWithDictionary(pf::Value());
    EXPECT_FALSE(none->ID());

    // These are the defaults when nothing is given: play activity is tracked until the service
    // turns it off, and the other two flags read false.
    auto plain = QMKChannelDetails::initWithDictionary(pf::Value());
    EXPECT_TRUE(plain->shouldTrackPlayActivity());
    EXPECT_FALSE(plain->isSubscribed());
    EXPECT_FALSE(plain->isAppInstalled());
    // The flags come as booleans, as the number 1 and as a text, to show which forms are read.
    // trackPlayActivity is false here because its default is true, and a given true could not be
    // told from a missing key.
    auto details = QMKChannelDetails::initWithDictionary(pf::Value::dictionary(
        {{"id", "c"},
         {"name", "N"},
         {"appBundleIds", pf::Value::array({"a", "b"})},
         {"appStoreUrl", "https://store.example/app"},
         {"isLumora", true},
         {"trackPlayActivity", false},
         {"requiresSubscriptionInfoForConsent", 1},
         {"shouldPromptOnSubscriptionInfoChange", "yes"}}));
    EXPECT_TRUE(details->isAppInstalled());
    EXPECT_FALSE(details->shouldTrackPlayActivity());
    EXPECT_TRUE(details->requiresSubscriptionForConsent());
    EXPECT_FALSE(details->shouldPromptForConsentOnSubscriptionChange());  // booleans only from numbers
    EXPECT_EQ(details->appStoreURL().absoluteString(), "https://store.example/app");
    // Matches a part of the description, so what stands before the name is left open. The bundle
    // identifiers are joined with a comma and a space.
    EXPECT_NE(details->description().find(" N - ID: c - Bundles: a, b"), std::string::npos) << details->description();
}

namespace {

// A loaded server configuration from the store stand-in (its TV flag is on), for the play links.
class QMKPlayableTest : public FakeStoreTest {
protected:
    // The base class goes first because it provides the store and the file root used here. The
    // configuration is registered but not loaded: tests that want the TV flag on call load()
    // themselves, and one test relies on it being off.
    void SetUp() override {
        FakeStoreTest::SetUp();
        QMKSignInTestUser();
        store.setScript(pf::Value::dictionary({{"watchlist", pf::Value::dictionary()}}));
        // Drops a URL bag kept from earlier work, so that the next one is read from the script
        // just set.
        QVURLBag::resetAllForTesting();
        configuration = QMKServerConfiguration::makeForTesting(root.pathFor("var/mobile/Library/com.zelto.QueuemarkKit"));
        QMKNetworkRequestOperation::setServerConfigurationForTesting(configuration);
    }
    // The registered configuration and the URL bags belong to the whole process. Left in place,
    // they would reach tests that do not use this fixture.
    void TearDown() override {
        QMKNetworkRequestOperation::setServerConfigurationForTesting(nullptr);
        QVURLBag::resetAllForTesting();
    }
    // The synchronous fetch runs on its own thread and is joined at once, so it does not run on
    // the test's thread, yet the configuration is loaded when this returns. A failed ASSERT leaves
    // just this function, not the test that called it.
    void load() {
        std::thread([&] { configuration->_fetchConfigurationSynchronously(); }).join();
        ASSERT_TRUE(configuration->isTVEnabled());
    }
    // Holds what a derived play link needs: the entitlement, the isLumora flag and a content type.
    // A null `links` leaves "punchoutUrls" out, which differs from an empty dictionary: a link is
    // derived for the empty one but not when the entry is absent. The default identifier contains
    // a space and a slash so that its encoding can be seen.
    static pf::Value storeMovie(pf::Value links, const char* contentID = "m 1/2") {
        pf::Value d = pf::Value::dictionary({{"id", "p"},
                                             {"contentId", contentID},
                                             {"isEntitled", true},
                                             {"isLumora", true},
                                             {"content", pf::Value::dictionary({{"type", "Movie"}})}});
        if (!links.isNull()) d.setObjectForKey(links, "punchoutUrls");
        return d;
    }
    // The same object that the network operations were given, so load() changes what they and the
    // playables see.
    pf::Ref<QMKServerConfiguration> configuration;
};

}  // namespace

TEST_F(QMKPlayableTest, TheDerivedPlayLink) {
    load();
    // An episode's link is made from three identifiers inside the content: show, season and
    // episode. Unencoded, the "&" in "e&1" would end the episodeId parameter after "e".
    pf::Value episode = pf::Value::dictionary({{"isEntitled", true},
                                               {"isLumora", true},
                                               {"punchoutUrls", pf::Value::dictionary()},
                                               {"content", pf::Value::dictionary({{"type", "Episode"},
                                                                                  {"id", "e&1"},
                                                                                  {"showId", "s"},
                                                                                  {"seasonId", "se?2"}})}});
    // Differs from the plain store movie just in the entitlement, so that alone must hold back the
    // link.
    pf::Value notEntitled = storeMovie(pf::Value::dictionary());
    notEntitled.setObjectForKey(false, "isEntitled");
    struct Case {
        const char* name;
        pf::Value dictionary;
        pf::Value play;  // null: no "play" entry
    };
    // A link is derived when "punchoutUrls" exists and its "play" is absent or empty; a usable one
    // is never overwritten. In "m 1/2" the space becomes %20 and the slash %2F, since a raw slash
    // would add a step to the path.
    const Case cases[] = {
        {"store movie, empty links", storeMovie(pf::Value::dictionary(), "ID"), "com.zelto.Queuemark://product/movie/ID?action=play"},
        {"identifiers are encoded", storeMovie(pf::Value::dictionary()), "com.zelto.Queuemark://product/movie/m%201%2F2?action=play"},
        {"episode", episode, "com.zelto.Queuemark://product/show/s?seasonId=se%3F2&episodeId=e%261&action=play"},
        {"no links at all", storeMovie(pf::Value()), pf::Value()},
        {"an empty play link is replaced", storeMovie(pf::Value::dictionary({{"play", ""}}), "ID"),
         "com.zelto.Queuemark://product/movie/ID?action=play"},
        {"a given play link stays", storeMovie(pf::Value::dictionary({{"play", "https://a.example/p"}})), "https://a.example/p"},
        {"not entitled", notEntitled, pf::Value()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto playable = QMKPlayable::initWithDictionary(c.dictionary);
        ASSERT_TRUE(playable);
        // A missing entry reads as null, so this one comparison also serves the rows that expect
        // no link.
        EXPECT_EQ(playable->punchoutUrls()["play"], c.play);
    }
    // A link the service gives with another scheme is left out.
    auto playable = QMKPlayable::initWithDictionary(storeMovie(
        pf::Value::dictionary({{"play", "http://plain.example/p"}, {"open", "com.zelto.Queuemark://x"}}), "ID"));
    // The plain http link counts as no link, so the derived one takes its place. The app's own
    // scheme under "open" is accepted.
    EXPECT_EQ(playable->punchoutUrls()["play"].stringValue(), "com.zelto.Queuemark://product/movie/ID?action=play");
    EXPECT_EQ(playable->punchoutUrls()["open"].stringValue(), "com.zelto.Queuemark://x");
}

TEST_F(QMKPlayableTest, WithoutTheTVFlagNoPlayLink) {
    // The configuration was never loaded: its TV flag reads off.
    auto playable = QMKPlayable::initWithDictionary(storeMovie(pf::Value::dictionary()));
    // The same dictionary gets a link once the configuration is loaded, as the row about encoded
    // identifiers shows. The difference comes from the flag alone.
    EXPECT_FALSE(playable->punchoutUrls().containsKey("play"));
}

TEST(QMKPlayable, FieldsOffersAndEquality) {
    // Gives the test a file root of its own, because the loop below writes and removes the device
    // file.
    vtest::TestRoot root;
    // By index: 0 buy without a variant, 1 rent HD, 2 buy HD, 3 rent SD. The plain buy offer
    // stands before the HD one, so picking simply the first offer of a type would give the wrong
    // result.
    pf::Value offers = pf::Value::array({pf::Value::dictionary({{"offerType", "buy"}}),
                                         pf::Value::dictionary({{"offerType", "rent"}, {"variant", "HD"}}),
                                         pf::Value::dictionary({{"offerType", "buy"}, {"variant", "HD"}}),
                                         pf::Value::dictionary({{"offerType", "rent"}, {"variant", "SD"}})});
    pf::Value d = pf::Value::dictionary({{"id", "p"},
                                         {"airingType", "OnDemand"},
                                         {"type", "Event"},
                                         {"isLumora", true},
                                         {"lumoraData", pf::Value::dictionary({{"offers", offers}})},
                                         {"subtitledLocales", pf::Value::array({pf::Value::dictionary({{"locale", "fr"}}), 3})},
                                         {"primaryLocale", pf::Value::dictionary({{"locale", "en"}})},
                                         {"playEvent", pf::Value::dictionary({{"externalPlayableId", "x"}})},
                                         {"startAirTime", at(0)}});
    auto playable = QMKPlayable::initWithDictionaryCanonicalID(d, std::string("umc.1"));
    ASSERT_TRUE(playable);
    EXPECT_EQ(playable->airingType(), 0);
    EXPECT_EQ(playable->contentSourceType(), 1);
    // The number 3 in the list is not a locale dictionary and is skipped.
    EXPECT_EQ(playable->subtitledLocales().size(), 1u);
    ASSERT_TRUE(playable->primaryLocale());
    EXPECT_EQ(playable->primaryLocale()->locale(), "en");
    ASSERT_TRUE(playable->playEvent());
    EXPECT_EQ(playable->startAirTime(), dateAt(0));
    // The offers inside lumoraData arrive together with this item. A playable from a dictionary
    // without that data has no lookup item, as checked further down.
    ASSERT_TRUE(playable->lookupItem());
    EXPECT_EQ(playable->offers().count(), 4u);
    // No channel was given, so there are no details to read, and the app does not count as
    // installed although isLumora is set.
    EXPECT_FALSE(playable->channelDetails());
    EXPECT_FALSE(playable->isAppInstalled());

    struct Case {
        const char* name;
        pf::Value deviceFile;  // null: none
        pf::Value buy, rent;
    };
    // Without a device file the HD offers win, index 2 to buy and 1 to rent. With hd false the HD
    // offers are out and SD does not step in: buying falls back to index 0, the one offer without
    // a variant, and renting has nothing left because both rentals name a variant.
    const Case cases[] = {
        {"no device file: high definition", pf::Value(), offers[2], offers[1]},
        {"hd false: only offers without a variant", pf::Value::dictionary({{"hd", false}}), offers[0], pf::Value()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = pf::boxPath(KRXDevice::kKRXDevicePath);
        if (c.deviceFile.isNull()) {
            (void)pf::removeItem(file);  // absent already on a fresh root
        } else {
            // Writing needs the directory to exist, so the path up to its last slash is created
            // first.
            ASSERT_TRUE(pf::createDirectory(file.substr(0, file.rfind('/')), true));
            ASSERT_TRUE(pf::writePropertyListToFile(c.deviceFile, file, pf::PropertyListFormat::XML));
        }
        // The same playable is asked in both rounds, so the choice has to follow the device file
        // as it is at the call. An offer chosen once and kept would fail the second row.
        EXPECT_EQ(playable->bestBuyOffer(), c.buy);
        EXPECT_EQ(playable->bestRentalOffer(), c.rent);
    }

    pf::Value other = pf::Value::dictionary({{"airingType", "Sometimes"}});
    // Here an airing type that is not known reads -1, while 0 means "OnDemand". An event's
    // airingType gives 0 for both, so the numbers of the two classes must not be mixed.
    EXPECT_EQ(QMKPlayable::initWithDictionary(other)->airingType(), -1);
    EXPECT_EQ(QMKPlayable::initWithDictionary(other)->contentSourceType(), -1);
    EXPECT_FALSE(QMKPlayable::initWithDictionary(other)->lookupItem());

    // Equal by both identifiers; two playables without "id" are not equal.
    auto make = [](pf::Value id, const char* canonical) {
        pf::Value dictionary = pf::Value::dictionary();
        if (!id.isNull()) dictionary.setObjectForKey(id, "id");
        return QMKPlayable::initWithDictionaryCanonicalID(dictionary, std::string(canonical));
    };
    EXPECT_TRUE(make("p", "c")->isEqual(*make("p", "c")));
    EXPECT_EQ(make("p", "c")->hash(), make("p", "c")->hash());
    EXPECT_FALSE(make("p", "c")->isEqual(*make("p", "d")));
    EXPECT_FALSE(make(pf::Value(), "c")->isEqual(*make(pf::Value(), "c")));
    // The "ID" in this text is the canonical identifier "c", not the playable's own "p". Missing
    // values show as "(null)" and -1.
    EXPECT_NE(make("p", "c")->description().find("; ID: c, Channel: (null), Source Type: -1, Entitled: 0"), std::string::npos);
}
