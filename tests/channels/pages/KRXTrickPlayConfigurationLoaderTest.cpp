/*
 * Runs the trick-play configuration loader against small files served from the fake store's web
 * folder, and against a page element built in memory. The fixture writes a file, asks the loader
 * for its URL and spins the main loop until the callback has delivered a value. Property lists and
 * trick-play pages must end up as a dictionary with the same key names, while other input must
 * give a null value. The document schema is shared static state, so the fixture resets it before
 * and after a test.
 */
#include "channels/pages/KRXTrickPlayConfigurationLoader.h"

#include "channels/pages/KRXBaseFeedDocumentFactory.h"
#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedDocumentFactory.h"
#include "channels/pages/KRXFeedTrickPlayConfigElement.h"
#include "channels/script/KRXInstallScriptDOM.h"
#include "platform/foundation/Bundle.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "VimmeraBuildPaths.h"

#include <filesystem>
#include <fstream>

namespace {

class KRXTrickPlayConfigurationLoaderTest : public FakeStoreTest {
protected:
    // The bundle path is set first, so that whatever is read after the schema reset comes from the
    // source resources.
    KRXTrickPlayConfigurationLoaderTest() {
        pf::Bundle::setMainBundlePath(VIMMERA_SOURCE_RESOURCES);
        KRXBaseFeedDocumentFactory::resetSchemaForTesting();
        KRXInstallScriptDOM();
    }
    ~KRXTrickPlayConfigurationLoaderTest() override { KRXBaseFeedDocumentFactory::resetSchemaForTesting(); }

    // Creates the folder on demand and overwrites a file of the same name. A name served here as
    // frames.xml is loaded as /p/frames.xml.
    void serve(const std::string& name, const std::string& text) {
        const std::string folder = store.folder() + "/www/p";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/" + name) << text;
    }
    // The loader's one answer for the URL.
    pf::Value load(const std::string& url) {
        int answers = 0;
        pf::Value answer;
        loader.loadConfiguration(url, channel.get(), [&](pf::Value configuration) {
            ++answers;
            answer = configuration;
        });
        EXPECT_TRUE(spinMainUntil([&] { return answers > 0; })) << url;
        // Runs the loop a little longer after the first answer, so that a second callback would be
        // counted and fail the check below.
        pf::RunLoop::main()->runOnce(0.05);
        EXPECT_EQ(answers, 1);
        return answer;
    }

    KRXTrickPlayConfigurationLoader loader;
    pf::Ref<vtest::ScriptTestMerchant> channel =
        vtest::makeScriptMerchant("ch1", pf::Value::dictionary({{"pin-merchant", true}}));
};

}  // namespace

TEST_F(KRXTrickPlayConfigurationLoaderTest, PropertyListsAndTrickPlayPagesAreConfigurationsOtherPagesAreNot) {
    serve("frames.plist",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
          "<key>frameTimeDifferenceInSeconds</key><real>2</real><key>trickplay-count</key><integer>15</integer>"
          "<key>trickplay-url</key><string>https://h/t/</string></dict></plist>");
    serve("frames.xml",
          "<krx><body><trickPlayConfig><frameTimeDifference>2</frameTimeDifference><count>15</count>"
          "<url>https://h/t/</url><oneBasedNamingScheme>true</oneBasedNamingScheme>"
          "<thumbnailNameFormat>f%03d.jpg</thumbnailNameFormat></trickPlayConfig></body></krx>");
    serve("other.xml", "<krx><body><scroller id=\"page\"/></body></krx>");

    pf::Value plist = load(store.url("/p/frames.plist"));
    EXPECT_EQ(plist["trickplay-count"].intValue(), 15);
    EXPECT_EQ(plist["trickplay-url"].stringValue(), "https://h/t/");

    // The page's short element names must come out under the property list's keys: count becomes
    // trickplay-count, and frameTimeDifference becomes frameTimeDifferenceInSeconds.
    pf::Value page = load(store.url("/p/frames.xml"));
    EXPECT_EQ(page["frameTimeDifferenceInSeconds"].doubleValue(), 2);
    EXPECT_EQ(page["trickplay-count"].intValue(), 15);
    EXPECT_EQ(page["trickplay-url"].stringValue(), "https://h/t/");
    EXPECT_TRUE(page["one-based-naming-scheme"].boolValue());
    EXPECT_EQ(page["thumbnail-name-format"].stringValue(), "f%03d.jpg");

    // A page of another kind, a file that was not served and text that is no URL must still
    // answer, once and with null.
    EXPECT_TRUE(load(store.url("/p/other.xml")).isNull());
    EXPECT_TRUE(load(store.url("/p/missing.xml")).isNull());
    EXPECT_TRUE(load("not a url").isNull());
}

TEST_F(KRXTrickPlayConfigurationLoaderTest, AMediasOwnElementBecomesTheDictionaryAndOtherValuesNothing) {
    pf::Ref<KRXFeedDocument> page = KRXFeedDocumentFactory::feedDocumentWithXMLDataMerchantSourceURLError(
        "<krx><body><trickPlayConfig><frameTimeDifference>4</frameTimeDifference><count>3</count>"
        "<url>https://h/f</url></trickPlayConfig></body></krx>",
        channel, std::nullopt, nullptr);
    ASSERT_TRUE(page);
    // The root element is the one inside the body, so the cast meets the configuration element
    // directly.
    auto element = pf::dynamicCast<KRXFeedTrickPlayConfigElement>(page->rootElement());
    ASSERT_TRUE(element);
    pf::Value configuration = loader.configurationFromObject(pf::Value(pf::Ref<pf::Object>(element)));
    EXPECT_EQ(configuration["frameTimeDifferenceInSeconds"].doubleValue(), 4);
    EXPECT_EQ(configuration["trickplay-count"].intValue(), 3);
    EXPECT_EQ(configuration["trickplay-url"].stringValue(), "https://h/f");
    // An element the page leaves out must leave its key out too, not add an empty value.
    EXPECT_FALSE(configuration.containsKey("thumbnail-name-format"));
    EXPECT_TRUE(loader.configurationFromObject(pf::Value("text")).isNull());
}
