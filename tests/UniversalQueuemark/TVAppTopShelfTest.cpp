#include "UniversalQueuemark/TVAppTopShelfData.h"
#include "UniversalQueuemark/TVAppTopShelfImageProxyMaker.h"
#include "UniversalQueuemark/TVAppTopShelfItem.h"
#include "platform/foundation/JSON.h"
#include "platform/services/KRXLog.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

pf::Value item(const char* id, pf::Value url = "https://tv.example/item", pf::Value coverArt = {}) {
    pf::Value d = pf::Value::dictionary({{"id", id}, {"title", std::string("Title ") + id}, {"type", "movie"}});
    if (!url.isNull()) d.setObjectForKey(url, "url");
    if (!coverArt.isNull()) d.setObjectForKey(pf::Value::dictionary({{"coverArt16X9", coverArt}}), "images");
    return d;
}

pf::Value document(pf::Value shelves) { return pf::Value::dictionary({{"data", pf::Value::dictionary({{"shelves", shelves}})}}); }

pf::Value shelf(const char* title, pf::Value items) {
    pf::Value d = pf::Value::dictionary({{"title", title}, {"version", "1"}, {"displayType", "poster"}});
    if (!items.isNull()) d.setObjectForKey(items, "items");
    return d;
}

pf::Value art(pf::Value url, pf::Value width, pf::Value height) {
    pf::Value d = pf::Value::dictionary({{"url", url}});
    if (!width.isNull()) d.setObjectForKey(width, "width");
    if (!height.isNull()) d.setObjectForKey(height, "height");
    return d;
}

// Records the URLs it is asked for and answers a plain object for each.
class RecordingMaker final : public TVAppTopShelfImageProxyMaker {
public:
    pf::Ref<pf::Object> imageProxyWithURL(const pf::URL& url) override {
        urls.push_back(url.absoluteString());
        return pf::make<pf::Object>();
    }
    std::vector<std::string> urls;
};

class LogLines {
public:
    LogLines() {
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            std::lock_guard lock(_mutex);
            _lines.push_back(line.message);
        });
    }
    ~LogLines() { KRXLogSetTestSink(nullptr); }
    size_t count(const std::string& text) {
        std::lock_guard lock(_mutex);
        size_t n = 0;
        for (const auto& line : _lines) n += line == text;
        return n;
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _lines;
};

}  // namespace

TEST(TVAppTopShelfData, ReadsTheFirstShelfAndKeepsWhatWasReadBeforeAFailure) {
    struct Case {
        const char* name;
        pf::Value dictionary;
        bool parsed;
        std::optional<std::string> title, version;
        std::vector<std::string> items;
    };
    pf::Value noVersion = shelf("T", pf::Value::array({item("a")}));
    noVersion.removeObjectForKey("version");
    pf::Value noDisplay = shelf("T", pf::Value());
    noDisplay.removeObjectForKey("displayType");
    const Case cases[] = {
        {"two shelves: only the first", document(pf::Value::array({shelf("First", pf::Value::array({item("a")})),
                                                                    shelf("Second", pf::Value::array({item("b")}))})),
         true, "First", "1", {"a"}},
        {"no items", document(pf::Value::array({shelf("T", pf::Value())})), true, "T", "1", {}},
        {"invalid items are dropped",
         document(pf::Value::array({shelf("T", pf::Value::array({item("a"), item("empty url", ""), item("no url", pf::Value()),
                                                                  "text", item("c")}))})),
         true, "T", "1", {"a", "c"}},
        {"no version: the title stays", document(pf::Value::array({noVersion})), false, "T", std::nullopt, {}},
        {"no display type", document(pf::Value::array({noDisplay})), false, "T", "1", {}},
        {"no shelves", document(pf::Value::array()), false, std::nullopt, std::nullopt, {}},
        {"a shelf that is not an object", document(pf::Value::array({"x"})), false, std::nullopt, std::nullopt, {}},
        {"no data", pf::Value::dictionary(), false, std::nullopt, std::nullopt, {}},
        {"not a dictionary", pf::Value("x"), false, std::nullopt, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogLines log;
        auto data = TVAppTopShelfData::initWithDictionary(c.dictionary);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->parsed(), c.parsed);
        EXPECT_EQ(data->title(), c.title);
        EXPECT_EQ(data->version(), c.version);
        std::vector<std::string> ids;
        for (const auto& i : data->items()) ids.push_back(i->identifier().value_or(""));
        EXPECT_EQ(ids, c.items);
        EXPECT_EQ(log.count("TV App top shelf parsing failed"), c.parsed ? 0u : 1u);
        EXPECT_EQ(data->latestProtocolVersion(), 0);
    }
}

TEST(TVAppTopShelfData, JSONBytesReachTheItems) {
    pf::Value doc = document(pf::Value::array({shelf("T", pf::Value::array({item("a")}))}));
    std::string json = *pf::JSONStringWithObject(doc);
    auto data = TVAppTopShelfData::initWithJSONData(pf::Bytes(json.begin(), json.end()));
    EXPECT_TRUE(data->parsed());
    ASSERT_EQ(data->items().size(), 1u);
    EXPECT_EQ(data->items()[0]->title(), "Title a");
    for (const char* bad : {"[1, 2]", "not json", ""}) {
        SCOPED_TRACE(bad);
        std::string text = bad;
        auto failed = TVAppTopShelfData::initWithJSONData(pf::Bytes(text.begin(), text.end()));
        EXPECT_FALSE(failed->parsed());
        EXPECT_TRUE(failed->items().empty());
    }
    EXPECT_FALSE(TVAppTopShelfData::initWithJSONData(std::nullopt)->parsed());
}

TEST(TVAppTopShelfItem, FieldsAndTheLinksKept) {
    pf::Value d = item("a", "https://tv.example/watch?id=a");
    d.setObjectForKey("About a", "description");
    auto full = TVAppTopShelfItem::initWithDictionary(d);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->descriptionText(), "About a");
    EXPECT_EQ(full->URL().absoluteString(), "https://tv.example/watch?id=a");
    auto bare = TVAppTopShelfItem::initWithDictionary(item("b"));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->descriptionText());
    struct Case {
        const char* url;
        const char* kept;  // "" : no URL
    };
    const Case links[] = {{"com.zelto.Queuemark://show/1", "com.zelto.Queuemark://show/1"},
                          {"http://tv.example/x", ""},
                          {"file:///etc/passwd", ""},
                          {"not a url at all", ""}};
    for (const auto& c : links) {
        SCOPED_TRACE(c.url);
        auto i = TVAppTopShelfItem::initWithDictionary(item("x", c.url));
        ASSERT_TRUE(i);
        EXPECT_EQ(i->URL() ? i->URL().absoluteString() : "", c.kept);
    }
    for (const char* missing : {"id", "title", "type"}) {
        SCOPED_TRACE(missing);
        pf::Value without = item("a");
        without.removeObjectForKey(missing);
        EXPECT_FALSE(TVAppTopShelfItem::initWithDictionary(without));
    }
}

TEST(TVAppTopShelfItem, PosterURLsAtAHeight) {
    struct Case {
        const char* name;
        pf::Value coverArt;
        float height;
        const char* url;  // nullptr: none
    };
    const Case cases[] = {
        {"1920 x 1080 at 323", art("https://img.example/{w}x{h}.{f}", 1920, 1080), 323, "https://img.example/575x323.jpg"},
        {"capital placeholders", art("https://img.example/{W}x{H}.{F}", 1920, 1080), 323, "https://img.example/575x323.jpg"},
        {"fraction digits of the height", art("https://img.example/{w}/{h}", 400, 400), 225.5f,
         "https://img.example/226/225.5"},
        {"no width", art("https://img.example/{w}x{h}", pf::Value(), 1080), 323, nullptr},
        {"no height", art("https://img.example/{w}x{h}", 1920, pf::Value()), 323, nullptr},
        {"a width of 0", art("https://img.example/{w}x{h}", 0, 1080), 323, nullptr},
        {"no template", art(pf::Value(), 1920, 1080), 323, nullptr},
        {"a template that is no URL", art("{w} {h}", 1920, 1080), 323, nullptr},
        // Letters whose lower case is longer in UTF-8 before the placeholders: they are still
        // found, and the filled text, holding a letter no URL may, gives none.
        {"a dotted capital I before the placeholders", art("https://img.example/İ/{w}x{h}.{f}", 1920, 1080), 323,
         nullptr},
        {"a capital A with a stroke before them", art("https://img.example/ȺȺ/{W}x{H}.{F}", 1920, 1080), 323, nullptr},
        {"the same place with a plain letter", art("https://img.example/x/{w}x{h}.{f}", 1920, 1080), 323,
         "https://img.example/x/575x323.jpg"},
        {"the dotted capital I percent-encoded", art("https://img.example/%C4%B0/{w}x{H}.{f}", 1920, 1080), 323,
         "https://img.example/%C4%B0/575x323.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto i = TVAppTopShelfItem::initWithDictionary(item("a", "https://tv.example/a", c.coverArt));
        ASSERT_TRUE(i);
        auto url = i->posterURLForImageHeight(c.height);
        EXPECT_EQ(url ? url->absoluteString() : "(none)", c.url ? c.url : "(none)");

        RecordingMaker maker;
        TVAppTopShelfImageProxyMaker::setShared(&maker);
        auto proxy = i->imageProxyForImageHeight(c.height);
        TVAppTopShelfImageProxyMaker::setShared(nullptr);
        EXPECT_EQ(bool(proxy), c.url != nullptr);
        if (c.url) {
            EXPECT_EQ(maker.urls, std::vector<std::string>{c.url});
        }
        // Without a maker there is never a proxy.
        EXPECT_FALSE(i->imageProxyForImageHeight(c.height));
    }
    struct Number {
        double value;
        const char* text;
    };
    const Number numbers[] = {{400, "400"}, {225.5, "225.5"}, {1234567, "1234567"}, {0.0001, "0.001"}, {1.2341, "1.235"}};
    for (const auto& n : numbers) EXPECT_EQ(TVAppTopShelfItem::formattedNumber(n.value), n.text) << n.value;
}
