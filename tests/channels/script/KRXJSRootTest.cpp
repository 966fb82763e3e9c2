#include "channels/script/KRXJSRoot.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSDataCollectionInterface.h"
#include "media/model/GXStreamingPhotoCollectionInterface.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "settings/store/KRXSettingsFacade.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/UQPaymentQueueClient.h"
#include "settings/setup/KRXTimeZoneUtilityInterface.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/ObjectGXAdditions.h"

#include <sys/stat.h>

#include <unicode/ucal.h>

using namespace vtest;

namespace {

class KRXJSRootTest : public ScriptContextTest {
protected:
    // The exception text a statement raises, or "none".
    std::string raised(const pf::Ref<KRXJSContext>& context, const std::string& statement) {
        return json(context, "(function(){ try { " + statement + "; return 'none'; } catch (e) { return e.message; } })()");
    }
};

class ZoneUtility final : public KRXTimeZoneUtilityInterface {
public:
    bool isTimeZoneSet() override { return set; }
    std::string timeZone() override { return zone; }
    bool userAllowedAutomaticTimeZoneSelection() override { return false; }
    void setAutomaticTimeZoneSelectionEnabled(bool) override {}
    bool set = false;
    std::string zone = "Pacific/Auckland";
};

// The process's default time zone, the one the date formatters read, for one test, then the
// previous one again. It is set through ICU, which guards it with a lock; TZ and tzset() would
// rewrite the environment under threads that read it.
class DefaultTimeZoneScope {
public:
    explicit DefaultTimeZoneScope(const char16_t* zone) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = ucal_getDefaultTimeZone(_previous, kCapacity, &status);
        _saved = U_SUCCESS(status) && length < kCapacity;
        status = U_ZERO_ERROR;
        ucal_setDefaultTimeZone(zone, &status);
        EXPECT_TRUE(U_SUCCESS(status));
    }
    ~DefaultTimeZoneScope() {
        UErrorCode status = U_ZERO_ERROR;
        if (_saved) ucal_setDefaultTimeZone(_previous, &status);
    }
    DefaultTimeZoneScope(const DefaultTimeZoneScope&) = delete;
    DefaultTimeZoneScope& operator=(const DefaultTimeZoneScope&) = delete;

private:
    static constexpr int32_t kCapacity = 128;
    UChar _previous[kCapacity] = {};
    bool _saved = false;
};

class ScreenA final : public GXController {
    ~ScreenA() override = default;
};
class ScreenB final : public GXController {
    ~ScreenB() override = default;
};

}  // namespace

TEST_F(KRXJSRootTest, TimersFireOnTheMainLoopWithTheirArgumentsUntilCleared) {
    ManualClockScope clock;
    auto context = make(0);
    ASSERT_TRUE(run(context, "var calls = []; var once = 0;"
                             "var h1 = krx.setTimeout(function() { once++; }, 0);"
                             "var h2 = krx.setInterval(function(a, b) { calls.push([a, b, this === krx]); }, 1000, 'x', 2);"));
    pf::Value handles = value(context, "[h1, h2]");
    ASSERT_EQ(handles.arrayValue().size(), 2u);
    for (const auto& handle : handles.arrayValue())
        EXPECT_EQ(handle.stringValue().find_first_not_of("0123456789"), std::string::npos) << handle.stringValue();
    EXPECT_NE(handles[0].stringValue(), handles[1].stringValue());

    EXPECT_TRUE(runMainUntil([&] { return json(context, "once") == "1"; }));
    for (int second = 1; second <= 3; ++second) {
        clock.advance(1.0);
        EXPECT_TRUE(runMainUntil([&] { return value(context, "calls.length").intValue() == second; })) << second;
    }
    EXPECT_EQ(json(context, "calls[0]"), R"(["x",2,true])");
    EXPECT_EQ(json(context, "krx.clearInterval(h2)"), "undefined");
    EXPECT_EQ(json(context, "krx.clearTimeout(h1)"), "undefined") << "a fired one-shot handle is gone";
    EXPECT_TRUE(logged(3, "Unknown timer handle " + handles[0].stringValue()));
    clock.advance(5.0);
    pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(json(context, "calls.length"), "3");
    EXPECT_EQ(context->root()->timerCountForTesting(), 0u);
}

TEST_F(KRXJSRootTest, TimerCallsAreCheckedBeforeAnythingStarts) {
    auto context = make(3);
    const std::pair<const char*, const char*> cases[] = {
        {"krx.setTimeout(function(){})", "starting timer with incorrect number of arguments"},
        {"krx.setInterval()", "starting timer with incorrect number of arguments"},
        {"krx.setTimeout(5, 5)", "starting timer with empty handler"},
        {"krx.setTimeout(function(){}, '5')", "starting timer with invalid timeout"},
        {"krx.clearTimeout()", "clearing timer with incorrect number of arguments"},
        {"krx.clearInterval(1, 2)", "clearing timer with incorrect number of arguments"},
    };
    for (const auto& [statement, message] : cases) EXPECT_EQ(raised(context, statement), std::string("\"") + message + "\"") << statement;
    EXPECT_EQ(context->root()->timerCountForTesting(), 0u);
    EXPECT_EQ(json(context, "krx.clearTimeout === krx.clearInterval"), "true");
}

TEST_F(KRXJSRootTest, ATimerEndsWithItsContext) {
    ManualClockScope clock;
    auto context = make(0);
    ASSERT_TRUE(run(context, "krx.setInterval(function() { throw new Error('late'); }, 10);"));
    pf::Ref<KRXJSRoot> root = context->root();
    ASSERT_EQ(root->timerCountForTesting(), 1u);
    bool destroyed = false;
    context->destroy([&] { destroyed = true; });
    EXPECT_TRUE(runMainUntil([&] { return destroyed; }));
    EXPECT_EQ(root->timerCountForTesting(), 0u);
    clock.advance(1.0);
    pf::RunLoop::main()->runOnce(0);
    EXPECT_FALSE(logged(3, "Exception calling back timer Error: late"));
}

TEST_F(KRXJSRootTest, ParsingChecksItsArgument) {
    auto context = make(1);
    const std::pair<const char*, const char*> cases[] = {
        {"krx.parseXML(5)", "parseXML expected 1 string arugment but got 1 integer argument"},
        {"krx.parseXML(true)", "parseXML expected 1 string arugment but got 1 bool argument"},
        {"krx.parseXML()", "parseXML expected 1 string argument but got 0 arguments."},
        {"krx.parsePlist()", "parsePlist expected 1 string argument but got 0 arguments."},
        {"krx.parsePlist(5)", "parsePlist expected a string or dictionary but got a integer"},
        {"krx.parsePlist([1])", "parsePlist expected a string or dictionary but got a array"},
        {"krx.parsePlist('<plist version=\"1.0\"><array><string>a</string></array></plist>')",
         "parsePlist expected the plist to be a dictionary but got a array"},
    };
    for (const auto& [statement, message] : cases) EXPECT_EQ(raised(context, statement), std::string("\"") + message + "\"") << statement;
    EXPECT_EQ(raised(context, "krx.parseXML('<a>').x").rfind("\"parseXML got error. ", 0), 0u);
    EXPECT_EQ(raised(context, "krx.parsePlist('no plist at all <')").rfind("\"parsePlist couldn't de-serialize plist string. ", 0), 0u);
    EXPECT_EQ(json(context, "typeof krx.parseXML('<a/>')"), "\"object\"");
    EXPECT_EQ(json(context, "krx.parsePlist({a: [1, 'b']})"), R"({"a":[1,"b"]})");
    EXPECT_EQ(json(context, "krx.parsePlist('<plist version=\"1.0\"><dict><key>k</key><integer>3</integer></dict></plist>')"),
              R"({"k":3})");
}

TEST_F(KRXJSRootTest, ShowMoreInfoBelongsToItemDetailPages) {
    auto context = make(1);
    EXPECT_EQ(raised(context, "krx.showMoreInfo(1)"), "\"showMoreInfo expected 1 string argument but got 1 arguments.\"");
    EXPECT_EQ(raised(context, "krx.showMoreInfo()"), "\"showMoreInfo must be called from a page-level javascript context.\"");
    ASSERT_TRUE(run(context, "var document = {};"));
    EXPECT_EQ(raised(context, "krx.showMoreInfo()"),
              "\"showMoreInfo must be called from an itemDetail page-level javascript context\"");
}

TEST_F(KRXJSRootTest, TheControllerStackIsDumpedAfterTheEvaluation) {
    MainStackScope scope;
    scope.stack()->pushController(pf::make<ScreenA>());
    scope.stack()->pushController(pf::make<ScreenB>());
    ASSERT_TRUE(runMainUntil([&] { return scope.stack()->controllers().size() == 2; }));
    auto context = make(0);
    ASSERT_TRUE(run(context, "krx._debugDumpControllerStack()"));
    const std::string expected = "Dumping 2 controllers:\n1: " + GXClassName(*scope.stack()->controllers()[0]) + "\n2: " +
                                 GXClassName(*scope.stack()->controllers()[1]);
    EXPECT_TRUE(runMainUntil([&] { return logged(4, expected); })) << expected;
}

TEST_F(KRXJSRootTest, TheCloudTokenFunctionComesOnlyWithItsCapability) {
    auto plain = make(0);
    EXPECT_EQ(json(plain, "typeof krx.parvelAuthToken"), "\"undefined\"");
    auto context = make(3, makeScriptMerchant("cloud", pf::Value::dictionary({{"parvel-auth-enabled", true}})));
    EXPECT_EQ(json(context, "typeof krx.parvelAuthToken"), "\"function\"");
    EXPECT_EQ(raised(context, "krx.parvelAuthToken()"), "\"starting Parvel auth token retrieval with empty handler\"");
    EXPECT_EQ(raised(context, "krx.parvelAuthToken(5)"), "\"starting Parvel auth with empty handler\"");
    EXPECT_EQ(json(context, "(krx.parvelAuthToken = 1, typeof krx.parvelAuthToken)"), "\"function\"");
    EXPECT_EQ(json(context, "delete krx.parvelAuthToken"), "true");
    EXPECT_EQ(json(context, "typeof krx.parvelAuthToken"), "\"undefined\"");
    EXPECT_EQ(json(context, "delete krx.setTimeout"), "false");
}

TEST_F(KRXJSRootTest, SavedCredentialsNameThePreferredAccount) {
    auto type = GXAccountType::initWithString("com.test.script-channel");
    auto accounts = GXAccountManager::sharedInstance();
    accounts->registerClassForType(GXAccountClass::of<GXAccount>(), type.get());
    merchant->type = type;
    auto context = make(0);
    EXPECT_EQ(json(context, "krx.savedCredentials"), "{}");
    auto alice = accounts->accountWithNameOfTypeCreate("alice", type.get(), true);
    accounts->markAsPreferredAccount(alice.get());
    EXPECT_EQ(json(context, "krx.savedCredentials"), R"({"username":"alice"})");
    accounts->removeAccount(alice.get());
    EXPECT_EQ(json(context, "typeof krx.isLumoraAuthenticated()"), "\"boolean\"");
}

TEST_F(KRXJSRootTest, TheReceiptComesFromThePrivateReceiptFolder) {
    auto context = make(0);
    EXPECT_EQ(raised(context, "krx.appStoreReceipt(1)"), "\"appStoreReceipt must have no arguments\"");
    EXPECT_EQ(json(context, "krx.appStoreReceipt()"), "undefined");
    const std::string folder = merchant->containerDirectoryPath() + "/Tollbray";
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_TRUE(pf::writeFileAtomically(folder + "/sandboxReceipt", pf::Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(json(context, "krx.appStoreReceipt()"), "\"YWJj\"");

    // With a store item the real receipt is read.
    auto bought = makeScriptMerchant("bought", pf::Value::dictionary({{"app-dictionary", pf::Value::dictionary({{"adam-id", "42"}})}}));
    auto store = make(0, bought);
    const std::string storeFolder = bought->containerDirectoryPath() + "/Tollbray";
    ASSERT_EQ(json(store, "krx.appStoreReceipt()"), "undefined");
    ASSERT_TRUE(pf::writeFileAtomically(storeFolder + "/sandboxReceipt", pf::Bytes{'x'}));
    EXPECT_EQ(json(store, "krx.appStoreReceipt()"), "undefined");
    ASSERT_TRUE(pf::writeFileAtomically(storeFolder + "/receipt", pf::Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(json(store, "krx.appStoreReceipt()"), "\"YWJj\"");
}

TEST_F(KRXJSRootTest, LocalTimesFollowTheLanguageAndTheUnsetTimeZone) {
    DefaultTimeZoneScope utc(u"UTC");
    const std::string date = "new Date(Date.UTC(2013, 4, 1, 20))";
    auto english = make(1);
    EXPECT_EQ(json(english, "krx.localtime(" + date + ", 'yMMMd')"), "\"May 1, 2013\"");
    EXPECT_EQ(json(english, "krx.localtime(" + date + ")"), "null");
    EXPECT_TRUE(logged(3, "Expected 2 arguments to krx.localtime but got 1"));
    EXPECT_EQ(json(english, "krx.localtime('x', 'yMd')"), "null");
    EXPECT_TRUE(logged(3, "Expected argument 1 to krx.localtime to be a date but an string"));
    EXPECT_EQ(json(english, "krx.localtime(" + date + ", 4)"), "null");
    EXPECT_TRUE(logged(3, "Expected argument 2 to krx.localtime to be a string but an integer"));

    ASSERT_TRUE(pf::setSystemLanguage("de"));
    auto german = make(1);
    EXPECT_EQ(json(german, "krx.localtime(" + date + ", 'yMMMd')"), "\"1. Mai 2013\"");
    ASSERT_TRUE(pf::setSystemLanguage("en"));

    ZoneUtility utility;
    KRXTimeZoneUtilityInterface::setShared(&utility);
    auto zoned = make(1);
    EXPECT_EQ(json(zoned, "krx.localtime(" + date + ", 'yMMMd')"), "\"May 2, 2013\"");
    utility.set = true;
    EXPECT_EQ(json(zoned, "krx.localtime(" + date + ", 'yMMMd')"), "\"May 2, 2013\"") << "the formatter is kept";
    EXPECT_EQ(json(zoned, "krx.localtime(" + date + ", 'yMd')"), "\"5/1/2013\"");
    EXPECT_EQ(zoned->root()->dateFormatterCountForTesting(), 2u);
    KRXTimeZoneUtilityInterface::setShared(nullptr);

    // At most 32 templates are kept, the least recently used going first.
    ASSERT_TRUE(run(english, "for (var i = 0; i < 40; i++) krx.localtime(new Date(0), 'y' + 'M'.repeat(i % 5 + 1) + 'd'.repeat(i % 2 + 1) + 'H'.repeat(i % 4 + 1));"));
    EXPECT_LE(english->root()->dateFormatterCountForTesting(), KRXJSRoot::kDateFormatterCacheSize);
}

TEST_F(KRXJSRootTest, TheScreenSaverCollectionIsCheckedThenSetAfterTheEvaluation) {
    MainStackScope scope;
    (void)scope.stack();
    auto context = make(0);
    const std::pair<const char*, const char*> cases[] = {
        {"krx.setScreensaverPhotosCollection()", "setScreensaverPhotosCollection expected 1 collection argument but got 0 arguments."},
        {"krx.setScreensaverPhotosCollection(5)",
         "setScreensaverPhotosCollection expected the passed collection to be an object but got integer"},
        {"krx.setScreensaverPhotosCollection({type: 'album', id: 'x', name: 'n'})",
         "Invalid collection: collection.type expected to be 'collection'"},
        {"krx.setScreensaverPhotosCollection({type: 'collection', id: 'x'})",
         "Invalid collection: collection.name expected to be a string is missing"},
        {"krx.setScreensaverPhotosCollection({type: 'collection', name: 'n'})",
         "Invalid collection: collection.id expected to be a string is missing"},
    };
    for (const auto& [statement, message] : cases) EXPECT_EQ(raised(context, statement), std::string("\"") + message + "\"") << statement;

    // The collection goes through the channel's script data client, after the evaluation.
    static std::vector<std::string> steps;
    steps.clear();
    auto server = pf::make<KRXDataServer>("m", pf::Value("m"), 1u);
    auto client = pf::make<KRXDataClient>("script", KRXJSDataCollectionInterface::kScriptDataClientType);
    server->registerDataClient(client);
    KRXDataServer::addServer(server);
    KRXJSDataCollectionInterface::setMaker([](const pf::Value& dictionary, const pf::Ref<KRXDataClient>& made) -> pf::Ref<pf::Object> {
        steps.push_back("collection " + dictionary["id"].stringValue() + " " + made->name());
        return made;
    });
    static pf::Ref<pf::Object> photos;
    photos = pf::make<pf::Object>();
    GXStreamingPhotoCollectionInterface::setCollectionWithKRXMediaCollectionMaker([](const pf::Ref<pf::Object>&) -> pf::Ref<pf::Object> {
        steps.push_back("photos");
        return photos;
    });
    // The facade's block stores the collection and announces it.
    pf::Ref<pf::Object> announced;
    auto observation = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXSettingsFacadeScreenSaverArchiveChangedNotification, nullptr, nullptr, [&](pf::Notification* notification) {
            announced = notification->userInfo()[KRXSettingsFacadeScreenSaverCollectionKey].objectValue();
        });
    auto ranInside = std::make_shared<size_t>(99);
    ASSERT_TRUE(context->evaluateSynchronously([ranInside](JSContextRef js) {
        KRXJSEvaluateScript(js, "krx.setScreensaverPhotosCollection({type: 'collection', id: 'x', name: 'n'})", "", nullptr);
        *ranInside = steps.size();
    }));
    EXPECT_EQ(*ranInside, 0u);
    EXPECT_TRUE(runMainUntil([&] { return steps.size() == 2; }));
    EXPECT_EQ(steps, (std::vector<std::string>{"collection x script", "photos"}));
    EXPECT_TRUE(runMainUntil([&] { return announced == photos; }));
    pf::NotificationCenter::defaultCenter()->removeObserver(observation.get());
    photos = nullptr;
    KRXJSDataCollectionInterface::setMaker(nullptr);
    GXStreamingPhotoCollectionInterface::setCollectionWithKRXMediaCollectionMaker(nullptr);
    KRXDataServer::removeServer(server);
}
