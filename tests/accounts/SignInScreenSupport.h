#pragma once

#include "accounts/GXAccount.h"
#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticator.h"
#include "accounts/GXDefaultAuthenticationManager.h"
#include "accounts/GXUserPasswordAccount.h"
#include "accounts/GXUserPasswordAuthenticationController.h"
#include "accounts/GXUserPasswordAuthenticator.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/NetworkUtilities.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/RecordingSayline.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/controls/GXBoxControl.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXScrollingTextControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSecureResource.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextFieldControl.h"
#include "ui/widgets/KRXTextEntryView.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace signintest {

// How a request ends.
enum class Ending {
    AtOnce,        // succeeds on the calling thread
    OnQueue,       // succeeds on the request queue
    Never,         // waits for the test
    FailRejected,  // the service refuses the credentials
    FailNetwork,   // the service could not be reached
    AskCode,       // asks the screen for a code, then succeeds once one comes with the password
};

// Where OnQueue requests end: one serial queue, so a test can wait for it.
inline pf::Ref<pf::DispatchQueue> requestQueue() {
    static pf::Ref<pf::DispatchQueue> queue = pf::DispatchQueue::serial("test.sign-in-screen-requests");
    return queue;
}

// A service authenticator whose requests end as its script says (one ending per request, the
// last one repeating), noting the password each request read.
class ScriptedAuthenticator final : public GXUserPasswordAuthenticator {
public:
    explicit ScriptedAuthenticator(pf::Ref<GXAccount> account) : GXUserPasswordAuthenticator(std::move(account)) {}

    std::deque<Ending> script{Ending::Never};
    bool offersStoredAccounts = false;
    std::vector<std::optional<std::string>> passwordsSent;
    std::atomic<int> cancels{0};
    GXUserPasswordAuthenticator::ZVAHandler deviceHandler;

    bool promptsForExistingAccount() override { return offersStoredAccounts; }
    void _cancelAuthenticationRequest() override { ++cancels; }

    // The devices the service offers, and what it answers to a code.
    GXZVAAnswer devices;
    GXZVAAnswer codeSent;
    std::vector<GXZVAAnswer> verifyAnswers;
    std::vector<std::string> codesVerified;
    int codesRequested = 0;
    void _loadZVADevicesWithCompletionHandler(ZVAHandler handler) override { handler(devices); }
    void _sendZVACodeToDeviceWithCompletionHandler(const pf::Value& device, ZVAHandler handler) override {
        (void)device;
        ++codesRequested;
        handler(codeSent);
    }
    void _verifyZVACodeFromDeviceWithCompletionHandler(const std::string& code, const pf::Value& device,
                                                      ZVAHandler handler) override {
        (void)device;
        codesVerified.push_back(code);
        if (verifyAnswers.empty()) {
            _handleAuthenticationSucceeded();
            return;
        }
        GXZVAAnswer answer = verifyAnswers.front();
        verifyAnswers.erase(verifyAnswers.begin());
        handler(answer);
    }

protected:
    void _sendAuthenticationRequest() override {
        passwordsSent.push_back(password());
        Ending ending = script.front();
        if (script.size() > 1) script.pop_front();
        pf::Ref<ScriptedAuthenticator> self(this);
        switch (ending) {
        case Ending::AtOnce:
            _handleAuthenticationSucceeded();
            break;
        case Ending::OnQueue:
            requestQueue()->async([self] { self->_handleAuthenticationSucceeded(); });
            break;
        case Ending::Never:
            break;
        case Ending::FailRejected:
            _handleAuthenticationFailedWithError(pf::make<pf::Error>(
                "test.service", 401,
                pf::Value::dictionary({{GXAuthenticationCredentialsRejected, true},
                                       {pf::PFLocalizedDescriptionKey, "The password was not accepted."}})));
            break;
        case Ending::FailNetwork:
            _handleAuthenticationFailedWithError(pf::make<pf::Error>(
                "test.service", -1001, pf::Value::dictionary({{pf::PFLocalizedDescriptionKey, "No answer."}})));
            break;
        case Ending::AskCode:
            if (passwordDecoration()) {
                _handleAuthenticationSucceeded();
                break;
            }
            script.push_front(Ending::AskCode);
            pf::RunLoop::main()->perform([self] {
                if (auto screen = self->authenticationController()) screen->authenticationRequiresZVA2Verification();
            });
            break;
        }
    }
};

// A screen that needs the test type's account until that account has signed in.
class SecureScreen final : public GXContentController, public GXSecureResource {
public:
    explicit SecureScreen(std::function<pf::IRef<GXAuthenticatorInterface>()> authenticator)
        : _authenticator(std::move(authenticator)) {
        setTitle("Secure");
    }
    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override { return _authenticator(); }

private:
    ~SecureScreen() override = default;
    std::function<pf::IRef<GXAuthenticatorInterface>()> _authenticator;
};

// A modal dialog the screen showed (an option dialog or a long text), as the user saw it.
struct SeenDialog {
    std::string title;
    std::string primary;
    std::vector<std::string> options;
};

// The sign-in screens on the harness, over an account store of the test's own with the type
// "com.example.channel" served by a default manager of scripted authenticators. Modal dialogs
// are answered by the steps queued with answerDialog(), in order, inside their modal loop.
class SignInScreenTest : public vtest::UIHarnessTest {
protected:
    virtual int lines() const { return 720; }

    void SetUp() override {
        if (lines() == 1080) useSize(1920, 1080);
        ui();
        shipKeyboards();
        // The screen reader is on: what it is told is checked, and a posted dialog is announced.
        sayline = pf::make<RecordingSayline>();
        sayline->setEnabled(true);
        GXSayline::setShared(sayline);
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        accounts = pf::make<GXAccountManager>(GXAccountManager::IndependentInstance());
        accounts->registerClassForType(GXAccountClass::of<GXUserPasswordAccount>(), type.get());
        accounts->setupAccounts();
        authManager = pf::make<GXDefaultAuthenticationManager>(
            type,
            [this](const pf::Ref<GXAccount>& account) {
                auto made = pf::make<ScriptedAuthenticator>(account);
                made->script = nextScript;
                made->offersStoredAccounts = offersStoredAccounts;
                authenticators.push_back(made);
                return pf::Ref<GXAuthenticator>(made);
            },
            accounts);
        GXAuthenticationManager::registerManager(authManager);
        auto center = pf::NotificationCenter::defaultCenter();
        for (const char* name : {GXAccountAuthenticationSucceededNotification, GXAccountAuthenticationFailedNotification,
                                 GXAccountAuthenticationCancelledNotification}) {
            tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* n) {
                    outcomes.push_back(n->name());
                    if (n->name() == GXAccountAuthenticationSucceededNotification) signedIn = true;
                }));
        }
        tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
            kGXAuthenticationManagerAccountActivityNotification, authManager.get(), nullptr, [this](pf::Notification* n) {
                activities.push_back(n->userInfo()[kGXAuthenticationManagerAccountActivityKey].intValue());
            }));
        // The main menu's place: the stack keeps its root screen.
        rootScreen = pf::make<GXContentController>();
        ui().pushController(rootScreen);
        ui().runUntilIdle();
        tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
            GXAXFocusContextDidChangeNotification, nullptr, nullptr, [this](pf::Notification* n) { dialogPosted(n); }));
    }

    void TearDown() override {
        for (const auto& token : tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        // The screens go before the harness, and with them their timers.
        for (int i = 0; i < 8 && ui().stack().peekController() != rootScreen.get(); ++i) {
            ui().stack().removeController(pf::Ref<GXController>(ui().stack().peekController()));
            ui().runUntilIdle();
        }
        settleRequests();
        GXSayline::setShared(nullptr);
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        EXPECT_TRUE(answers.empty()) << answers.size() << " dialog answers left unused";
        vtest::UIHarnessTest::TearDown();
    }

    // The keyboards, the editor's table and the pictures; the strings stay their keys.
    void shipKeyboards() {
        const std::filesystem::path bundle = root().path() + "/Applications/Vimmera.app";
        const auto overwrite = std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive;
        std::filesystem::copy(std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI", bundle / "NewUI", overwrite);
        for (const auto& entry : std::filesystem::directory_iterator(VIMMERA_SOURCE_RESOURCES)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("GXKeyboard", 0) == 0 || name == "GXTextEntryControlData.plist")
                std::filesystem::copy_file(entry.path(), bundle / name, overwrite);
        }
        GXThemeInfo::sharedTheme()->purgeCache();
    }

    // Queues what the user does in the next modal dialog (the dialog is recorded in `dialogs`).
    void answerDialog(std::function<void()> steps) { answers.push_back(std::move(steps)); }
    void answerDialogWith(int32_t button) {
        answerDialog([this, button] { ui().press(button); });
    }

    // Pushes a screen that needs the account the manager hands out, which brings up its sign-in.
    pf::Ref<SecureScreen> pushSecureScreen() {
        auto screen = pf::make<SecureScreen>([this]() -> pf::IRef<GXAuthenticatorInterface> {
            if (signedIn) return {};
            return pf::IRef<GXAuthenticatorInterface>(authManager->selectAuthenticator(nullptr));
        });
        ui().pushController(screen);
        ui().runUntilIdle();
        return screen;
    }

    GXUserPasswordAuthenticationController* signInScreen() {
        return dynamic_cast<GXUserPasswordAuthenticationController*>(ui().stack().peekController());
    }
    ScriptedAuthenticator* authenticator() const { return authenticators.empty() ? nullptr : authenticators.back().get(); }
    // The entry step the sign-in screen shows, if any.
    KRXTextEntryView* entry() {
        GXUserPasswordAuthenticationController* screen = signInScreen();
        return screen ? dynamic_cast<KRXTextEntryView*>(screen->contentWrapper()->content()) : nullptr;
    }
    static std::string textOf(const GXTextControl* control) { return control ? control->text() : std::string(); }

    // Types the text on the remote's keyboard and chooses Submit.
    void enter(const std::string& text) {
        if (!text.empty()) ui().typeText(text);
        ASSERT_NE(entry(), nullptr);
        entry()->_switchFocusToSubmitButton();
        ui().press(kGXRemotePlayPauseSelectButton);
        ui().runUntilIdle();
    }

    // Turns the main loop and the harness until `done`, at most 10 s: a stand-in answers in real
    // time, while the harness's clock (and the loop's own time-outs on it) stands still.
    bool waitFor(const std::function<bool()>& done) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < limit) {
            pf::RunLoop::main()->runOnce(0);
            ui().runUntilIdle();
            std::this_thread::yield();
        }
        return done();
    }

    // Lets requests on the queue end and their deliveries run.
    void settleRequests() {
        for (int i = 0; i < 3; ++i) {
            requestQueue()->sync([] {});
            ui().runUntilIdle();
        }
    }

    pf::Ref<GXUserPasswordAccount> storedAccount(const std::string& name, bool setUp) {
        auto account = pf::dynamicCast<GXUserPasswordAccount>(accounts->accountWithNameOfTypeCreate(name, type.get(), true));
        account->setPassword("pw");
        if (setUp) {
            account->setMetadataValueForKey(true, GXAccountHasEverAuthenticated);
            account->markAccountOptionsAsSet();
        }
        accounts->manageAccount(account.get());
        return account;
    }

    pf::Ref<GXAccountType> type = GXAccountType::initWithString("com.example.channel");
    pf::Ref<GXAccountManager> accounts;
    pf::Ref<GXDefaultAuthenticationManager> authManager;
    std::deque<Ending> nextScript{Ending::Never};
    bool offersStoredAccounts = false;
    std::vector<pf::Ref<ScriptedAuthenticator>> authenticators;
    std::vector<std::string> outcomes;
    std::vector<int64_t> activities;
    std::vector<SeenDialog> dialogs;
    bool signedIn = false;
    pf::Ref<RecordingSayline> sayline;
    pf::Ref<GXContentController> rootScreen;

private:
    void dialogPosted(pf::Notification* notification) {
        auto* dialog = dynamic_cast<GXDialog*>(notification->object());
        if (!dialog) return;
        SeenDialog seen;
        if (GXOptionDialog* options = findControl<GXOptionDialog>(dialog->control())) {
            seen.title = options->title();
            seen.primary = textOf(options->primaryInfoTextControl());
            seen.options = options->options();
        } else if (GXScrollingTextControl* longText = findControl<GXScrollingTextControl>(dialog->control())) {
            seen.title = longText->header() ? longText->header()->title() : std::string();
            if (longText->attributedString()) seen.primary = longText->attributedString()->string();
            for (const auto& button : longText->buttons())
                seen.options.push_back(button->title() ? button->title()->string() : std::string());
        } else {
            return;
        }
        dialogs.push_back(seen);
        std::function<void()> steps;
        if (answers.empty()) {
            ADD_FAILURE() << "an unexpected dialog: " << seen.title;
            steps = [this] { ui().press(kGXRemoteMenuButton); };
        } else {
            steps = std::move(answers.front());
            answers.pop_front();
        }
        // Runs inside the dialog's modal loop, which starts once this notice returns.
        // The dialog's transitions run on the harness's clock, which settle() moves on.
        pf::RunLoop::current()->perform([this, steps = std::move(steps)] {
            ui().settle();
            steps();
            // The modal loop looks at its dialog again only when its pass ends.
            pf::RunLoop::current()->stop();

            ui().settle();
        });
    }

    template <typename T> static T* findControl(GXControl* control) {
        if (!control) return nullptr;
        if (auto* found = dynamic_cast<T*>(control)) return found;
        for (const auto& child : control->subviews())
            if (T* found = findControl<T>(child.get())) return found;
        return nullptr;
    }

    std::deque<std::function<void()>> answers;
    std::vector<pf::Ref<pf::Object>> tokens;
};

}  // namespace signintest
