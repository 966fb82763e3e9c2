/*
 * Checks how movie trailer feeds become collections, from the XML callbacks up to a provider's
 * load and unload. Small helpers build feed text, which is either parsed directly through a
 * trailer delegate or served over loopback HTTP to a provider configured with its URL. A load
 * starts on the calling thread and settles in the background, so the tests run the main loop until
 * the status changes, then look at collections, posts, error codes and log lines. Configuration
 * and network availability are static test settings, which the fixture resets after each test.
 */
#include "media/model/GXGenre.h"
#include "media/model/GXMediaCollectionType.h"
#include "media/model/GXMediaType.h"
#include "media/trailers/GXBaseParserDelegate.h"
#include "media/trailers/GXMovieTrailer.h"
#include "media/trailers/GXMovieTrailerCollection.h"
#include "media/trailers/GXMovieTrailersProvider.h"
#include "media/trailers/GXTrailerDelegate.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/XMLParser.h"
#include "platform/services/KRXLog.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/core/foundation/GXResolution.h"

#include "tests/media/doubles/PostsOf.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"
#include "tests/ui/doubles/LogCapture.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace {

// The defaults give a complete movie, and a test replaces one argument to spoil one part. The
// extra text lands outside the info element, between it and the poster. Nothing is escaped, so
// arguments must already be valid XML.
std::string movie(const std::string& id, const std::string& title, const std::string& extra = "",
                  const std::string& poster = "<poster><location>http://p/1.jpg</location></poster>",
                  const std::string& large = "<large>http://m/1.m4v</large>") {
    return "<movieinfo id=\"" + id + "\"><info><title>" + title + "</title><runtime>2:10</runtime>"
           "<description>About " + title + "</description></info>" + extra + poster + "<preview>" + large +
           "</preview></movieinfo>";
}

std::string feed(const std::string& movies) { return "<?xml version=\"1.0\"?><records>" + movies + "</records>"; }

// Serves feeds by path; anything else is an empty answer.
class Feeds {
public:
    Feeds()
        : server([this](const vtest::HTTPRequestRecord& request) {
              // The handler and serve() share the map, so both take the lock. The lookup below
              // also inserts an empty body for a path that was not served, which makes it a write
              // as well.
              std::lock_guard lock(mutex);
              vtest::HTTPReply reply;
              reply.body = bodies[request.target];
              return reply;
          }) {}
    void serve(const std::string& path, std::string body) {
        std::lock_guard lock(mutex);
        bodies[path] = std::move(body);
    }
    std::string url(const std::string& path) const { return server.url(path); }
    // The mutex and the map are declared before the server, so they exist before its handler can
    // run and are destroyed after it.
    std::mutex mutex;
    std::map<std::string, std::string> bodies;
    vtest::LoopbackHTTPServer server;
};

class GXMovieTrailersTest : public testing::Test {
protected:
    // Pretends the network is there, so loads do not depend on the machine's real connection. The
    // destructor withdraws this and the configuration, or they would leak into later tests.
    GXMovieTrailersTest() { pf::NetworkUtilities::setAvailabilityForTesting(true, true); }
    ~GXMovieTrailersTest() override {
        GXMovieTrailersProvider::_setConfigurationForTesting(std::nullopt);
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
    }
    void configure(pf::Value feedsByResolution) {
        // Wraps the map of resolution to feed URL under the key that the shipped configuration
        // uses too.
        GXMovieTrailersProvider::_setConfigurationForTesting(pf::Value::dictionary({{"143441", feedsByResolution}}));
    }
    // Loads and waits for the background load to settle.
    int32_t loadAndWait(GXMovieTrailersProvider& provider) {
        // load() must answer "loading" at once, so this helper does not suit a load that is
        // refused straight away, such as one without a network.
        EXPECT_EQ(provider.load(), kGXMediaProviderStatusLoading);
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return provider.status() != kGXMediaProviderStatusLoading; }));
        // One more pass runs what is already queued on the main loop, since callers count posts
        // right after this returns.
        pf::RunLoop::main()->runOnce(0);
        return provider.status();
    }
    std::vector<pf::Ref<GXMovieTrailerCollection>> collections(GXMovieTrailersProvider& provider) {
        std::vector<pf::Ref<GXMovieTrailerCollection>> list;
        for (const pf::Value& entry : provider.mediaForEntityName("GXMovieTrailerCollection").arrayValue())
            list.push_back(entry.objectValueAs<GXMovieTrailerCollection>());
        return list;
    }

    vtest::TestRoot root;
    Feeds feeds;
};

// Reads one feed through a trailer delegate of a loading provider.
std::vector<pf::Ref<GXMovieTrailerCollection>> readFeed(const std::string& text,
                                                        pf::Ref<GXMovieTrailersProvider>& provider) {
    // The provider goes back to the caller through the reference. No load() runs here, so the
    // loading status is set by hand before the delegate hands over movies.
    provider = pf::make<GXMovieTrailersProvider>();
    provider->setStatus(kGXMediaProviderStatusLoading);
    auto parser = pf::XMLParser::initWithData(pf::Bytes(text.begin(), text.end()));
    auto delegate = GXTrailerDelegate::initWithMediaProviderResolution(provider, GXResolution::typeForString("720p"));
    // Parser and delegate refer to each other, and both locals live until parse() is over. Its
    // result is ignored because the tests judge by the collections that were gathered.
    delegate->setWeakReferenceToParser(parser.get());
    parser->setDelegate(delegate.get());
    (void)parser->parse();
    std::vector<pf::Ref<GXMovieTrailerCollection>> list;
    for (const pf::Value& entry : provider->mediaForEntityName("GXMovieTrailerCollection").arrayValue())
        list.push_back(entry.objectValueAs<GXMovieTrailerCollection>());
    return list;
}

}  // namespace

TEST(GXBaseParserDelegate, SelectorsAndGatheredText) {
    // A selector is "start" or "end" plus the element name with its first letter raised; the rest
    // keeps its case, so Xlarge and xLarge give different selectors. The namespace "ns" leaves no
    // trace in the result.
    EXPECT_EQ(GXBaseParserDelegate::startSelectorForElementNameNamespaceURI("movieinfo", ""), "startMovieinfoWithAttributes:");
    EXPECT_EQ(GXBaseParserDelegate::endSelectorForElementNameNamespaceURI("Xlarge", "ns"), "endXlarge");
    EXPECT_EQ(GXBaseParserDelegate::endSelectorForElementNameNamespaceURI("xLarge", ""), "endXLarge");

    // Text between a closing tag and the next opening tag belongs to the next element.
    struct Recorder final : GXBaseParserDelegate {
        std::vector<std::string> seen;
        bool performEndSelector(const std::string& selector) override {
            seen.push_back(selector + "=" + characters().value_or("<none>"));
            return true;
        }
    };
    auto recorder = pf::make<Recorder>();
    // After b closes, the newline and space are gathered and then joined by "two", so c ends with
    // "\n two". Nothing follows before d or a closes, so both have no text: what c gathered is
    // gone by then.
    std::string text = "<a><b>one</b>\n <c>two</c><d/></a>";
    auto parser = pf::XMLParser::initWithData(pf::Bytes(text.begin(), text.end()));
    parser->setDelegate(recorder.get());
    ASSERT_TRUE(parser->parse());
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{"endB=one", "endC=\n two", "endD=<none>", "endA=<none>"}));
    recorder->setTrimWhitespace(true);
    // The same parser reads the document a second time, so the first run's entries are cleared.
    // Entry 1 is again the end of c, now without the leading newline and space.
    recorder->seen.clear();
    ASSERT_TRUE(parser->parse());
    EXPECT_EQ(recorder->seen[1], "endC=two");
}

TEST(GXBaseParserDelegate, RefusesHugeDocumentsAndLoadsNoEntities) {
    // The filler alone is as long as the limit, and the two tags add 7 bytes, so the document is
    // just over it.
    std::string huge = "<a>" + std::string(pf::XMLParser::kMaximumDocumentSize, 'x') + "</a>";
    auto parser = pf::XMLParser::initWithData(pf::Bytes(huge.begin(), huge.end()));
    EXPECT_FALSE(parser->parse());
    EXPECT_EQ(parser->parserError()->code(), pf::XMLParser::kErrorDocumentTooLarge);

    vtest::TestRoot root;
    const std::string secret = root.path() + "/secret.txt";
    { std::ofstream(secret) << "SECRET"; }
    std::string external = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"file://" + secret + "\">]><a>&x;</a>";
    // Collects all characters the parser delivers, whichever element they belong to, so an
    // expanded entity would show up wherever it landed.
    struct Text final : GXBaseParserDelegate {
        std::string all;
        void parserFoundCharacters(pf::XMLParser&, const std::string& text) override { all += text; }
    };
    auto text = pf::make<Text>();
    auto entities = pf::XMLParser::initWithData(pf::Bytes(external.begin(), external.end()));
    entities->setDelegate(text.get());
    (void)entities->parse();
    // Parsing may fail or skip the entity; what counts is that the file's content does not reach
    // the delegate. The search is case sensitive, so "secret.txt" in a path would not match.
    EXPECT_EQ(text->all.find("SECRET"), std::string::npos);
    // Without data there is no parser at all, so callers must check for null before using one.
    EXPECT_FALSE(pf::XMLParser::initWithData({}));
}

TEST_F(GXMovieTrailersTest, GXTrailerDelegateReadsMoviesAndDropsIncompleteOnes) {
    pf::Ref<GXMovieTrailersProvider> provider;
    const std::string both = "<poster><location>http://p/early.jpg</location><xlarge>http://p/late.jpg</xlarge></poster>";
    // Movie 1 is complete and also carries a second title and an unrelated script element, neither
    // of which may disturb it. Movie 2 has a poster element without a location, movie 3 an empty
    // large element, and the last entry has no id. One collection is left.
    auto list = readFeed(feed(movie("1", "Up", "<genre><name>Comedy</name><name>Rock</name></genre>"
                                                "<cast><name>Ann</name><name>Bo</name></cast><title>Other</title>"
                                                "<script>boom</script>", both) +
                              movie("2", "No poster", "", "<poster></poster>") +
                              movie("3", "No large", "", "<poster><location>http://p/3.jpg</location></poster>", "<large></large>") +
                              movie("4", "") + "<movieinfo><title>No id</title></movieinfo>"),
                         provider);
    ASSERT_EQ(list.size(), 1u);
    auto trailer = pf::dynamicCast<GXMovieTrailer>(list[0]->mediaAssets()[0].object());
    ASSERT_TRUE(trailer);
    EXPECT_EQ(trailer->title(), "Up");  // a second title does not replace the first
    // Of the two poster addresses, the xlarge one that comes later in the feed is used.
    EXPECT_EQ(trailer->previewURL(), "http://p/late.jpg");
    EXPECT_EQ(trailer->mediaURL(), "http://m/1.m4v");
    EXPECT_EQ(trailer->mediaSummary(), "About Up");
    EXPECT_EQ(trailer->cast(), pf::Value::array({"Ann", "Bo"}));
    pf::Value genres = trailer->dictionary()["genre"];
    ASSERT_EQ(genres.count(), 2u);
    EXPECT_EQ(genres[0].objectValueAs<GXGenre>()->typeString(), "Comedy");
    // "Rock" resolves to the very object that GXGenre::rock() returns, while "Comedy" is checked
    // by its type string.
    EXPECT_EQ(genres[1].objectValueAs<GXGenre>(), GXGenre::rock());
    EXPECT_EQ(trailer->resolution(), GXResolution::typeForString("720p"));
    EXPECT_EQ(trailer->mediaType(), GXMediaType::movieTrailer());
    EXPECT_EQ(list[0]->collectionType(), GXMediaCollectionType::movieTrailer());
    EXPECT_FALSE(list[0]->isCompilation());
}

TEST_F(GXMovieTrailersTest, AMovieOfTwoFeedsIsOneCollectionAndTheProviderAnnouncesIt) {
    // Movie 7 is in both feeds under different titles, and movie 8 is in the 720p feed alone. That
    // makes two collections, with two trailers in the one for movie 7.
    feeds.serve("/480p.xml", feed(movie("7", "Up", "<genre><name>Comedy</name></genre>")));
    feeds.serve("/720p.xml", feed(movie("7", "Up in HD") + movie("8", "Down")));
    configure(pf::Value::dictionary({{"480p", feeds.url("/480p.xml")}, {"720p", feeds.url("/720p.xml")}, {"999x", ""}}));
    auto provider = pf::make<GXMovieTrailersProvider>();
    EXPECT_EQ(provider->status(), kGXMediaProviderStatusIdle);
    EXPECT_EQ(provider->providerID(), pf::Value("com.zelto.dorvane.movie_trailers"));
    // Created before the load so that no post is missed. Two feeds still give a single loaded
    // post.
    PostsOf loaded(GXMovieTrailersLoadedNotification, provider.get());
    EXPECT_EQ(loadAndWait(*provider), kGXMediaProviderStatusLoaded);
    EXPECT_EQ(loaded.count(), 1u);
    auto list = collections(*provider);
    ASSERT_EQ(list.size(), 2u);
    // The order of the collections is not relied upon, so the one for movie 7 is picked by its id.
    auto up = list[0]->collectionID() == "7" ? list[0] : list[1];
    ASSERT_EQ(up->count(), 2);
    // Title and genre match the 480p trailer, which is also the first asset; "Up in HD" does not
    // replace the title.
    EXPECT_EQ(up->title(), "Up");
    EXPECT_EQ(up->primaryGenre().objectValueAs<GXGenre>()->typeString(), "Comedy");
    auto first = pf::dynamicCast<GXMovieTrailer>(up->mediaAssets()[0].object());
    auto second = pf::dynamicCast<GXMovieTrailer>(up->mediaAssets()[1].object());
    EXPECT_EQ(first->resolution(), GXResolution::typeForString("480p"));
    EXPECT_EQ(second->resolution(), GXResolution::typeForString("720p"));
    EXPECT_TRUE(provider->mediaForEntityName("Other").isNull());

    // Unloading drops the collections as well as resetting the status.
    EXPECT_EQ(provider->unload(), kGXMediaProviderStatusIdle);
    EXPECT_TRUE(collections(*provider).empty());
}

TEST_F(GXMovieTrailersTest, FailedLoadsGiveTheirErrorCodes) {
    auto provider = pf::make<GXMovieTrailersProvider>();
    // One recorder serves the whole test, so its count runs on: 1 after the empty feed, 3 after
    // the feed without movies and the empty configuration, 4 after the shipped configuration and 5
    // without a network.
    PostsOf failed(kGXMediaProviderLoadFaied, provider.get());

    // An empty feed: 446, then 441 with 502, and the URL in the log.
    feeds.serve("/empty.xml", "");
    // The query is there to show that the log leaves it out: the message names the bare URL, and
    // no captured line may contain "key=1".
    configure(pf::Value::dictionary({{"480p", feeds.url("/empty.xml?key=1")}}));
    {
        LogCapture log{kKRXSystemLog};
        EXPECT_EQ(loadAndWait(*provider), kGXMediaProviderStatusIdle);
        EXPECT_TRUE(log.contains(3, kKRXSystemLog,
                                 "Trailers url [" + feeds.url("/empty.xml") + "] does not contain any data, abandoning xml parse"));
        for (const auto& line : log.linesOf(kKRXSystemLog)) EXPECT_EQ(line.find("key=1"), std::string::npos);
    }
    EXPECT_EQ(failed.count(), 1u);
    EXPECT_EQ(provider->errorCodeForProvider(), 502);

    // Feeds without movies, and no feeds at all, fail too: 700.
    feeds.serve("/none.xml", feed("<movieinfo><title>no id</title></movieinfo>"));
    configure(pf::Value::dictionary({{"480p", feeds.url("/none.xml")}}));
    EXPECT_EQ(loadAndWait(*provider), kGXMediaProviderStatusIdle);
    EXPECT_EQ(provider->errorCodeForProvider(), 700);
    // Even with no feeds to fetch, load() first answers "loading" and settles to idle afterwards,
    // as loadAndWait() requires.
    configure(pf::Value::dictionary());
    EXPECT_EQ(loadAndWait(*provider), kGXMediaProviderStatusIdle);
    EXPECT_EQ(failed.count(), 3u);

    // The shipped configuration has no feeds yet.
    GXMovieTrailersProvider::_setConfigurationForTesting(
        pf::propertyListWithContentsOfFile(std::string(VIMMERA_SOURCE_RESOURCES) + "/Trailers.plist"));
    // Proves that the property list was found and has the expected section. Otherwise a missing
    // file could lead to the same idle status below.
    ASSERT_TRUE(GXMovieTrailersProvider::configuration()["143441"].isDictionary());
    EXPECT_EQ(loadAndWait(*provider), kGXMediaProviderStatusIdle);

    // Without internet: 440 at once, after a failed-load notice, and 505.
    pf::NetworkUtilities::setAvailabilityForTesting(false, false);
    // Called directly, because the status here is not "loading". The main loop does not run before
    // the count is checked, so the failure must be posted within load() itself.
    EXPECT_EQ(provider->load(), kGXMediaProviderStatusNetworkUnavailable);
    EXPECT_EQ(failed.count(), 5u);
    EXPECT_EQ(provider->errorCodeForProvider(), 505);
}

TEST_F(GXMovieTrailersTest, AFeedLongerThanTheReaderTakesIsDroppedWhileItArrives) {
    // A whole feed with a movie, padded past what the reader takes.
    const std::string big =
        feed(movie("1", "Big") + "<!--" + std::string(pf::XMLParser::kMaximumDocumentSize, 'x') + "-->");
    // The padding sits in an XML comment, so the document stays well formed and its movie
    // complete. A reader that took it in would produce a collection and load successfully, which
    // the idle status below rules out.
    feeds.serve("/big.xml", big);
    vtest::LoopbackHTTPServer unannounced([&big](const vtest::HTTPRequestRecord&) {
        vtest::HTTPReply reply;
        // The raw reply has no Content-Length, and closing the connection marks its end. The fetch
        // cannot refuse it by an announced size and has to notice the excess while receiving.
        reply.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n" + big;
        return reply;
    });
    auto provider = pf::make<GXMovieTrailersProvider>();
    struct Case {
        const char* what;
        std::string url;
    } cases[] = {{"its length announced", feeds.url("/big.xml")}, {"its length not announced", unannounced.url("/big.xml")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases use the same provider, so the second also shows that a load can start again
        // after a failed one.
        configure(pf::Value::dictionary({{"720p", c.url}}));
        LogCapture log{kKRXSystemLog};
        EXPECT_EQ(loadAndWait(*provider), kGXMediaProviderStatusIdle);
        EXPECT_EQ(provider->errorCodeForProvider(), 502) << "the fetch gives no data: the feed never reaches the reader";
        bool toldWhy = false;
        // rfind() from position 0 matches just at the start of a line. One such line is enough,
        // whatever else was logged.
        for (const auto& line : log.linesOf(kKRXSystemLog))
            toldWhy = toldWhy || line.rfind("Trailers URL fetch error -1103: ", 0) == 0;
        EXPECT_TRUE(toldWhy);
    }
}

TEST_F(GXMovieTrailersTest, UnloadingWhileReadingLeavesNoCollections) {
    feeds.serve("/720p.xml", feed(movie("1", "A") + movie("2", "B")));
    configure(pf::Value::dictionary({{"720p", feeds.url("/720p.xml")}}));
    auto provider = pf::make<GXMovieTrailersProvider>();
    PostsOf failed(kGXMediaProviderLoadFaied, provider.get());
    PostsOf loaded(GXMovieTrailersLoadedNotification, provider.get());
    {
        // The reader's hand-overs wait for the lock, so the unload comes first whatever the timing.
        std::lock_guard held(provider->providerLock());
        EXPECT_EQ(provider->load(), kGXMediaProviderStatusLoading);
        EXPECT_EQ(provider->unload(), kGXMediaProviderStatusIdle);
    }
    // An abandoned load still ends with a failed post, which serves here as the sign that the
    // reader is done. Checking for collections earlier could pass merely because nothing had
    // arrived yet.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return failed.count() == 1; }));
    // A further pass gives a stray loaded post the chance to arrive before the count is checked to
    // be zero.
    pf::RunLoop::main()->runOnce(0);
    EXPECT_TRUE(collections(*provider).empty());
    EXPECT_EQ(provider->status(), kGXMediaProviderStatusIdle);
    EXPECT_EQ(loaded.count(), 0u);
}
