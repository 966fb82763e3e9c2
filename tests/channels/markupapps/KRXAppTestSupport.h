/*
 * Sets up a markup application environment in which a test can start an application and then read
 * what was asked of its screens, control factory and players. SetUp writes the bundle files before
 * anything reads them, then installs the shared objects; TearDown takes those out again before the
 * harness goes. The doubles talk to the test through plain public fields: call lists in order, and
 * switches such as deferLoad and makesNothing that change their answers. Work handed over from
 * other threads is waited for with spinUntil(), which the other waiting helpers build on.
 */
#pragma once

// The fixture of the markup application tests: the headless harness with a bundle holding the
// schema, the prelude and a small string table; a merchant coordinator whose store merchant
// claims the hosts a test names; an https script server on 127.0.0.1 trusted by the kit; and
// recording stand-ins of the control factory, the template screens and the background player.

#include "channels/markupapps/KRXAppBackgroundPlayer.h"
#include "channels/markupapps/KRXAppControlFactory.h"
#include "channels/markupapps/KRXAppController.h"
#include "channels/markupapps/KRXAppDocumentController.h"
#include "channels/markupapps/KRXAppInfo.h"
#include "channels/markupapps/KRXAppMerchant.h"
#include "channels/markupapps/KRXAppViewController.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"
#include "platform/markupkit/LKAppContext.h"
#include "platform/markupkit/LKAppDocument.h"
#include "platform/markupkit/LKElementRegistrations.h"
#include "platform/markupkit/LKViewElement.h"
#include "platform/markupkit/LKScriptContext.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXPreferences.h"
#include "merchants/GXFeatureManager.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXVendorBag.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/platform/markupkit/AppContextDoubles.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vtest {

// The store's merchant: it claims https URLs of the hosts the test's bag names.
class StoreMerchantDouble final : public KRXMerchant {
public:
    using KRXMerchant::KRXMerchant;
    bool hasAffinityToURL(const std::string& text) override {
        pf::URL url = pf::URL::URLWithString(text);
        return !url.isNull() && url.scheme() == "https" && hosts().count(url.host()) > 0;
    }
    // One set shared by all instances, since the coordinator makes the merchants itself and a test
    // has no instance to configure. SetUp assigns it afresh, so a test's additions do not reach
    // the next one.
    static std::set<std::string>& hosts() {
        static std::set<std::string> names;
        return names;
    }
};

// A template screen that records what the document controller asks of it.
class TestScreen final : public pf::Object, public KRXAppViewController {
public:
    explicit TestScreen(std::string name) : name(std::move(name)), control(pf::make<GXControl>()) {}
    std::string name;
    pf::Ref<GXControl> control;
    pf::Ref<pf::Object> audio;
    // When set, load keeps the completion in pendingLoad instead of running it, so a test can look
    // at the state in between and finish the load by calling pendingLoad itself. Otherwise the
    // completion runs inside the load call.
    bool deferLoad = false;
    std::function<void()> pendingLoad;
    // Load and the four view notifications share one list, so a test can check their order
    // relative to each other.
    std::vector<std::string> calls;

    pf::Ref<GXControl> view() override { return control; }
    pf::Ref<pf::Object> backgroundAudio() override { return audio; }
    void loadWithCompletion(std::function<void()> completion) override {
        calls.push_back("load");
        if (deferLoad) pendingLoad = std::move(completion);
        else completion();
    }
    KRXAppDocumentController* parentController() const override { return _parent.strongRef().get(); }
    void setParentController(KRXAppDocumentController* controller) override { _parent = controller; }
    void viewWasActivated() override { calls.push_back("activated"); }
    void viewWasDeactivated() override { calls.push_back("deactivated"); }
    void wasBuried() override { calls.push_back("buried"); }
    void wasExhumed() override { calls.push_back("exhumed"); }

private:
    // Held weakly, so a screen does not keep its document controller alive.
    pf::Weak<KRXAppDocumentController> _parent;
};

// The control factory: one screen per template element, reused until the element is replaced
// or a refresh is forced, unless the test says a template makes nothing.
class RecordingFactory final : public KRXAppControlFactory {
public:
    // Each request with an element is noted, including those answered with nothing or with the
    // screen already in use.
    std::vector<std::string> asked;  // template names
    std::set<std::string> makesNothing;
    // The latest screen made for each element. The map holds a strong reference, so a test can
    // still inspect a screen after the application has let go of it.
    std::map<LKViewElement*, pf::Ref<TestScreen>> screens;
    int made = 0;

    pf::Ref<pf::Object> controlForElementUsingControlForceRefresh(const pf::Ref<LKViewElement>& element,
                                                                 const pf::Ref<pf::Object>& control,
                                                                 bool forceRefresh) override {
        if (!element) return nullptr;
        asked.push_back(element->elementName());
        if (makesNothing.count(element->elementName())) return nullptr;
        auto found = screens.find(element.get());
        // Reuse needs three things: a screen on record for the element, no forced refresh, and a
        // caller that passed that very screen as its current control. A caller that passes null
        // gets a new screen even when one is on record.
        if (found != screens.end() && !forceRefresh && control.get() == found->second.get()) return control;
        // The number counts over all elements, so names tell instances apart. If the first screen
        // made is "stackTemplate#1", a forced refresh next gives "stackTemplate#2", which replaces
        // it in the map.
        auto screen = pf::make<TestScreen>(element->elementName() + "#" + std::to_string(++made));
        screens[element.get()] = screen;
        return screen;
    }
    pf::IRef<KRXAppViewController> toAppViewController(const pf::Ref<pf::Object>& control) override {
        auto screen = pf::dynamicCast<TestScreen>(control);
        return screen ? pf::IRef<KRXAppViewController>(screen) : nullptr;
    }
    // Looks a screen up without counting as a request; null when none was made for the element.
    pf::Ref<TestScreen> screenFor(const pf::Ref<LKViewElement>& element) const {
        auto found = screens.find(element.get());
        return found == screens.end() ? nullptr : found->second;
    }
};

// The background player: what it was told, in order.
class RecordingPlayer final : public KRXAppBackgroundPlayer {
public:
    std::vector<std::string> calls;
    void playItem(const pf::Ref<pf::Object>& item) override {
        // Three cases are kept apart: no item at all, the shared null-audio marker known by
        // identity, and a real item shown by its description. The null test comes first, so
        // description() is called on an actual object.
        calls.push_back(!item ? "play none" : item.get() == KRXAppNullAudio().get() ? "play null-marker" : "play " + item->description());
    }
    void stop() override { calls.push_back("stop"); }
};

inline pf::Ref<GXMerchantInfo> merchantInfo(pf::Value bag) {
    return GXMerchantInfo::infoWithVendorBag(KRXVendorBag::vendorBagWithDictionary(bag));
}

class KRXAppTest : public UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        bundle = root().path() + "/Applications/Vimmera.app";
        std::filesystem::create_directories(bundle);
        // The stream is a temporary that closes at the end of this statement, so the table is
        // complete on disk before the string manager is told to read the bundle.
        std::ofstream(bundle + "/Localizable.strings") << "\"FeedCannotProcessRequest\" = \"%@ failed\";\n"
                                                          "\"ExtrasScreenSaverPromptMessage\" = \"Use %@?\";\n";
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
        for (const char* file : {"CPSDKBase.xsd", "KRXAppJavaScript.js"}) {
            std::filesystem::copy_file(std::string(VIMMERA_SOURCE_RESOURCES) + "/" + file, bundle + "/" + file,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        EXPECT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"PFBundleVersion", "7.10"}}), bundle + "/Info.plist",
                                                pf::PropertyListFormat::XML));
        // localBags() is virtual and is called from SetUp rather than a constructor, so a derived
        // fixture's override is the one that supplies the list.
        EXPECT_TRUE(pf::writePropertyListToFile(localBags(), bundle + "/AugmentedPartners.plist", pf::PropertyListFormat::XML));
        GXFeatureManager::setSingleton(pf::make<GXFeatureManager>());
        // The store's merchant class and the application merchant are both registered before the
        // coordinator is created and becomes the singleton.
        KRXMerchantCoordinator::registerMerchantClass("KRXMerchant_LMRS", [](pf::Ref<GXMerchantInfo> info) {
            return pf::Ref<KRXMerchant>(pf::make<StoreMerchantDouble>(std::move(info)));
        });
        KRXAppMerchant::registerWithCoordinator();
        coordinator = pf::make<KRXMerchantCoordinator>();
        KRXMerchantCoordinator::setSingleton(coordinator);
        StoreMerchantDouble::hosts() = {"127.0.0.1", "store.example.com"};
        KRXAppControlFactory::setShared(&factory);
        // The maker captures the fixture, so TearDown has to clear it before the fixture is
        // destroyed. Each player made is also kept in players, where its calls can be read after
        // the application has dropped it.
        KRXAppBackgroundPlayer::setMaker([this] {
            auto made = pf::make<RecordingPlayer>();
            players.push_back(made);
            return pf::Ref<KRXAppBackgroundPlayer>(made);
        });
    }
    // The channels the box ships, read by the coordinator's updates.
    virtual pf::Value localBags() const { return pf::Value::array(); }
    // The update reports through a callback that may come on a later pass, so the main thread is
    // run until it has arrived.
    void updateMerchants() {
        bool done = false;
        coordinator->_updateMerchants([&] { done = true; });
        EXPECT_TRUE(spinUntil([&] { return done; }));
    }

    void TearDown() override {
        // The screens go first, while the factory, coordinator and feature manager they may use
        // are still installed.
        if (auto* stack = &ui().stack()) stack->_removeAllControllersForTesting();
        KRXAppBackgroundPlayer::setMaker(nullptr);
        KRXAppControlFactory::setShared(nullptr);
        KRXMerchantCoordinator::setSingleton(nullptr);
        // The singleton and the fixture's own reference are both released before the merchant
        // classes are unregistered.
        coordinator = nullptr;
        KRXMerchantCoordinator::unregisterAllMerchantClassesForTesting();
        GXFeatureManager::setSingleton(nullptr);
        // SetUp does not set this override. It is cleared here for tests that did, so that it
        // cannot leak into the next one.
        KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
        UIHarnessTest::TearDown();
    }

    // Runs the main thread (without moving the clock) until the condition holds, for work that
    // other threads hand it; false when it never does.
    bool spinUntil(const std::function<bool()>& condition, int passes = 5000) {
        // With the default of 5000 passes and a 2 ms sleep in each, a condition that stays false
        // is given at least 10 seconds. The main thread runs before each check, so work already
        // queued counts at once.
        for (int pass = 0; pass < passes; ++pass) {
            ui().runUntilIdle();
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One more look after the last sleep, which also gives the answer when passes is zero.
        return condition();
    }
    // The script of an application that only says it started.
    static constexpr const char* kStartsQuietly = "kit.onStart = function () { kit.localStorage.setItem('started', 'yes'); };";
    // Waits until the script's start has run through, and a little beyond it: the kit must not be
    // stopped while it is still finishing a start.
    void waitForStart(const pf::Ref<KRXAppController>& app) {
        auto storage = app->appInfo()->localStorage();
        // Relies on the script setting "started" in its local storage, as kStartsQuietly does. A
        // script that does not set it fails here after the full wait.
        EXPECT_TRUE(spinUntil([&] { return storage->getItem("started").has_value(); }));
        // Ten rounds of 5 ms give the kit at least 50 ms more to finish, with the main thread
        // served in each round.
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ui().runUntilIdle();
        }
        // Clearing the mark lets a later wait on the same storage see a new start instead of the
        // old one.
        storage->removeItem("started");
    }
    void setAddingSites(bool on) {
        sharedDorvanePreferences()->setObjectForKey(pf::Value::dictionary({{"EnableAddSite", on}}),
                                                    "7A0D93E5-2B1F-4CE9-A714-90E6FD3B15C2");
    }

    // A channel application with its script on the test server.
    pf::Ref<KRXAppController> channelApp(const std::string& script, pf::Value bag = pf::Value::dictionary()) {
        // Defaults are filled in only where the bag has no string, so a test can pass its own
        // merchant or title.
        if (!bag["merchant"].isString()) bag.setObjectForKey("m1", "merchant");
        if (!bag["menu-title"].isString()) bag.setObjectForKey("Flix", "menu-title");
        if (!script.empty()) {
            // The counter gives each application its own path, /app1.js and then /app2.js, so a
            // second script does not replace the first on the server. An empty script serves
            // nothing and leaves the bag's javascript-url as the caller gave it.
            const std::string path = "/app" + std::to_string(++_scripts) + ".js";
            server.serve(path, script);
            bag.setObjectForKey(server.url(path), "javascript-url");
        }
        return KRXAppController::initWithAppInfo(pf::make<KRXAppInfo>(merchantInfo(bag)));
    }
    pf::Ref<LKAppDocument> document(const std::string& text) {
        // The shell's elements are registered before the text is parsed into a document.
        LKRegisterShellElements();
        pf::Ref<pf::Error> error;
        auto made = LKAppDocument::documentWithDataURLError(text, pf::URL::URLWithString("https://127.0.0.1/"), &error);
        // EXPECT is used because GoogleTest's ASSERT macros cannot stand in a function that
        // returns a value. After a failed parse the caller therefore gets null.
        EXPECT_TRUE(made) << (error ? error->description() : "");
        return made;
    }
    // The most recently made player, or null while none has been asked for. Earlier ones stay in
    // players.
    RecordingPlayer* player() const { return players.empty() ? nullptr : players.back().get(); }

    std::string bundle;
    pf::Ref<KRXMerchantCoordinator> coordinator;
    // Shared by address with the code under test, so TearDown resets the shared factory before
    // this member goes away.
    RecordingFactory factory;
    std::vector<pf::Ref<RecordingPlayer>> players;
    vtest::ScriptServer server{root()};

private:
    int _scripts = 0;
};

}  // namespace vtest
