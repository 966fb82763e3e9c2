/*
 * Checks which times and dates a chapter contains, how a chapter group turns a list of events into
 * ordered chapters, and how the utility functions find a chapter by time or reach the groups of an
 * asset. Groups are built by two routes, from a dictionary whose entries event() makes and from
 * fake page elements. On both routes events are expected to be sorted by start, dropped when they
 * have none, and closed at the next start when they name no end. The fakes expose public fields,
 * which a test fills before it constructs the group that reads them.
 */
#include "media/images/GXImageProxy.h"
#include "media/images/GXURLImageProxyFactory.h"
#include "media/model/GXChapter.h"
#include "media/model/GXChapterGroup.h"
#include "media/model/GXChapterGroupProvider.h"
#include "media/model/GXChapterUtilities.h"
#include "media/model/GXEventChapter.h"
#include "media/model/KRXFeedEventElementInterface.h"
#include "media/model/KRXFeedEventGroupElementInterface.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"

#include "tests/media/doubles/TestMediaObjects.h"

#include <gtest/gtest.h>

namespace {

pf::Date at(double seconds) { return pf::Date(seconds); }

// Leaves the "end" key out when no end is given instead of storing a null, so the group meets a
// truly absent key.
pf::Value event(double start, std::optional<double> end, const char* title) {
    pf::Value e = pf::Value::dictionary({{"start", at(start)}, {"title", title}});
    if (end) e.setObjectForKey(at(*end), "end");
    return e;
}

// Never reports an end, so a chapter built from it can only get one from the event that follows.
// Description and image URL are derived from the name: "kickoff" gives "about kickoff" and a URL
// ending in kickoff.png.
class FakeEvent final : public pf::Object, public KRXFeedEventElementInterface {
public:
    FakeEvent(std::optional<pf::Date> start, std::string title) : start(start), name(std::move(title)) {}
    std::optional<pf::Date> startDate() const override { return start; }
    std::optional<pf::Date> endDate() const override { return std::nullopt; }
    std::optional<std::string> title() const override { return name; }
    std::optional<std::string> eventDescription() const override { return "about " + name; }
    std::optional<std::string> imageURL() const override { return "http://127.0.0.1/" + name + ".png"; }
    std::optional<pf::Date> start;
    std::string name;

private:
    // The private destructor rules out stack instances and direct deletion; the object goes away
    // through its references.
    ~FakeEvent() override = default;
};

// Has no behaviour. It exists so that a weak reference can show how long it lives.
class FakeDocument final : public pf::Object {
    ~FakeDocument() override = default;
};

// Answers false for the chapter markers, where a group built from a bare dictionary defaults to
// true, so the test can tell a value that was read from a default.
class FakeEventGroup final : public pf::Object, public KRXFeedEventGroupElementInterface {
public:
    std::optional<std::string> title() const override { return "Match"; }
    int32_t refreshIntervalSec() const override { return 30; }
    std::optional<pf::Date> startDate() const override { return at(100); }
    bool showChapterMarkers() const override { return false; }
    bool showDescriptionOnChapterSkip() const override { return true; }
    std::vector<pf::IRef<KRXFeedEventElementInterface>> events() const override { return elements; }
    pf::Ref<pf::Object> ownerDocumentObject() const override { return document; }
    std::vector<pf::IRef<KRXFeedEventElementInterface>> elements;
    // The element's own strong reference. A test can clear it after building a group to see
    // whether the group holds another.
    pf::Ref<pf::Object> document = pf::make<FakeDocument>();

private:
    ~FakeEventGroup() override = default;
};

// Gives its URL back as the image id for every size, which lets a test read which URL the factory
// was handed. The image getters return null, so no picture is ever involved.
class RecordingProxy final : public pf::Object, public GXImageProxy {
public:
    explicit RecordingProxy(std::string url) : url(std::move(url)) {}
    std::optional<std::string> imageIDForImageSize(GXImageSize) const override { return url; }
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override { return nullptr; }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return nullptr; }
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override { return nullptr; }
    std::string url;

private:
    ~RecordingProxy() override = default;
};

// Installs itself as the shared factory for exactly its own lifetime. The destructor sets null and
// does not bring back an earlier factory, so two instances should not overlap.
class FakeURLProxies final : public GXURLImageProxyFactory {
public:
    FakeURLProxies() { setShared(this); }
    ~FakeURLProxies() override { setShared(nullptr); }
    pf::IRef<GXImageProxy> proxyWithURL(const pf::URL& url) override {
        return pf::make<RecordingProxy>(url.absoluteString());
    }
};

// Keeps the spans in the order given and sorts nothing, so callers list them by ascending start.
std::vector<pf::Ref<GXChapter>> timeChapters(std::initializer_list<std::pair<double, double>> spans) {
    std::vector<pf::Ref<GXChapter>> chapters;
    for (auto [start, end] : spans) chapters.push_back(GXChapter::chapterWithAssetIDStartTimeEndTime("a", start, end));
    return chapters;
}

}  // namespace

// Times are rounded, not cut, to hundredths before the comparison, and the end is exclusive. With
// the span 10 to 20, 9.996 becomes 10.00 and is inside, 19.994 becomes 19.99 and is inside, while
// 19.996 becomes 20.00 and is already outside.
TEST(GXChapter, TimesAreComparedInWholeHundredths) {
    auto chapter = GXChapter::chapterWithAssetIDStartTimeEndTime("abc", 10.0, 20.0);
    ASSERT_TRUE(chapter);
    struct Case {
        double t;
        bool inside;
    };
    for (const Case& c : {Case{9.996, true}, Case{19.994, true}, Case{9.994, false},
                          Case{19.996, false}, Case{10.0, true}, Case{20.0, false}}) {
        EXPECT_EQ(chapter->containsTime(c.t), c.inside) << c.t;
    }
    // A chapter made from times matches no date, even though 15 lies between its two numbers.
    EXPECT_FALSE(chapter->containsDate(at(15)));
    // The identifier joins asset id, start and end with underscores, printing both times with six
    // decimals.
    EXPECT_EQ(GXChapter::chapterWithAssetIDStartTimeEndTime("abc", 0, 30.5)->identifier(),
              "abc_0.000000_30.500000");
    EXPECT_FALSE(GXChapter::chapterWithAssetIDStartTimeEndTime(std::nullopt, 0, 1));
}

// The start date is inclusive and the end date exclusive. Asset id and start are required, and
// without either the factory returns null; only the end may be missing.
TEST(GXChapter, DateChaptersContainDatesOnly) {
    auto open = GXChapter::chapterWithAssetIDStartDateEndDate("a", at(100), std::nullopt);
    auto closed = GXChapter::chapterWithAssetIDStartDateEndDate("a", at(100), at(200));
    ASSERT_TRUE(open && closed);
    EXPECT_FALSE(GXChapter::chapterWithAssetIDStartDateEndDate("a", std::nullopt, at(200)));
    EXPECT_FALSE(GXChapter::chapterWithAssetIDStartDateEndDate(std::nullopt, at(100), at(200)));
    EXPECT_TRUE(closed->containsDate(at(100)));
    EXPECT_FALSE(closed->containsDate(at(200)));
    EXPECT_FALSE(closed->containsDate(at(99)));
    EXPECT_FALSE(closed->containsDate(std::nullopt));
    // Without an end the chapter stays open for good, so even a very late date is inside.
    EXPECT_TRUE(open->containsDate(at(1e9)));
    EXPECT_FALSE(open->containsTime(0));
    // Equal inputs give equal identifiers.
    EXPECT_EQ(closed->identifier(),
              GXChapter::chapterWithAssetIDStartDateEndDate("a", at(100), at(200))->identifier());
    // The two differ only in the end date, so the end has to be part of the identifier.
    EXPECT_NE(open->identifier(), closed->identifier());
}

// The events arrive with starts 300, 100, none and 200. The one without a start is dropped and the
// others become chapters 100, 200 and 300, so the count is 3, not 4.
TEST(GXChapterGroup, EventsAreOrderedAndEndWhereTheNextBegins) {
    pf::Value dictionary = pf::Value::dictionary(
        {{"title", "Final"},
         {"refresh-interval-sec", 60},
         {"event-start", at(5)},
         {"show-event-marks", false},
         {"events", pf::Value::array({event(300, std::nullopt, "third"), event(100, std::nullopt, "first"),
                                      pf::Value::dictionary({{"title", "no start"}}),
                                      event(200, 250.0, "second")})}});
    auto group = pf::make<GXChapterGroup>(dictionary);
    EXPECT_EQ(group->groupName(), "Final");
    EXPECT_EQ(group->refreshIntervalInSeconds(), 60u);
    EXPECT_EQ(group->startDate(), at(5));
    EXPECT_FALSE(group->showChapterMarkers());
    // The dictionary has no key for this setting, so true is the default here, while the markers
    // above were switched off explicitly.
    EXPECT_TRUE(group->showDescriptionOnChapterSkip());
    EXPECT_EQ(group->feedDictionary(), dictionary);
    ASSERT_EQ(group->chapterCount(), 3);
    const auto& chapters = *group->chapters();
    EXPECT_EQ(chapters[0]->name(), "first");
    EXPECT_EQ(chapters[0]->endDate(), at(200));  // no end: the next event's start
    EXPECT_EQ(chapters[1]->name(), "second");
    EXPECT_EQ(chapters[1]->endDate(), at(250));  // its own end
    EXPECT_EQ(chapters[2]->name(), "third");
    // Nothing follows the last event, so there is no start to borrow and the chapter stays open.
    EXPECT_EQ(chapters[2]->endDate(), std::nullopt);
    EXPECT_TRUE(chapters[2]->containsDate(at(1e9)));
    // One build shares one identifier prefix.
    std::string prefix = chapters[0]->identifier().substr(0, 36);
    // Only the first 36 characters are compared, which leaves the rest of each identifier free to
    // differ.
    EXPECT_EQ(chapters[2]->identifier().substr(0, 36), prefix);
}

// One event lacks a start and the other has text where a date belongs. Neither yields a chapter.
TEST(GXChapterGroup, DefaultsAndGroupsWithoutUsableEvents) {
    auto empty = pf::make<GXChapterGroup>(pf::Value::dictionary(
        {{"events", pf::Value::array({pf::Value::dictionary({{"title", "x"}}),
                                      pf::Value::dictionary({{"start", "yesterday"}})})}}));
    // With no usable event the list is absent rather than empty, so callers must test it before
    // dereferencing; the count is still a plain 0.
    EXPECT_EQ(empty->chapters(), std::nullopt);
    EXPECT_EQ(empty->chapterCount(), 0);
    EXPECT_TRUE(empty->showChapterMarkers());
    EXPECT_TRUE(empty->showDescriptionOnChapterSkip());
    EXPECT_EQ(empty->refreshIntervalInSeconds(), 0u);
    EXPECT_EQ(empty->groupName(), std::nullopt);
    empty->setRefreshURL("http://127.0.0.1/group");
    EXPECT_EQ(empty->refreshURL(), "http://127.0.0.1/group");
}

TEST(GXChapterGroup, BuildsFromAPageElementAndKeepsItsDocument) {
    FakeURLProxies proxies;
    auto element = pf::make<FakeEventGroup>();
    element->elements = {pf::make<FakeEvent>(at(20), "later"), pf::make<FakeEvent>(std::nullopt, "never"),
                         pf::make<FakeEvent>(at(10), "kickoff")};
    pf::Weak<pf::Object> document = element->document;
    auto group = pf::make<GXChapterGroup>(pf::IRef<KRXFeedEventGroupElementInterface>(element));
    // Drops the element's reference only after the group is built. The weak reference can then
    // stay alive only if the group holds the document itself.
    element->document = nullptr;
    EXPECT_FALSE(document.isNull());

    EXPECT_EQ(group->groupName(), "Match");
    EXPECT_EQ(group->refreshIntervalInSeconds(), 30u);
    EXPECT_FALSE(group->showChapterMarkers());
    // "never" has no start and is left out; "kickoff" at 10 sorts before "later" at 20 and takes
    // 20 as its end.
    ASSERT_EQ(group->chapterCount(), 2);
    const auto& first = (*group->chapters())[0];
    EXPECT_EQ(first->name(), "kickoff");
    EXPECT_EQ(first->description(), "about kickoff");
    EXPECT_EQ(first->endDate(), at(20));
    pf::IRef<GXImageProxy> proxy = first->imageProxy();
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->imageIDForImageSize(0), "http://127.0.0.1/kickoff.png");
    // Clearing the artwork URL must also take away the proxy handed out a moment ago.
    first->setArtworkURL(std::nullopt);
    EXPECT_FALSE(first->imageProxy());

    // The group now holds the last strong reference, so releasing it must free the document as
    // well.
    group = nullptr;
    EXPECT_TRUE(document.isNull());
}

// With chapters 10 to 20 and 30 to 40, a time in the gap (25) or past the end (45) gives the
// chapter before it, and a time before the first (5) gives 0. Starting at 1 still finds chapter 0
// for 15, so the search can go backwards. A start index outside the list, 2 or -1, gives 0 even
// for 35, which lies in chapter 1.
TEST(GXChapterUtilities, TheChapterAtATime) {
    auto chapters = timeChapters({{10, 20}, {30, 40}});
    struct Case {
        double t;
        int32_t from, index;
    };
    for (const Case& c : {Case{5, 0, 0}, Case{15, 0, 0}, Case{25, 0, 0}, Case{35, 0, 1},
                          Case{45, 0, 1}, Case{15, 1, 0}, Case{25, 1, 0}, Case{5, 1, 0},
                          Case{35, 2, 0}, Case{35, -1, 0}}) {
        EXPECT_EQ(GXChapterUtilities::chapterIndexForTimeChaptersStartSearchFrom(c.t, chapters, c.from),
                  c.index)
            << c.t << " from " << c.from;
    }
    // An empty list gives 0 too, so a result of 0 does not prove that a chapter exists.
    EXPECT_EQ(GXChapterUtilities::chapterIndexForTimeChaptersStartSearchFrom(15, {}, 0), 0);
}

namespace {

// Is both an asset and a group provider. The utilities receive it as an asset and have to discover
// the provider side themselves.
class AssetWithGroups final : public GXBaseMediaAsset, public GXChapterGroupProvider {
public:
    AssetWithGroups() : GXBaseMediaAsset(nullptr) {
        groups.push_back(pf::make<GXChapterGroup>(pf::Value::dictionary({{"title", "g"}})));
    }
    int32_t chapterGroupCount() const override { return int32_t(groups.size()); }
    bool hasChapterGroupAtIndex(int32_t i) const override { return i >= 0 && i < chapterGroupCount(); }
    pf::Ref<GXChapterGroup> chapterGroupAtIndex(int32_t i) const override {
        return hasChapterGroupAtIndex(i) ? groups[size_t(i)] : nullptr;
    }
    std::vector<pf::Ref<GXChapterGroup>> chapterGroups() const override { return groups; }
    std::vector<pf::Ref<GXChapterGroup>> groups;

private:
    ~AssetWithGroups() override = default;
};

}  // namespace

// An asset that is no provider is not an error: it gives a count of 0, false and null.
TEST(GXChapterUtilities, GroupsComeOnlyFromAssetsThatCarryThem) {
    auto carrier = pf::make<AssetWithGroups>();
    auto plain = pf::make<TestAsset>();
    EXPECT_EQ(GXChapterUtilities::chapterGroupCountForMediaAsset(*carrier), 1);
    EXPECT_TRUE(GXChapterUtilities::mediaAssetHasChapterGroupAtIndex(*carrier, 0));
    EXPECT_EQ(GXChapterUtilities::mediaAssetChapterGroupAtIndex(*carrier, 0), carrier->groups[0]);
    EXPECT_EQ(GXChapterUtilities::chapterGroupCountForMediaAsset(*plain), 0);
    EXPECT_FALSE(GXChapterUtilities::mediaAssetHasChapterGroupAtIndex(*plain, 0));
    EXPECT_FALSE(GXChapterUtilities::mediaAssetChapterGroupAtIndex(*plain, 0));
}
