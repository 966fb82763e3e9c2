// signindemo [--height 1080] [--type lumora|lanshare --store DIR] [--events EVENTS]
//            [--screenshot OUT.png]
//
// Pushes a screen that needs an account, headless in a temporary box root, and plays EVENTS on
// the manual clock: comma-separated, or one a line in a file of that name. Events: text:ab (typed
// on a keyboard), wait:SECONDS, question (waits, in real time, for a question of the store's
// service), and the remote's Up, Down, Left, Right, Select, Menu, PlayPause.
//
// Without --type the sign-in only collects the name and password (default events:
// text:anna,Select,text:pw,Select). With --type the screen needs the store's (lumora) or
// Lanshare's account, signed in against the running stand-in store whose folder is DIR
// (python3 standins/store/fakestore.py --dir DIR): its bag, its CA as the root's trust, and the
// store's questions heard on the socket printed as "questions: PATH".
//
// With --type oauth2 the screen needs an OAuth 2.0 account, signed in with the device flow against
// the running stand-in whose folder is DIR (python3 standins/oauth/fake_oauth.py --dir DIR): the
// demo prints the user code and the address, lets the clock run in real time while it polls, and
// ends once the sign-in has (approve with curl 'ADDRESS?user_code=CODE&approve=1'), printing
// whether a refresh token was stored.
//
// With --type halvern the screen needs the cloud account, signed in against the running stand-in
// cloud service at URL (python3 standins/cloudphotos/fake_cloud.py --fixture F.json, whose
// "account" it knows): first the dialog that offers the store account (a single "sign in" row
// here), then the name and password (default events: Select,text:ada@example.com,Select,
// text:pw,Select).
//
// Prints each sign-in notification and account activity, and at the end the account's name and
// whether a password is stored, or for the store the sign-in's state and whether the store has an
// active account (never a password).
#include "accounts/GXAccount.h"
#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticator.h"
#include "accounts/GXDefaultAuthenticationManager.h"
#include "accounts/GXUserPasswordAccount.h"
#include "accounts/GXUserPasswordCollectingAuthenticator.h"
#include "accounts/KRXOAuth2Account.h"
#include "accounts/KRXOAuth2DPAuthenticationController.h"
#include "accounts/KRXOAuth2DPAuthenticator.h"
#include "accounts/KRXPFUserNotificationCenter.h"
#include "accounts/KRXPFUserNotificationViewController.h"
#include "accounts/KRXParvelAccount.h"
#include "accounts/KRXParvelAuthenticationManager.h"
#include "accounts/KRXSharedCredentialsAuthenticator.h"
#include "accounts/VQLumoraLanshareAccount.h"
#include "accounts/VQLumoraLanshareAuthenticationManager.h"
#include "accounts/VQLumoraStoreAccount.h"
#include "accounts/VQLumoraStoreAuthenticationManager.h"
#include "accounts/VQLumoraStoreAuthenticator.h"
#include "app/common/DemoBundleRoot.h"
#include "app/common/DemoEvents.h"
#include "app/vimmera/UIHarness.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/accounts/SystemAccountStore.h"
#include "platform/base/LeakCheckerSuppressions.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopObserver.h"
#include "platform/prefs/ServicePreferences.h"
#include "platform/services/NetworkUtilities.h"
#include "platform/store/KRXUserNotificationCenter.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVStoreConfiguration.h"
#include "platform/store/QVURLBag.h"
#include "merchants/GXSentinel.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSecureResource.h"
#include "ui/core/foundation/GXStateMachine.h"
#include "ui/controls/GXAlertControl.h"
#include "VimmeraBuildPaths.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// 2020: the store's sign-in wants the network time set.
constexpr double kAfter2009 = 6.0e8;
// How long, in real time, the demo waits for the store's answers and questions.
constexpr auto kRealTimeLimit = std::chrono::seconds(120);

// Needs the manager's account until it has signed in.
class ProtectedScreen final : public GXContentController, public GXSecureResource {
public:
    ProtectedScreen(pf::Ref<GXAuthenticationManager> manager, std::function<void(GXAuthenticator&)> prepare)
        : _manager(std::move(manager)), _prepare(std::move(prepare)) {
        setTitle("Protected");
    }
    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override {
        if (_signedIn) return {};
        pf::Ref<GXAuthenticator> authenticator = _manager->selectAuthenticator(nullptr);
        if (authenticator && _prepare) _prepare(*authenticator);
        return pf::IRef<GXAuthenticatorInterface>(authenticator);
    }
    void setSignedIn() { _signedIn = true; }

private:
    ~ProtectedScreen() override = default;
    pf::Ref<GXAuthenticationManager> _manager;
    std::function<void(GXAuthenticator&)> _prepare;
    bool _signedIn = false;
};

// Turns the main loop in real time (the harness's clock stands still) until `done` or the limit.
bool turnInRealTimeUntil(vimmera::UIHarness& harness, const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + kRealTimeLimit;
    while (!done() && std::chrono::steady_clock::now() < limit) {
        pf::RunLoop::main()->runOnce(0);
        harness.runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// Plays the events in order. A modal dialog runs a loop of its own inside the event that posted
// it, and that event returns only once the dialog is gone, so the events that answer it are played
// from inside its loop. Nothing announces the loop (the focus notice a dialog posts is the screen
// reader's, and it is off): it is told apart from the harness's own runs by its depth, a loop that
// waits deeper than the run of the event being played. One event is played each time such a loop
// waits, and then its pass ends, so that it looks at its dialog again: while the dialog is up it
// waits again and gets the next event.
class EventPlayer {
public:
    using Play = std::function<bool(const std::string& event)>;
    EventPlayer(std::vector<std::string> events, Play play, std::function<void()> modalWaits)
        : _events(std::move(events)), _play(std::move(play)), _modalWaits(std::move(modalWaits)) {
        _depthObserver = pf::make<pf::RunLoopObserver>(
            pf::RunLoopObserver::Entry | pf::RunLoopObserver::Exit, true,
            [this](uint32_t activity) { _depth += activity == pf::RunLoopObserver::Entry ? 1 : -1; });
        _waitObserver = pf::make<pf::RunLoopObserver>(pf::RunLoopObserver::BeforeWaiting, true,
                                                      [this](uint32_t) { loopWaits(); });
        pf::RunLoop::main()->addObserver(_depthObserver.get(), pf::kRunLoopCommonModes);
        pf::RunLoop::main()->addObserver(_waitObserver.get(), pf::kRunLoopDefaultMode);
    }
    ~EventPlayer() {
        _depthObserver->invalidate();
        _waitObserver->invalidate();
    }

    void playAll() {
        while (playNext(_depth)) {}
    }
    bool failed() const { return _failed; }

private:
    void loopWaits() {
        if (_scheduled || !GXDialog::isInModalLoop() || _depth <= _eventDepth + 1) return;
        if (_modalWaits) _modalWaits();
        _scheduled = true;
        const int depth = _depth;
        pf::RunLoop::main()->perform([this, depth] {
            _scheduled = false;
            if (!playNext(depth)) {
                std::fprintf(stderr, "signindemo: the events ended with a dialog up\n");
                _failed = true;
                GXDialog::setIsInModalLoop(false);
            }
            pf::RunLoop::main()->stop();
        });
    }

    bool playNext(int depth) {
        if (_next >= _events.size()) return false;
        const std::string event = _events[_next++];
        const int outer = std::exchange(_eventDepth, depth);
        if (!_play(event)) {
            std::fprintf(stderr, "signindemo: unknown event \"%s\"\n", event.c_str());
            _failed = true;
        }
        _eventDepth = outer;
        return true;
    }

    std::vector<std::string> _events;
    Play _play;
    std::function<void()> _modalWaits;
    size_t _next = 0;
    bool _failed = false;
    bool _scheduled = false;
    int _depth = 0;
    int _eventDepth = 0;
    pf::Ref<pf::RunLoopObserver> _depthObserver;
    pf::Ref<pf::RunLoopObserver> _waitObserver;
};

// The running stand-in store of the folder: its bag over https, its CA trusted for its requests
// and, as the root's store issuers, for its signed bag.
bool useStandInStore(const std::string& folder) {
    int port = 0;
    std::ifstream(folder + "/port") >> port;
    const std::string ca = folder + "/ca.pem";
    if (port <= 0 || !std::filesystem::is_regular_file(ca)) {
        std::fprintf(stderr, "signindemo: %s is not the folder of a running fakestore.py\n", folder.c_str());
        return false;
    }
    const std::string issuers = pf::boxPath(pf::services::kRootStoreIssuers);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(issuers).parent_path(), error);
    if (!std::filesystem::copy_file(ca, issuers, std::filesystem::copy_options::overwrite_existing, error)) {
        std::fprintf(stderr, "signindemo: cannot trust the store's CA: %s\n", error.message().c_str());
        return false;
    }
    QVURLBag::setVerifier(GXSentinel::sharedInstance().get());
    QVStoreConfiguration::setBagURL(pf::URL::URLWithString("https://127.0.0.1:" + std::to_string(port) + "/bag"));
    QVStoreConfiguration::setExtraTrustAnchorFile(ca);
    return true;
}

// The store's sign-in under the screen (Lanshare's borrows it), if any.
VQLumoraStoreAuthenticator* storeSignIn(GXAuthenticator* authenticator) {
    if (auto* store = dynamic_cast<VQLumoraStoreAuthenticator*>(authenticator)) return store;
    if (auto* shared = dynamic_cast<KRXSharedCredentialsAuthenticator*>(authenticator))
        return dynamic_cast<VQLumoraStoreAuthenticator*>(shared->sharedAuthenticator().get());
    return nullptr;
}

int usage() {
    std::fprintf(stderr, "usage: signindemo [--height 1080] [--type lumora|lanshare --store DIR | --type oauth2 --oauth DIR] "
                         "[--type halvern --cloud URL] [--events EVENTS] [--screenshot OUT.png]\n");
    return 2;
}

// MARK: The OAuth 2.0 device sign-in

// The device flow's texts and endpoints, as a channel supplies them.
class OAuthDemoResources final : public pf::Object, public GXAuthenticationResources {
public:
    explicit OAuthDemoResources(const std::string& base) : _base(base) {}
    std::optional<pf::Value> valueForKey(const std::string& key) const override {
        if (key == "clientIDOAuth2") return pf::Value("signindemo");
        if (key == "scopeOAuth2DP") return pf::Value("demo");
        if (key == "tokenEndpointOAuth2") return pf::Value(_base + "/token");
        if (key == "deviceEndpointOAuth2DP") return pf::Value(_base + "/device/code");
        return std::nullopt;
    }

private:
    std::string _base;
};

// How long, in real time, the demo waits for the user to approve the code.
constexpr auto kApprovalLimit = std::chrono::minutes(10);

int runOAuthDemo(int height, const std::string& folder, const std::string& screenshot) {
    int port = 0;
    std::ifstream(folder + "/port") >> port;
    if (port <= 0) {
        std::fprintf(stderr, "signindemo: %s is not the folder of a running fake_oauth.py\n", folder.c_str());
        return 2;
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    DemoBundleRoot root("signindemo", VIMMERA_BUILT_RESOURCES);
    if (!root.made()) return 2;
    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    int status = 0;
    {
        vimmera::UIHarness harness(root.options(height));
        pf::Ref<GXAccountType> oauthType = GXAccountType::initWithString("com.example.signindemo.oauth");
        auto accounts = GXAccountManager::sharedInstance();
        accounts->registerClassForType(GXAccountClass::of<KRXOAuth2Account>(), oauthType.get());
        accounts->setupAccounts();
        auto resources = pf::make<OAuthDemoResources>(base);
        pf::Ref<GXAuthenticationManager> manager = pf::make<GXDefaultAuthenticationManager>(
            oauthType, [resources](const pf::Ref<GXAccount>& account) {
                auto authenticator = pf::make<KRXOAuth2DPAuthenticator>(account);
                authenticator->setResources(pf::IRef<GXAuthenticationResources>(resources));
                return pf::Ref<GXAuthenticator>(authenticator);
            });
        GXAuthenticationManager::registerManager(manager);
        auto screen = pf::make<ProtectedScreen>(manager, nullptr);
        bool ended = false;
        auto center = pf::NotificationCenter::defaultCenter();
        std::vector<pf::Ref<pf::Object>> tokens;
        for (const char* name : {GXAccountAuthenticationSucceededNotification, GXAccountAuthenticationFailedNotification,
                                 GXAccountAuthenticationCancelledNotification})
            tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [&](pf::Notification* n) {
                    if (n->name() == GXAccountAuthenticationFailedNotification) {
                        // A poll still waiting says nothing; a failure that asks whether to start
                        // over (a modal dialog, run once this notice returns) ends the demo.
                        pf::RunLoop::main()->perform([&] {
                            if (!GXDialog::isInModalLoop()) return;
                            std::printf("notification: %s\n", GXAccountAuthenticationFailedNotification);
                            harness.press(kGXRemoteMenuButton);
                            ended = true;
                            pf::RunLoop::current()->stop();
                        });
                        return;
                    }
                    std::printf("notification: %s\n", n->name().c_str());
                    if (n->name() == GXAccountAuthenticationSucceededNotification) screen->setSignedIn();
                    ended = true;
                }));
        harness.pushController(pf::make<GXContentController>());
        harness.pushController(screen);
        // The clock runs in step with real time, so the screen polls at the service's pace.
        bool codePrinted = false;
        const auto limit = std::chrono::steady_clock::now() + kApprovalLimit;
        while (!ended && std::chrono::steady_clock::now() < limit) {
            harness.advance(0.05);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            auto* codeScreen = dynamic_cast<KRXOAuth2DPAuthenticationController*>(harness.stack().peekController());
            if (!codePrinted && codeScreen && !codeScreen->alertControl()->isHidden()) {
                const std::string code = codeScreen->alertControl()->secondaryText();
                std::printf("user code: %s\naddress: %s/device\n", code.c_str(), base.c_str());
                std::printf("approve: curl '%s/device?user_code=%s&approve=1'\n", base.c_str(), code.c_str());
                codePrinted = true;
            }
        }
        if (!ended) {
            std::fprintf(stderr, "signindemo: the sign-in did not end\n");
            status = 1;
        }
        harness.settle();
        if (!screenshot.empty()) {
            std::string message;
            if (!harness.writeScreenshot(screenshot, &message)) std::fprintf(stderr, "signindemo: %s\n", message.c_str());
        }
        // What a restarted box would read back: the account file and its keychain item.
        auto reread = pf::make<GXAccountManager>(GXAccountManager::IndependentInstance());
        reread->registerClassForType(GXAccountClass::of<KRXOAuth2Account>(), oauthType.get());
        reread->setupAccounts();
        auto stored = pf::dynamicCast<KRXOAuth2Account>(reread->preferredAccountForType(oauthType.get()));
        std::printf("refresh token stored: %s\n", stored && stored->refreshToken() ? "yes" : "no");
        for (const auto& token : tokens) center->removeObserver(token.get());
        for (int i = 0; i < 8 && harness.stack().count() > 1; ++i) {
            harness.stack().removeController(pf::Ref<GXController>(harness.stack().peekController()));
            harness.settle();
        }
    }
    pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    int height = 720;
    std::string events, screenshot, type, storeFolder, oauthFolder, cloudURL;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--height" && hasValue) height = std::atoi(argv[++i]);
        else if (arg == "--events" && hasValue) events = argv[++i];
        else if (arg == "--screenshot" && hasValue) screenshot = argv[++i];
        else if (arg == "--type" && hasValue) type = argv[++i];
        else if (arg == "--store" && hasValue) storeFolder = argv[++i];
        else if (arg == "--oauth" && hasValue) oauthFolder = argv[++i];
        else if (arg == "--cloud" && hasValue) cloudURL = argv[++i];
        else return usage();
    }
    if (type == "oauth2" || !oauthFolder.empty()) {
        if (type != "oauth2" || oauthFolder.empty() || !storeFolder.empty() || !events.empty() || !cloudURL.empty())
            return usage();
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        return runOAuthDemo(height, oauthFolder, screenshot);
    }
    // The cloud account signs in against the stand-in cloud service.
    const bool cloud = type == "halvern";
    if (cloud != !cloudURL.empty() || (cloud && !pf::SystemAccountStore::mayCarryCredentials(cloudURL))) return usage();
    if (cloud && events.empty()) events = "Select,text:ada@example.com,Select,text:pw,Select";
    const bool store = !type.empty() && !cloud;
    if (store && ((type != "lumora" && type != "lanshare") || storeFolder.empty())) return usage();
    if (!store && !storeFolder.empty()) return usage();
    if (events.empty()) events = store ? "text:alice,Select,text:secret,Select,Select" : "text:anna,Select,text:pw,Select";
    // Each line as it comes: a developer watching for the questions' socket reads it at once.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    DemoBundleRoot root("signindemo", VIMMERA_BUILT_RESOURCES);
    if (!root.made()) return 2;
    if (store && !useStandInStore(storeFolder)) return 2;
    // The collecting sign-in sends nothing and the stand-in is on this machine: the box counts as connected.
    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    int status = 0;
    {
        vimmera::UIHarness::Options options = root.options(height);
        if (store) options.clockStart = kAfter2009;
        vimmera::UIHarness harness(options);
        auto accounts = GXAccountManager::sharedInstance();
        pf::Ref<GXAuthenticationManager> manager;
        if (store) {
            accounts->registerClassForType(VQLumoraStoreAccount::accountClass(), GXAccountType::lumora().get());
            accounts->registerClassForType(GXAccountClass::of<VQLumoraLanshareAccount>(), GXAccountType::lanshare().get());
            accounts->setupAccounts();
            GXAuthenticationManager::registerManager(pf::make<VQLumoraStoreAuthenticationManager>());
            GXAuthenticationManager::registerManager(pf::make<VQLumoraLanshareAuthenticationManager>());
            manager = GXAuthenticationManager::managerForAccountType(
                (type == "lumora" ? GXAccountType::lumora() : GXAccountType::lanshare()).get());
            KRXPFUserNotificationCenter::startUserNotificationCenter();
            std::printf("questions: %s\n", KRXUserNotificationCenter::socketPath().c_str());
        } else if (cloud) {
            pf::SystemAccountStore::sharedInstance()->setServiceURL(cloudURL);
            accounts->registerClassForType(GXAccountClass::of<KRXParvelAccount>(), GXAccountType::halvern().get());
            accounts->setupAccounts();
            manager = pf::make<KRXParvelAuthenticationManager>();
            GXAuthenticationManager::registerManager(manager);
        } else {
            pf::Ref<GXAccountType> demoType = GXAccountType::initWithString("com.example.signindemo");
            accounts->registerClassForType(GXAccountClass::of<GXUserPasswordAccount>(), demoType.get());
            accounts->setupAccounts();
            manager = pf::make<GXDefaultAuthenticationManager>(demoType, [](const pf::Ref<GXAccount>& account) {
                return pf::Ref<GXAuthenticator>(pf::make<GXUserPasswordCollectingAuthenticator>(account));
            });
            GXAuthenticationManager::registerManager(manager);
        }

        pf::Ref<GXAuthenticator> shown;
        auto screen = pf::make<ProtectedScreen>(manager, [&shown](GXAuthenticator& authenticator) {
            if (auto* storeAuthenticator = dynamic_cast<VQLumoraStoreAuthenticator*>(&authenticator))
                storeAuthenticator->setScope(kVQLumoraStoreScopeBasic);
            shown = pf::Ref<GXAuthenticator>(&authenticator);
        });
        size_t outcomes = 0;
        size_t questions = 0;
        auto center = pf::NotificationCenter::defaultCenter();
        std::vector<pf::Ref<pf::Object>> tokens;
        for (const char* name : {GXAccountAuthenticationSucceededNotification, GXAccountAuthenticationFailedNotification,
                                 GXAccountAuthenticationCancelledNotification})
            tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [&outcomes, &screen](pf::Notification* n) {
                    std::printf("notification: %s\n", n->name().c_str());
                    if (n->name() == GXAccountAuthenticationSucceededNotification) screen->setSignedIn();
                    ++outcomes;
                }));
        tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
            kGXAuthenticationManagerAccountActivityNotification, manager.get(), nullptr, [](pf::Notification* n) {
                std::printf("activity: %lld\n",
                            static_cast<long long>(n->userInfo()[kGXAuthenticationManagerAccountActivityKey].intValue()));
            }));

        // Before each event the store's answer to a request in flight comes in, as a user waits for it.
        auto requestInFlight = [&shown] {
            VQLumoraStoreAuthenticator* signIn = storeSignIn(shown.get());
            return signIn && signIn->stateMachine().currentState() == std::optional<std::string>("auth_QV");
        };
        // The store's questions as they are shown, and as they are answered.
        std::set<int64_t> shownQuestions;
        auto questionShown = [&shownQuestions] {
            pf::Ref<KRXPFUserNotificationCenter> questionsCentre = KRXPFUserNotificationCenter::sharedInstance();
            if (!questionsCentre) return;
            for (const auto& question : questionsCentre->liveViewControllers())
                if (question->isActivated() && shownQuestions.insert(question->notification()->token()).second)
                    std::printf("question: %s\n", question->notification()->alertHeader().c_str());
        };
        tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
            KRXUserNotificationDoneNotification, nullptr, nullptr, [&questions](pf::Notification*) { ++questions; }));
        EventPlayer player(
            demoEventsOf(events),
            [&](const std::string& event) {
                if (store) turnInRealTimeUntil(harness, [&] { return !requestInFlight(); });
                if (event.rfind("text:", 0) == 0) {
                    harness.typeText(event.substr(5));
                } else if (event == "question" && store) {
                    const size_t before = questions;
                    std::printf("waiting for a question\n");
                    if (!turnInRealTimeUntil(harness, [&] { return questions > before; }))
                        std::fprintf(stderr, "signindemo: no question came\n");
                } else if (!playCommonDemoEvent(harness, event)) {
                    return false;
                }
                harness.settle();
                return true;
            },
            questionShown);

        harness.pushController(pf::make<GXContentController>());
        harness.pushController(screen);
        harness.settle();
        player.playAll();
        if (player.failed()) status = 1;
        if ((store || cloud) && !turnInRealTimeUntil(harness, [&] { return outcomes > 0; })) {
            std::fprintf(stderr, "signindemo: the sign-in did not end\n");
            status = 1;
        }
        harness.settle();

        GXController* top = harness.stack().peekController();
        std::printf("screen: %s\n", top ? top->title().c_str() : "");
        if (store) {
            VQLumoraStoreAuthenticator* signIn = storeSignIn(shown.get());
            std::printf("state: %s\n",
                        signIn ? signIn->stateMachine().currentState().value_or("").c_str() : "");
            std::printf("active store account: %s\n", QVAccountStore::defaultStore()->activeAccount() ? "yes" : "no");
        } else if (cloud) {
            auto account = pf::dynamicCast<KRXParvelAccount>(manager->currentAccount());
            pf::Ref<pf::SystemAccount> record = account ? account->zeltoAccount() : nullptr;
            std::printf("cloud account signed in: %s\n", account && account->isAuthenticated() ? "yes" : "no");
            std::printf("token stored: %s\n", record && record->authenticationToken() ? "yes" : "no");
            std::printf("password stored: %s\n", account && account->password() ? "yes" : "no");
        } else {
            auto account = pf::dynamicCast<GXUserPasswordAccount>(manager->currentAccount());
            std::printf("account: %s\n", account ? account->accountName().c_str() : "");
            std::printf("password stored: %s\n", account && account->password() ? "yes" : "no");
        }
        if (!screenshot.empty()) {
            std::string message;
            if (!harness.writeScreenshot(screenshot, &message)) std::fprintf(stderr, "signindemo: %s\n", message.c_str());
            else std::printf("png: %s\n", screenshot.c_str());
        }
        for (const auto& token : tokens) center->removeObserver(token.get());
        for (int i = 0; i < 8 && harness.stack().count() > 1; ++i) {
            harness.stack().removeController(pf::Ref<GXController>(harness.stack().peekController()));
            harness.settle();
        }
        if (store) KRXUserNotificationCenter::sharedCenter()->stop();
    }
    pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
    return status;
}
