// signindemo [--height 1080] [--events EVENTS] [--screenshot OUT.png]: pushes a screen that needs
// an account headless in a temporary box root, over a sign-in that only collects the name and
// password, and plays EVENTS on the manual clock: comma-separated, or one a line in a file of that
// name (default: text:anna,Select,text:pw,Select). Events: text:ab (typed on a keyboard),
// wait:SECONDS, and the remote's Up, Down, Left, Right, Select, Menu. Prints each sign-in
// notification and account activity, and at the end the account's name and whether a password
// is stored (never the password).
#include "accounts/GXAccount.h"
#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticator.h"
#include "accounts/GXDefaultAuthenticationManager.h"
#include "accounts/GXUserPasswordAccount.h"
#include "accounts/GXUserPasswordCollectingAuthenticator.h"
#include "app/common/DemoBundleRoot.h"
#include "app/common/DemoEvents.h"
#include "app/vimmera/UIHarness.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/core/controllers/GXContentController.h"
#include "ui/core/controllers/GXControllerStack.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSecureResource.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Needs the demo type's account until it has signed in.
class ProtectedScreen final : public GXContentController, public GXSecureResource {
public:
    explicit ProtectedScreen(pf::Ref<GXAuthenticationManager> manager) : _manager(std::move(manager)) {
        setTitle("Protected");
    }
    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override {
        pf::Ref<GXAccount> current = _manager->currentAccount();
        if (current && current->accountOptionsSet()) return {};
        return pf::IRef<GXAuthenticatorInterface>(_manager->selectAuthenticator(nullptr));
    }

private:
    ~ProtectedScreen() override = default;
    pf::Ref<GXAuthenticationManager> _manager;
};

bool play(vimmera::UIHarness& harness, const std::string& event) {
    if (event.rfind("text:", 0) == 0) {
        harness.typeText(event.substr(5));
    } else if (!playCommonDemoEvent(harness, event)) {
        return false;
    }
    harness.settle();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int height = 720;
    std::string events = "text:anna,Select,text:pw,Select", screenshot;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--height" && hasValue) height = std::atoi(argv[++i]);
        else if (arg == "--events" && hasValue) events = argv[++i];
        else if (arg == "--screenshot" && hasValue) screenshot = argv[++i];
        else {
            std::fprintf(stderr, "usage: signindemo [--height 1080] [--events EVENTS] [--screenshot OUT.png]\n");
            return 2;
        }
    }

    DemoBundleRoot root("signindemo", VIMMERA_BUILT_RESOURCES);
    if (!root.made()) return 2;
    // The collecting sign-in sends nothing; the demo box counts as connected.
    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    int status = 0;
    {
        vimmera::UIHarness harness(root.options(height));
        pf::Ref<GXAccountType> type = GXAccountType::initWithString("com.example.signindemo");
        auto accounts = GXAccountManager::sharedInstance();
        accounts->registerClassForType(GXAccountClass::of<GXUserPasswordAccount>(), type.get());
        accounts->setupAccounts();
        auto manager = pf::make<GXDefaultAuthenticationManager>(type, [](const pf::Ref<GXAccount>& account) {
            return pf::Ref<GXAuthenticator>(pf::make<GXUserPasswordCollectingAuthenticator>(account));
        });
        GXAuthenticationManager::registerManager(manager);

        auto center = pf::NotificationCenter::defaultCenter();
        std::vector<pf::Ref<pf::Object>> tokens;
        for (const char* name : {GXAccountAuthenticationSucceededNotification, GXAccountAuthenticationFailedNotification,
                                 GXAccountAuthenticationCancelledNotification})
            tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [](pf::Notification* n) { std::printf("notification: %s\n", n->name().c_str()); }));
        tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
            kGXAuthenticationManagerAccountActivityNotification, manager.get(), nullptr, [](pf::Notification* n) {
                std::printf("activity: %lld\n",
                            static_cast<long long>(n->userInfo()[kGXAuthenticationManagerAccountActivityKey].intValue()));
            }));

        harness.pushController(pf::make<GXContentController>());
        harness.pushController(pf::make<ProtectedScreen>(manager));
        harness.settle();
        for (const std::string& event : demoEventsOf(events)) {
            if (!play(harness, event)) {
                std::fprintf(stderr, "signindemo: unknown event \"%s\"\n", event.c_str());
                status = 1;
            }
        }
        harness.settle();

        GXController* top = harness.stack().peekController();
        std::printf("screen: %s\n", top ? top->title().c_str() : "");
        auto account = pf::dynamicCast<GXUserPasswordAccount>(manager->currentAccount());
        std::printf("account: %s\n", account ? account->accountName().c_str() : "");
        std::printf("password stored: %s\n", account && account->password() ? "yes" : "no");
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
    }
    pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
    return status;
}
