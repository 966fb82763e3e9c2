// The script data client against real contexts: the channel's script is served over TLS from
// 127.0.0.1, queries go through the data client's own queue, and time (the 30 s answer limit, the
// 600 s purge) is the test's clock.

#include "channels/script/KRXJSDataClient.h"

#include "channels/screens/KRXFeedImageLoader.h"
#include "channels/script/KRXJSDataItem.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "shell/app/KRXChannelRuntime.h"
#include "merchants/KRXJSDataClientFactoryInterface.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "VimmeraBuildPaths.h"

#include <fstream>
#include <sstream>

#include <memory>

using namespace vtest;

namespace {

pf::Value parsed(const std::string& json) { return pf::JSONObjectWithData(json).value_or(pf::Value()); }

pf::Ref<KRXDataQueryFilter> filter(const char* property, int32_t op, pf::Value value) {
    return KRXDataQueryFilter::filterWithPropertyOpValue(property, op, std::move(value));
}

pf::Ref<KRXDataQuery> itemsQuery(uint64_t location = 0, uint64_t length = 20) {
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->setRange(KRXDataQueryMakeRange(location, length));
    return query;
}

constexpr const char* kPhoto =
    "function photo(id) { return {type: 'photo', id: id, assets: [{width: 10, height: 10, src: 'https://127.0.0.1/a.png'}]}; }\n";

class KRXJSDataClientTest : public ScriptContextTest {
protected:
    KRXJSDataClientTest() { KRXFeedImageLoader::installMaker(); }
    ~KRXJSDataClientTest() override {
        for (const auto& client : clients) client->disconnect();
        for (const auto& client : clients) EXPECT_TRUE(runMainUntil([&] { return !client->hasJSContext(); }));
    }

    // A connected client of a channel whose application script is `script`, served over https.
    pf::Ref<KRXJSDataClient> clientWithScript(const std::string& script) {
        const std::string path = "/app-" + std::to_string(clients.size()) + ".js";
        servers.serve(path, 200, script);
        return clientWithScriptURL(servers.https(path));
    }
    pf::Ref<KRXJSDataClient> clientWithScriptURL(const std::optional<std::string>& url) {
        pf::Value bag = pf::Value::dictionary();
        if (url) bag.setObjectForKey(*url, "javascript-url");
        auto client = pf::make<KRXJSDataClient>(makeScriptMerchant("chan" + std::to_string(clients.size()), bag));
        client->connect();
        clients.push_back(client);
        return client;
    }
    // Submits the query and waits for its completion handler, which must run once.
    struct Asked {
        pf::Ref<KRXDataQuery> query;
        std::shared_ptr<int> handled = std::make_shared<int>(0);
    };
    Asked submit(const pf::Ref<KRXJSDataClient>& client, pf::Ref<KRXDataQuery> query) {
        Asked asked{std::move(query)};
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(asked.query, 0, pf::DispatchQueue::main(),
                                                                            [handled = asked.handled] { ++*handled; });
        return asked;
    }
    Asked ask(const pf::Ref<KRXJSDataClient>& client, pf::Ref<KRXDataQuery> query = itemsQuery()) {
        Asked asked = submit(client, std::move(query));
        EXPECT_TRUE(runMainUntil([&] { return *asked.handled > 0; }));
        return asked;
    }
    bool loggedPart(const std::string& part) const {
        for (const std::string& line : lines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    ScriptServers servers{root};
    std::vector<pf::Ref<KRXJSDataClient>> clients;
};

// What the script is asked, for each kind of query the screen saver and others send.
TEST_F(KRXJSDataClientTest, QueriesBecomeTheDictionariesScriptsRead) {
    auto shuffled = itemsQuery(0, 20);
    shuffled->setGroupingProperty(kKRXDataPropertyPhotoShuffle);
    shuffled->addDataQueryFilter(filter(kKRXDataPropertyMediaType, kKRXDataQueryFilterOpEqual, pf::Value(kKRXDataTypePhoto)));

    auto videos = itemsQuery(40, 20);
    videos->addDataQueryFilter(filter(kKRXDataPropertyMediaType, kKRXDataQueryFilterOpEqual, pf::Value(kKRXDataTypeVideo)));

    // Only equality filters of properties scripts know are passed on, values as given.
    auto collection = itemsQuery(5, 0);
    collection->addDataQueryFilter(filter(kKRXDataPropertyID, kKRXDataQueryFilterOpEqual, pf::Value("c1")));
    collection->addDataQueryFilter(filter(kKRXDataPropertyName, kKRXDataQueryFilterOpDiffer, pf::Value("x")));
    collection->addDataQueryFilter(filter(kKRXDataPropertyDateCreated, kKRXDataQueryFilterOpEqual, pf::Value(1)));

    const struct {
        pf::Ref<KRXDataQuery> query;
        const char* expected;
    } cases[] = {
        {shuffled, R"({"shuffle": true, "length": 20, "filters": [{"property": "type", "operation": "==", "value": "photo"}]})"},
        {videos, R"({"shuffle": false, "startIndex": 40, "length": 20, "filters": []})"},
        {collection, R"({"shuffle": false, "startIndex": 5, "length": 0, "filters": [{"property": "id", "operation": "==", "value": "c1"}]})"},
        {pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections), "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KRXJSDataClient::_queryDictionaryForQuery(*c.query), parsed(c.expected)) << c.expected;

    // The script gets the same, with a callback object beside it.
    auto client = clientWithScript(
        "krx.onExecuteQuery = function(query, callback) {"
        " callback.success([{type: 'collection', id: JSON.stringify(query), name: typeof callback.success}]); };");
    Asked asked = ask(client, shuffled);
    ASSERT_EQ(asked.query->status(), kKRXDataQueryStatusFinished);
    ASSERT_EQ(asked.query->results().count(), 1u);
    auto item = asked.query->results()[0].objectValueAs<KRXJSDataItem>();
    ASSERT_TRUE(item);
    EXPECT_EQ(parsed(item->dictionary()["id"].stringValue()), parsed(cases[0].expected));
    EXPECT_EQ(item->dictionary()["name"], pf::Value("function"));
    EXPECT_EQ(item->dataClient(), pf::Ref<KRXDataClient>(client));
}

// Each answer of the script ends its query once, as the checks of its results say.
TEST_F(KRXJSDataClientTest, TheScriptsAnswerEndsTheQueryOnce) {
    // A check that fails ends the query at once: a second answer after it is dropped.
    auto checked = [](const char* results) {
        return std::string("try { callback.success(") + results + "); } catch (e) { callback.success([photo('late')]); throw e; }";
    };
    const struct {
        std::string body;
        int32_t status;
        size_t results;
        const char* logged;
    } cases[] = {
        {"callback.success([])", kKRXDataQueryStatusFinished, 0, nullptr},
        {"callback.success()", kKRXDataQueryStatusFinished, 0, nullptr},
        {"callback.success([photo('a'), {type: 'collection', id: 'c', name: 'C'}, {type: 'video', id: 'v', previewImages: "
         "[{width: 1, height: 1, src: 's'}]}])",
         kKRXDataQueryStatusFinished, 3, nullptr},
        {checked("[5]"), kKRXDataQueryStatusFailed, 0,
         "onExecuteQuery callback success expected results[0] to be an object but got a integer"},
        {checked("[photo('a'), {type: 'photo', id: 'b'}]"), kKRXDataQueryStatusFailed, 0,
         "onExecuteQuery callback success has invalid object at index 1: photo.assets expected to be an array is missing"},
        {checked("[{type: 'song', id: 's'}]"), kKRXDataQueryStatusFailed, 0,
         "onExecuteQuery callback success has invalid object at index 0: expected type to be one of photo, collection, video"},
        {checked("{}"), kKRXDataQueryStatusFailed, 0, "onExecuteQuery callback expects an argument of type array but got dictionary"},
        {"callback.failure('down')", kKRXDataQueryStatusFailed, 0, nullptr},
        {"throw new Error('broken script')", kKRXDataQueryStatusFailed, 0, "broken script"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto client = clientWithScript(std::string(kPhoto) + "krx.onExecuteQuery = function(query, callback) { " + c.body + "; };");
        Asked asked = ask(client);
        EXPECT_EQ(asked.query->status(), c.status);
        EXPECT_EQ(asked.query->results().count(), c.results);
        if (c.logged) {
            // Logged once the script has returned, after any second answer it gave.
            EXPECT_TRUE(runMainUntil([&] { return loggedPart(c.logged); })) << testing::PrintToString(lines());
        }
        bool drained = false;
        pf::DispatchQueue::main()->async([&] { drained = true; });
        EXPECT_TRUE(runMainUntil([&] { return drained; }));
        // A late answer neither completes the query again nor runs its handler twice.
        EXPECT_EQ(asked.query->status(), c.status);
        EXPECT_EQ(*asked.handled, 1);
    }
    auto client = clientWithScript(std::string(kPhoto) + "krx.onExecuteQuery = function(query, callback) { callback.success([photo('a')]); };");
    Asked asked = ask(client);
    ASSERT_EQ(asked.query->results().count(), 1u);
    auto photo = asked.query->results()[0].objectValueAs<KRXJSDataItem>();
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->valueForProperty(kKRXDataPropertyID), pf::Value("a"));
    EXPECT_EQ(photo->valueForProperty(kKRXDataPropertyMediaType), pf::Value(kKRXDataTypePhoto));
}

// Without a script to ask, or a script that cannot answer, every query fails and the next one
// still runs.
TEST_F(KRXJSDataClientTest, QueriesFailWithoutAScriptThatAnswers) {
    servers.serve("/missing.js", 404, "krx.onExecuteQuery = function(q, c) { c.success([]); };");
    servers.serve("/plain.js", 200, "krx.onExecuteQuery = function(q, c) { c.success([]); };");
    const struct {
        std::optional<std::string> url;
        const char* logged;
    } cases[] = {
        {std::nullopt, nullptr},
        {servers.https("/missing.js"), "status: 404"},
        // Downloaded code comes over https only.
        {servers.http("/plain.js"), "Can't load an unsecure JavaScript URL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.value_or("no script"));
        auto client = clientWithScriptURL(c.url);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(ask(client).query->status(), kKRXDataQueryStatusFailed);
        EXPECT_FALSE(client->hasJSContext());
        if (c.logged) {
            EXPECT_TRUE(loggedPart(c.logged)) << testing::PrintToString(lines());
        }
    }
    EXPECT_EQ(servers.httpRequests(), 0u);

    // A script without the function fails each query; so does a query of another type, once, and
    // the queue is free for the next.
    auto silent = clientWithScript("var nothing = 1;");
    EXPECT_EQ(ask(silent).query->status(), kKRXDataQueryStatusFailed);
    auto client = clientWithScript("krx.onExecuteQuery = function(q, c) { c.success([]); };");
    Asked collections = ask(client, pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections));
    EXPECT_EQ(collections.query->status(), kKRXDataQueryStatusFailed);
    EXPECT_EQ(ask(client).query->status(), kKRXDataQueryStatusFinished);
    EXPECT_EQ(*collections.handled, 1);
}

// The context is made once, kept while queries come, and thrown away after ten idle minutes or
// when the client disconnects.
TEST_F(KRXJSDataClientTest, TheScriptIsFetchedOnceAndAgainAfterTenIdleMinutes) {
    ManualClockScope clock;
    auto client = clientWithScript("krx.onExecuteQuery = function(q, c) { c.success([]); };");
    EXPECT_FALSE(client->hasJSContext());
    EXPECT_EQ(ask(client).query->status(), kKRXDataQueryStatusFinished);
    clock.advance(KRXJSDataClient::kContextPurgeSeconds - 1);
    EXPECT_EQ(ask(client).query->status(), kKRXDataQueryStatusFinished);
    EXPECT_EQ(servers.httpsRequests(), 1u);
    // The second query started the ten minutes again.
    clock.advance(KRXJSDataClient::kContextPurgeSeconds - 1);
    EXPECT_TRUE(client->hasJSContext());
    clock.advance(1);
    ASSERT_TRUE(runMainUntil([&] { return !client->hasJSContext(); }));
    EXPECT_EQ(ask(client).query->status(), kKRXDataQueryStatusFinished);
    EXPECT_EQ(servers.httpsRequests(), 2u);
    client->disconnect();
    ASSERT_TRUE(runMainUntil([&] { return !client->hasJSContext(); }));
    EXPECT_EQ(client->status(), kKRXDataClientStatusNotConnected);
}

// A script that never answers holds the queue for 30 s of the monotonic clock, no longer.
TEST_F(KRXJSDataClientTest, ASilentScriptEndsItsQueryAfterThirtySeconds) {
    ManualClockScope clock;
    servers.serve("/asked", 200, "");
    auto client = clientWithScript("var held = [];"
                                   "krx.onExecuteQuery = function(query, callback) {"
                                   " if (query.length == 1) { callback.success([]); return; }"
                                   " held.push(callback);"
                                   " var r = new XMLHttpRequest(); r.open('GET', '" + servers.http("/asked") + "'); r.send(); };");
    Asked silent = submit(client, itemsQuery(0, 20));
    ASSERT_TRUE(runMainUntil([&] { return servers.httpRequests() == 1; }));
    clock.advance(KRXJSDataClient::kScriptAnswerSeconds - 1);
    for (int i = 0; i < 10; ++i) pf::RunLoop::main()->runOnce(0);
    EXPECT_FALSE(silent.query->isCompleted());
    // A query waiting behind it gets its turn once the time is up.
    Asked next = submit(client, itemsQuery(0, 1));
    clock.advance(1);
    ASSERT_TRUE(runMainUntil([&] { return *silent.handled == 1 && *next.handled == 1; }));
    EXPECT_EQ(silent.query->status(), kKRXDataQueryStatusFailed);
    EXPECT_EQ(next.query->status(), kKRXDataQueryStatusFinished);
    EXPECT_TRUE(logged(3, "krx.onExecuteQuery did not answer within 30 seconds"));
}

// Pictures of script items: the best-fitting asset's "src" while connected, through the
// channel's image loader for loads.
TEST_F(KRXJSDataClientTest, ImagesOfScriptItemsComeFromTheirBestFittingAsset) {
    auto client = clientWithScriptURL(std::nullopt);
    auto item = [&](const char* json) { return pf::make<KRXJSDataItem>(client, parsed(json)); };
    const auto photo = item(R"({"type": "photo", "id": "p", "assets": [{"width": 200, "height": 100, "src": "https://h/small.png"},
                                {"width": 800, "height": 400, "src": "https://h/large.png"}]})");
    const struct {
        pf::Ref<pf::Object> asset;
        pf::Size size;
        const char* url;
    } cases[] = {
        {photo, {400, 200}, "https://h/large.png"},
        {photo, {210, 100}, "https://h/small.png"},
        {item(R"({"type": "video", "id": "v", "previewImages": [{"width": 64, "height": 36, "src": "https://h/v.png"}]})"), {400, 200},
         "https://h/v.png"},
        {item(R"({"type": "collection", "id": "c", "name": "C", "assets": [{"width": 1, "height": 1, "src": "https://h/c.png"}]})"),
         {400, 200}, ""},
        {pf::make<KRXJSDataCollection>(client, parsed(R"({"type": "photo", "assets": [{"width": 1, "height": 1, "src": "x"}]})")),
         {400, 200}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(client->imageURLWithAssetSizeCrop(c.asset, c.size, false), c.url) << c.url;
    EXPECT_TRUE(client->imageKeyForObject(pf::Value(photo)));
    EXPECT_FALSE(client->imageKeyForObject(pf::Value("p")));

    // Anything but a script item fails at once with the framework's error.
    int failures = 0;
    auto token = client->loadImageForObjectSizeCropCompletionHandler(
        pf::Value("p"), {10, 10}, false, [&](pf::Ref<KRXImage> image, std::optional<std::string>, std::optional<pf::Date>, pf::Ref<pf::Error> error) {
            EXPECT_FALSE(image);
            EXPECT_TRUE(error && error->code() == 1500);
            ++failures;
        });
    EXPECT_FALSE(token);
    EXPECT_EQ(failures, 1);

    client->disconnect();
    EXPECT_EQ(client->imageURLWithAssetSizeCrop(photo, {400, 200}, false), "");
}

// The Demo Pages channel answers the screen saver's question for the photos of the collection its
// photos page offers, and names that collection when asked for none.
TEST_F(KRXJSDataClientTest, TheDemoChannelServesItsPicturesToTheScreenSaver) {
    std::ifstream file(std::string(VIMMERA_SOURCE_RESOURCES) + "/../standins/content/store/www/channels/demo-pages/app.js");
    std::stringstream text;
    text << file.rdbuf();
    std::string script = text.str();
    ASSERT_FALSE(script.empty());
    const std::string base = servers.https("");
    for (size_t at = script.find("{base}"); at != std::string::npos; at = script.find("{base}", at + base.size()))
        script.replace(at, 6, base);
    auto client = clientWithScript(script);

    // As the screen saver asks: its collection's photos, shuffled, up to its count.
    auto saver = itemsQuery(0, 20);
    saver->setGroupingProperty(kKRXDataPropertyPhotoShuffle);
    saver->addDataQueryFilter(filter(kKRXDataPropertyMediaType, kKRXDataQueryFilterOpEqual, pf::Value(kKRXDataTypePhoto)));
    saver->addDataQueryFilter(filter(kKRXDataPropertyID, kKRXDataQueryFilterOpEqual, pf::Value("demo-pages.posters")));
    Asked photos = ask(client, saver);
    ASSERT_EQ(photos.query->status(), kKRXDataQueryStatusFinished);
    ASSERT_EQ(photos.query->results().count(), 3u);
    for (const pf::Value& result : photos.query->results().arrayValue()) {
        auto item = result.objectValueAs<KRXJSDataItem>();
        ASSERT_TRUE(item);
        EXPECT_EQ(item->valueForProperty(kKRXDataPropertyMediaType), pf::Value(kKRXDataTypePhoto));
        EXPECT_EQ(client->imageURLWithAssetSizeCrop(item, {1280, 720}, false).rfind(base + "/channels/demo-pages/", 0), 0u);
    }

    Asked collections = ask(client, itemsQuery(0, 20));
    ASSERT_EQ(collections.query->results().count(), 1u);
    EXPECT_EQ(collections.query->results()[0].objectValueAs<KRXJSDataItem>()->dictionary()["id"], pf::Value("demo-pages.posters"));
}

// The channel runtime gives every channel's data server a script client of type 1.
TEST_F(KRXJSDataClientTest, TheChannelRuntimeMakesTheClients) {
    KRXInstallChannelRuntime();
    KRXJSDataClientFactoryInterface* factory = KRXJSDataClientFactoryInterface::shared();
    ASSERT_TRUE(factory);
    pf::Ref<KRXDataClient> made = factory->dataClientForMerchant(makeScriptMerchant("chan"));
    ASSERT_TRUE(pf::dynamicCast<KRXJSDataClient>(made));
    EXPECT_EQ(made->name(), "JSDataClientchan");
    EXPECT_EQ(made->clientType(), kKRXDataClientTypeScript);
    EXPECT_TRUE(made->processQueryAsync(nullptr));
}

}  // namespace
