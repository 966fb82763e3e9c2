#include "channels/pages/KRXFeedCatalogAgent.h"

#include "channels/pages/KRXBaseFeedDocumentFactory.h"
#include "channels/pages/KRXFeedDocument.h"
#include "channels/screens/KRXFeedController.h"
#include "channels/script/KRXInstallScriptDOM.h"
#include "platform/base/Error.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/store/QVURLRequestProperties.h"
#include "merchants/KRXURLDocument.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "ui/controls/GXAlertControl.h"
#include "VimmeraBuildPaths.h"

#include <filesystem>
#include <fstream>

namespace {

// The store's agent as the channel agent hands it property lists.
class StoreAgentDouble final : public KRXCatalogAgent {
public:
    pf::Ref<pf::Object> controlForObjectMerchant(const pf::Value& object, const pf::Ref<GXMerchant>&) override {
        objects.push_back(object);
        return nullptr;
    }
    void processResponseDocument(const pf::Ref<KRXURLDocument>& document) override { processed.push_back(document); }
    void playStoreItem(const pf::Value&) override {}
    void playItem(const pf::Value&) override {}

    std::vector<pf::Value> objects;
    std::vector<pf::Ref<KRXURLDocument>> processed;
};

struct Posted {
    std::string name;
    pf::Object* object;
    pf::Value userInfo;
};

class KRXFeedCatalogAgentTest : public FakeStoreTest {
protected:
    KRXFeedCatalogAgentTest() {
        pf::Bundle::setMainBundlePath(VIMMERA_SOURCE_RESOURCES);
        KRXBaseFeedDocumentFactory::resetSchemaForTesting();
        KRXInstallScriptDOM();
        KRXLogSetLevel(6);
        KRXLogEnableComponent("FEED_PARSER", [](const std::string&) {});
        KRXCatalogAgent::setStoreAgent(&storeAgent);
        auto center = pf::NotificationCenter::defaultCenter();
        for (const char* name : {GXAsyncControlCreationNotification, GXAsyncControlRequiresAuthentication})
            tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this, name](pf::Notification* note) {
                    posted.push_back({name, note->object(), note->userInfo()});
                }));
    }
    ~KRXFeedCatalogAgentTest() override {
        for (const auto& token : tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        KRXCatalogAgent::setStoreAgent(nullptr);
        KRXBaseFeedDocumentFactory::resetSchemaForTesting();
        KRXLogSetLevel(kKRXLogDefaultLevel);
    }

    void servePage(const std::string& name, const std::string& text) {
        const std::string folder = store.folder() + "/www/p";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/" + name) << text;
    }
    static void setAddSite(bool on) {
        sharedDorvanePreferences()->setObjectForKey(pf::Value::dictionary({{"EnableAddSite", on}}),
                                                    "7A0D93E5-2B1F-4CE9-A714-90E6FD3B15C2");
    }
    // Loads the URL through the agent and waits for its outcome (a notification or the store's).
    bool load(const std::string& url) {
        request = pf::make<QVMutableURLRequestProperties>(pf::URL::URLWithString(url));
        handle = KRXFeedCatalogAgent::shared().controlForObjectMerchant(pf::Value(request), channel);
        return handle && spinMainUntil([&] { return !posted.empty() || !storeAgent.processed.empty(); });
    }
    std::vector<std::string> feedParserLines() {
        std::vector<std::string> lines;
        for (const auto& line : logLines)
            if (line.find(" in https://") != std::string::npos) lines.push_back(line);
        return lines;
    }

    StoreAgentDouble storeAgent;
    std::vector<pf::Ref<pf::Object>> tokens;
    std::vector<Posted> posted;
    pf::Ref<vtest::ScriptTestMerchant> channel =
        vtest::makeScriptMerchant("ch1", pf::Value::dictionary({{"pin-merchant", true}}));
    pf::Ref<QVMutableURLRequestProperties> request;
    pf::Ref<pf::Object> handle;
};

TEST_F(KRXFeedCatalogAgentTest, AValidPageAndItsScreenPointAtEachOther) {
    servePage("root.xml", "<krx><body><videoPlayer id=\"v\"/></body></krx>");
    ASSERT_TRUE(load(store.url("/p/root.xml")));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, GXAsyncControlCreationNotification);
    EXPECT_EQ(posted[0].object, request.get()) << "the request is the screen's token";
    auto controller = posted[0].userInfo[GXAsyncControlCreationResultKey].objectValueAs<KRXFeedController>();
    auto page = posted[0].userInfo[KRXMusicStoreControlData].objectValueAs<KRXFeedDocument>();
    ASSERT_TRUE(controller);
    ASSERT_TRUE(page);
    EXPECT_EQ(controller->feedDocument(), page);
    EXPECT_EQ(page->feedController().get(), static_cast<KRXUpdatable*>(controller.get()));
    EXPECT_TRUE(storeAgent.processed.empty());
}

TEST_F(KRXFeedCatalogAgentTest, ABrokenPageIsAnAlertOnlyInTheDeveloperModeAndTheQueryIsNeverShown) {
    servePage("broken.xml", "<krx><body/></krx>");
    const std::string shown = store.url("/p/broken.xml");
    for (bool addSite : {true, false}) {
        SCOPED_TRACE(addSite);
        setAddSite(addSite);
        posted.clear();
        {
            std::lock_guard lock(logMutex);
            logLines.clear();
        }
        ASSERT_TRUE(load(shown + "?session=secret"));
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].name, GXAsyncControlCreationNotification);
        EXPECT_FALSE(posted[0].userInfo.containsKey(KRXMusicStoreControlData));
        std::vector<std::string> lines = feedParserLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("Validation Error in " + shown + ": ", 0), 0u) << lines[0];
        auto alert = posted[0].userInfo[GXAsyncControlCreationResultKey].objectValueAs<GXAlertControl>();
        if (!addSite) {
            EXPECT_FALSE(posted[0].userInfo.containsKey(GXAsyncControlCreationResultKey));
            continue;
        }
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->type(), 3);
        EXPECT_EQ(alert->primaryText(), "Validation Error");
        const std::string description = lines[0].substr(("Validation Error in " + shown + ": ").size());
        EXPECT_FALSE(description.empty());
        EXPECT_EQ(alert->secondaryText(), shown + "\n\n" + description);
    }
}

TEST_F(KRXFeedCatalogAgentTest, AnswersThatAreNoPageGoWhereTheyBelong) {
    store.setScript(pf::Value::dictionary({{"sites", pf::Value::dictionary({
                                                         {"locked", pf::Value::dictionary({{"status", 401}})},
                                                     })}}));
    setAddSite(true);

    // 401: the screen asks for a sign-in; nothing is built.
    ASSERT_TRUE(load(store.url("/sites/locked")));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, GXAsyncControlRequiresAuthentication);
    EXPECT_EQ(posted[0].object, request.get());
    EXPECT_EQ(posted[0].userInfo, pf::Value::dictionary());
    EXPECT_TRUE(feedParserLines().empty());

    // A failed load is titled with its status: 0 when no answer came (the server drops the
    // connection before the promised body), else the answer's.
    vtest::LoopbackHTTPServer failing([](const vtest::HTTPRequestRecord&) {
        vtest::HTTPReply reply;
        reply.raw = "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 100\r\nConnection: close\r\n\r\ndown";
        return reply;
    });
    posted.clear();
    ASSERT_TRUE(load(failing.url("/down.xml")));
    ASSERT_EQ(posted.size(), 1u);
    auto alert = posted[0].userInfo[GXAsyncControlCreationResultKey].objectValueAs<GXAlertControl>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->primaryText(), "0");

    auto answered = KRXURLDocument::documentWithRequestPropertiesForMerchant(request, channel);
    answered->setMetadataForKey(pf::Value(request), kKRXCatalogLoadedMetadataKey);
    auto operation = pf::make<JWURLOperationNoCookies>();
    answered->operationDidReceiveResponse(
        *operation, pf::make<pf::HTTPURLResponse>(request->url(), 500, "HTTP/1.1", pf::HTTPHeaderFields{}));
    answered->operationFailedWithError(*operation, pf::Error::withDescription("test", 7, "The body was cut short."));
    posted.clear();
    KRXFeedCatalogAgent::shared().processResponseDocument(answered);
    ASSERT_TRUE(spinMainUntil([&] { return !posted.empty(); }));
    alert = posted[0].userInfo[GXAsyncControlCreationResultKey].objectValueAs<GXAlertControl>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->primaryText(), "500");
    EXPECT_EQ(alert->secondaryText(), failing.url("/down.xml") + "\n\nThe body was cut short.");

    // A property list is the store's page: this agent posts nothing.
    posted.clear();
    ASSERT_TRUE(load(store.url("/echo")));
    ASSERT_EQ(storeAgent.processed.size(), 1u);
    EXPECT_EQ(storeAgent.processed[0], handle);
    pf::RunLoop::main()->runOnce(0.05);
    EXPECT_TRUE(posted.empty());
}

TEST_F(KRXFeedCatalogAgentTest, AgentsByMerchantAndStoreObjectsGoToTheStore) {
    EXPECT_EQ(KRXCatalogAgent::agentForMerchant(channel), &KRXFeedCatalogAgent::shared());
    EXPECT_EQ(KRXCatalogAgent::agentForMerchant(GXMerchant::lmrs()), &storeAgent);
    EXPECT_EQ(KRXCatalogAgent::agentForMerchant(pf::make<GXMerchant>()), nullptr);
    EXPECT_EQ(KRXCatalogAgent::agentForMerchant(nullptr), nullptr);

    const pf::Value item = pf::Value::dictionary({{"type", 3}});
    EXPECT_FALSE(KRXFeedCatalogAgent::shared().controlForObjectMerchant(item, channel));
    ASSERT_EQ(storeAgent.objects.size(), 1u);
    EXPECT_EQ(storeAgent.objects[0], item);
}

TEST_F(KRXFeedCatalogAgentTest, ErrorTextsShowTheURLWithoutItsQuery) {
    struct Case {
        pf::Value metadata;
        std::string shown;
    };
    const Case cases[] = {
        {pf::Value(pf::make<QVURLRequestProperties>(pf::URL::URLWithString("https://a.test:8443/p/x.xml?t=1#f"))),
         "https://a.test:8443/p/x.xml"},
        {pf::Value("http://a.test/p?token=2"), "http://a.test/p"},
        {pf::Value("not a url"), "not a url"},
    };
    for (const Case& c : cases) EXPECT_EQ(KRXFeedCatalogAgent::displayURLForMetadata(c.metadata), c.shown) << c.shown;
}

}  // namespace
