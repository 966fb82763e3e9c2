#include "tests/channels/markupapps/KRXAppTestSupport.h"

#include "channels/markupapps/KRXAppJSLumoraStore.h"
#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/QVURLRequestProperties.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/events/GXEventTypes.h"

namespace {

const char* kLog = "function log(x) { kit.localStorage.setItem('log', (kit.localStorage.getItem('log') || '') + x + ';'); }";

std::vector<std::string>& catalogCalls() {
    static std::vector<std::string> calls;
    return calls;
}

// The catalog screen: what it was handed, and when.
class CatalogDouble final : public GXController, public KRXCatalogApplianceControllerInterface {
public:
    void setStoreObjectFromMerchant(const pf::Ref<QVURLRequestProperties>& request, const pf::Ref<GXMerchant>& merchant) override {
        catalogCalls().push_back("store " + request->url().absoluteString() + " from " + merchant->identifier().value_or("?"));
    }
    void setAutoPlay(bool autoPlay) override { catalogCalls().push_back(autoPlay ? "auto-play" : "no auto-play"); }
    void wasPushed() override {
        GXController::wasPushed();
        catalogCalls().push_back("pushed");
    }
};

class KRXAppScriptObjectsTest : public vtest::KRXAppTest {
protected:
    void SetUp() override {
        KRXAppTest::SetUp();
        catalogCalls().clear();
        KRXCatalogApplianceControllerInterface::setMaker([]() -> pf::Ref<GXController> { return pf::make<CatalogDouble>(); });
        KRXScreenSaverArchiver::installShared();
    }
    void TearDown() override {
        TearDownWatcher();
        KRXCatalogApplianceControllerInterface::setMaker(nullptr);
        KRXAppTest::TearDown();
    }
    std::string runUntilLogged(const pf::Ref<KRXAppController>& app, const std::string& last) {
        auto storage = app->appInfo()->localStorage();
        storage->removeItem("log");
        storage->synchronize();
        ui().pushController(app);
        EXPECT_TRUE(spinUntil([&] {
            const std::string log = storage->getItem("log").value_or("");
            return log.size() >= last.size() && log.compare(log.size() - last.size(), last.size(), last) == 0;
        })) << storage->getItem("log").value_or("");
        // The kit must not be stopped while it is still finishing the start.
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ui().runUntilIdle();
        }
        storage->synchronize();
        return storage->getItem("log").value_or("");
    }
    // Runs the steps on the main thread once the modal question is up. The question runs a loop
    // of its own inside the main thread's, so a watcher thread hands the steps to it.
    void whenModal(std::function<void()> steps) {
        if (_watcher.joinable()) _watcher.join();
        _watcher = std::thread([this, steps = std::move(steps)] {
            for (int i = 0; i < 20000 && !GXDialog::isInModalLoop(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            pf::RunLoop::performOnMainThread([this, steps] {
                ui().settle();
                steps();
                ui().settle();
                // The harness's own runs took the dialog's stop; this one ends the dialog's loop.
                pf::RunLoop::current()->stop();
            });
        });
    }
    void TearDownWatcher() {
        if (_watcher.joinable()) _watcher.join();
    }
    std::thread _watcher;
    pf::Value storedInfo() {
        return KRXScreenSaverArchiver::screenSaverCollectionInfoFromArchive(
            KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive());
    }
};

const char* kGlobals = "kit.onStart = function () { log([typeof zpc, typeof lmrs, typeof setStaticScreensaver,"
                       " typeof getScreensaverInfo, typeof shellPreludeVersion].join(',') + '|end'); };";

TEST_F(KRXAppScriptObjectsTest, EachApplicationGetsTheObjectsItsIdentityAllows) {
    struct Case {
        const char* what;
        const char* merchant;
        bool internal;
        bool extras;
        const char* globals;
    };
    const Case cases[] = {
        {"the partner portal", "LumoraConnect", true, false, "object,undefined,function,function,number"},
        {"an application of the store", nullptr, false, true, "undefined,object,function,function,number"},
        {"a channel on a user build", "m1", false, false, "undefined,undefined,function,function,number"},
        {"a channel on an internal build", "m1", true, false, "undefined,object,function,function,number"},
        {"no identifier", "", false, false, "undefined,undefined,undefined,undefined,number"},
    };
    for (const Case& c : cases) {
        KRXDevice::setInternalBuildOverrideForTesting(c.internal);
        pf::Ref<KRXAppController> app;
        if (c.extras) {
            server.serve("/extras.js", std::string(kLog) + kGlobals);
            app = KRXAppController::initWithAppInfo(
                KRXAppInfo::initWithExtrasLaunchURLLaunchParams(pf::URL::URLWithString(server.url("/extras.js")), {}));
        } else {
            app = channelApp(std::string(kLog) + kGlobals, pf::Value::dictionary({{"merchant", c.merchant}}));
        }
        ASSERT_TRUE(app) << c.what;
        EXPECT_EQ(runUntilLogged(app, "|end;"), std::string(c.globals) + "|end;") << c.what;
        ui().stack()._removeAllControllersForTesting();
    }
}

TEST_F(KRXAppScriptObjectsTest, StorePagesOpenOnlyForTheStoresOwnHosts) {
    KRXDevice::setInternalBuildOverrideForTesting(true);
    ui().captureLog({kKRXSystemLog}, 6);
    auto app = channelApp(std::string(kLog) +
                          "kit.onStart = function () {"
                          "  lmrs.loadStoreURL('http://store.example.com/p', true);"
                          "  lmrs.loadStoreURL('https://evil.test/p?account=1', true);"
                          "  lmrs.loadStoreURL('', true);"
                          "  lmrs.loadStoreURL('https://store.example.com/p', true);"
                          "  log('end');"
                          "};");
    runUntilLogged(app, "end;");
    ASSERT_TRUE(spinUntil([] { return catalogCalls().size() >= 3; }));
    EXPECT_EQ(catalogCalls(), (std::vector<std::string>{"store https://store.example.com/p from lmrs", "pushed", "auto-play"}));
    EXPECT_TRUE(dynamic_cast<CatalogDouble*>(ui().stack().peekController()));
    bool refusedLogged = false;
    for (const auto& line : ui().logLines()) {
        if (line.message.find("https://evil.test/p") != std::string::npos) {
            refusedLogged = true;
            EXPECT_EQ(line.message.find("account"), std::string::npos) << "no query in the log: " << line.message;
        }
    }
    EXPECT_TRUE(refusedLogged);
}

// The play flag may be left out: the page opens without playing.
TEST_F(KRXAppScriptObjectsTest, AStorePageAskedForWithoutThePlayFlagOpensWithoutPlaying) {
    KRXDevice::setInternalBuildOverrideForTesting(true);
    auto app = channelApp(std::string(kLog) +
                          "kit.onStart = function () { lmrs.loadStoreURL('https://store.example.com/p'); log('end'); };");
    runUntilLogged(app, "end;");
    ASSERT_TRUE(spinUntil([] { return catalogCalls().size() >= 2; }));
    EXPECT_EQ(catalogCalls(), (std::vector<std::string>{"store https://store.example.com/p from lmrs", "pushed"}));
    EXPECT_TRUE(dynamic_cast<CatalogDouble*>(ui().stack().peekController()));

    // A caller that hands over the address alone is answered the same way.
    catalogCalls().clear();
    (void)pf::make<KRXAppJSLumoraStore>(nullptr)->callMethod("loadStoreURL", {pf::Value("https://store.example.com/q")});
    ASSERT_TRUE(spinUntil([] { return catalogCalls().size() >= 2; }));
    EXPECT_EQ(catalogCalls(), (std::vector<std::string>{"store https://store.example.com/q from lmrs", "pushed"}));
}

TEST_F(KRXAppScriptObjectsTest, AScreenSaverIsStoredOnlyWhenTheUserSaysYesAndReadBackOnlyByItsApplication) {
    const std::string set = std::string(kLog) +
                            "kit.onStart = function () { setStaticScreensaver('Beach', ['https://h/1.jpg'], {k: 1}); log('asked'); };";
    struct Answer {
        const char* what;
        std::function<void(vtest::UIHarness&)> answer;
    };
    const Answer refusals[] = {
        {"No", [](vtest::UIHarness& ui) { ui.press(kGXRemoteDownButton); ui.press(kGXRemotePlayPauseSelectButton); }},
        {"Menu", [](vtest::UIHarness& ui) { ui.press(kGXRemoteMenuButton); }},
        {"automatic dismissal", [](vtest::UIHarness&) { GXDialog::autoDismissAllDialogs(); }},
    };
    for (const Answer& refusal : refusals) {
        bool answered = false;
        whenModal([&] { refusal.answer(ui()); answered = true; });
        runUntilLogged(channelApp(set), "asked;");
        ASSERT_TRUE(spinUntil([&] { return answered; })) << refusal.what;
        EXPECT_FALSE(storedInfo().isDictionary()) << refusal.what;
        ui().stack()._removeAllControllersForTesting();
    }

    bool answered = false;
    whenModal([&] { ui().press(kGXRemotePlayPauseSelectButton); answered = true; });
    runUntilLogged(channelApp(set), "asked;");
    ASSERT_TRUE(spinUntil([&] { return answered && storedInfo().isDictionary(); }));
    EXPECT_EQ(storedInfo(), pf::Value::dictionary({{"ID", "m1"}, {"Info", pf::Value::dictionary({{"k", 1}})}}));
    ui().stack()._removeAllControllersForTesting();

    const std::string get = std::string(kLog) + "kit.onStart = function () { log(JSON.stringify(getScreensaverInfo())); };";
    EXPECT_EQ(runUntilLogged(channelApp(get), ";"), "{\"k\":1};");
    ui().stack()._removeAllControllersForTesting();
    EXPECT_EQ(runUntilLogged(channelApp(get, pf::Value::dictionary({{"merchant", "m2"}})), ";"), "null;");
    ui().stack()._removeAllControllersForTesting();

    answered = false;
    whenModal([&] { ui().press(kGXRemotePlayPauseSelectButton); answered = true; });
    runUntilLogged(channelApp(std::string(kLog) +
                              "kit.onStart = function () { setStaticScreensaver('Dunes', ['https://h/2.jpg'], null); log('asked'); };"),
                   "asked;");
    ASSERT_TRUE(spinUntil([&] { return answered && !storedInfo()["Info"].isDictionary(); }));
    ui().stack()._removeAllControllersForTesting();
    EXPECT_EQ(runUntilLogged(channelApp(get), ";"), "null;");
}

}  // namespace
