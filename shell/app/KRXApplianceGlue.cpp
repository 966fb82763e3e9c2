#include "shell/app/KRXApplianceGlue.h"

#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXStoreFront.h"
#include "shell/app/HNAppDelegate.h"
#include "shell/mainmenu/GXApplianceManager.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXContentController.h"
#include "ui/core/appliances/GXAppliance.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <algorithm>

namespace {

constexpr const char* kSettingsApplianceKey = "com.zelto.dorvane.appliance.settings";
constexpr const char* kMusicApplianceKey = "com.zelto.dorvane.appliance.music";
constexpr const char* kComputersApplianceKey = "com.zelto.dorvane.appliance.computers";
constexpr const char* kShellSender = "com.zelto.vimmera";
constexpr double kPendingBlockDelay = 0.1;
// A launch that has found nothing to show by then gives up rather than spin for ever.
constexpr double kPendingBlockTimeout = 15.0;

struct GlueState {
    std::function<void()> pending;
    // What to do when the pending block times out.
    std::function<void()> timedOut;
    pf::Ref<pf::Timer> timeout;
    bool observing = false;
    pf::Weak<HNAppDelegate> delegate;
    // The screen the stack had at its root before the glue first replaced it: the main menu.
    pf::Ref<GXController> mainMenu;
    // The last screen the glue put at the root, to tell it from the main menu.
    pf::Weak<GXController> installed;
    // Whether that screen is the glue's wait prompt.
    bool installedPrompt = false;
    // The wait prompt put over the user's screens while an unknown channel is waited for.
    pf::Weak<GXController> cover;
};

GlueState& state() {
    static auto* shared = new GlueState;
    return *shared;
}

GXControllerStack* mainStack() { return GXApplicationStackManager::sharedInstance()->stack(); }

void clearPendingBlock() {
    GlueState& glue = state();
    glue.pending = nullptr;
    glue.timedOut = nullptr;
    if (glue.timeout) glue.timeout->invalidate();
    glue.timeout = nullptr;
}

void runPendingBlockLater() {
    pf::RunLoop::main()->performAfterDelay(kPendingBlockDelay, [] {
        // A copy: the block clears the slot it was kept in.
        std::function<void()> block = state().pending;
        if (block) block();
    });
}

void returnToMainMenu() {
    GXControllerStack* stack = mainStack();
    if (!stack) return;
    GlueState& glue = state();
    if (glue.mainMenu) {
        stack->replaceAllControllersWithController(glue.mainMenu);
        glue.installed = glue.mainMenu.get();
        glue.installedPrompt = false;
    } else if (auto delegate = glue.delegate.strongRef()) {
        // A limited launch never had a main menu: make it now.
        delegate->_installMainMenu();
    } else {
        GXApplianceManager::showMainMenu();
    }
    GXApplicationStackManager::sharedInstance()->show();
}

bool isArrangedMerchant(const std::string& identifier) {
    auto arranged = GXApplianceManager::sharedInstance()->arrangedAppliances();
    return std::any_of(arranged.begin(), arranged.end(), [&identifier](const pf::Ref<GXApplianceInfo>& info) {
        return info && info->merchantIdentifier() == identifier;
    });
}

std::string channelTitle(const std::string& identifier) {
    if (auto merchant = KRXMerchantCoordinator::sharedInstance()->merchantWithIdentifier(identifier)) {
        if (auto info = merchant->info()) {
            std::optional<std::string> title = info->menuTitle();
            if (title && !title->empty()) return *title;
        }
    }
    return identifier;
}

pf::Ref<GXController> makeWaitPrompt() {
    return GXController::controllerWithContentControl(pf::make<GXWaitPromptControl>());
}

// Puts the wait prompt over the screens shown, once: a prompt of the glue's already on top stays.
void coverWithWaitPrompt() {
    GXControllerStack* stack = mainStack();
    if (!stack) return;
    GlueState& glue = state();
    pf::Ref<GXController> shown = glue.cover.strongRef();
    if (shown && stack->peekController() == shown.get()) return;
    if (glue.installed.strongRef() && stack->peekController() == glue.installed.strongRef().get() &&
        stack->count() == 1 && glue.installedPrompt)
        return;
    pf::Ref<GXController> prompt = makeWaitPrompt();
    glue.cover = prompt.get();
    stack->pushController(prompt);
    GXApplicationStackManager::sharedInstance()->show();
}

// Takes the covering wait prompt away and answers whether screens of the user's are left under it.
bool uncoverWaitPrompt() {
    GXControllerStack* stack = mainStack();
    GlueState& glue = state();
    pf::Ref<GXController> prompt = glue.cover.strongRef();
    glue.cover = nullptr;
    if (!stack || !prompt) return false;
    const std::vector<pf::Ref<GXController>> screens = stack->controllers();
    const bool covering = screens.size() > 1 && screens.back() == prompt;
    if (covering) stack->removeController(prompt);
    return covering;
}

void installApplianceController(const char* key) {
    pf::Ref<GXController> controller = KRXApplianceGlue::controllerForApplianceKeyIdentifier(key);
    // An appliance that shows nothing must not leave the wait prompt up for good.
    if (controller)
        KRXApplianceGlue::installController(controller);
    else
        returnToMainMenu();
}

}  // namespace

void KRXApplianceGlue::registerLaunchURLActions(HNAppDelegate& delegate) {
    state().delegate = &delegate;
    using Action = HNAppDelegate::LaunchURLAction;
    delegate.addLaunchURLAction(Action{"KRXApplianceGlue", "settings", {kShellSender}, {}, &KRXApplianceGlue::settings});
    delegate.addLaunchURLAction(Action{"KRXApplianceGlue", "music", {kShellSender}, {}, &KRXApplianceGlue::music});
    delegate.addLaunchURLAction(
        Action{"KRXApplianceGlue", "computers", {kShellSender}, {}, &KRXApplianceGlue::computers});
    delegate.addLaunchURLAction(
        Action{"KRXApplianceGlue", "internet", {kShellSender}, {{"id", "string"}}, &KRXApplianceGlue::internet});
}

pf::Ref<GXController> KRXApplianceGlue::controllerForApplianceKeyIdentifier(const std::string& key,
                                                                           const std::string& identifier) {
    (void)identifier;
    auto manager = GXApplianceManager::sharedInstance();
    manager->loadAppliances();
    pf::Ref<GXApplianceInfo> info = manager->applianceInfoForApplianceIdentifier(key);
    if (!info) return nullptr;
    pf::IRef<GXAppliance> appliance = manager->applianceForInfo(*info);
    return appliance ? appliance->applianceController() : nullptr;
}

void KRXApplianceGlue::installController(pf::Ref<GXController> controller) {
    GXControllerStack* stack = mainStack();
    if (!controller || !stack) return;
    GlueState& glue = state();
    GXController* root = stack->rootController();
    if (root && root != glue.installed.strongRef().get()) glue.mainMenu = pf::Ref<GXController>(root);
    glue.installed = controller.get();
    glue.installedPrompt = false;
    glue.cover = nullptr;
    stack->replaceAllControllersWithController(controller);
    GXApplicationStackManager::sharedInstance()->show();
}

void KRXApplianceGlue::installWaitPrompt() {
    installController(makeWaitPrompt());
    state().installedPrompt = true;
}

void KRXApplianceGlue::settings(const pf::Value& parameters) {
    (void)parameters;
    installWaitPrompt();
    installApplianceController(kSettingsApplianceKey);
}

void KRXApplianceGlue::computers(const pf::Value& parameters) {
    (void)parameters;
    installWaitPrompt();
    installApplianceController(kComputersApplianceKey);
}

void KRXApplianceGlue::bringUpStoreAndInvokeBlock(std::function<void()> block) {
    GlueState& glue = state();
    clearPendingBlock();
    glue.pending = std::move(block);
    glue.timeout = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kPendingBlockTimeout, false, [](pf::Timer*) {
            std::function<void()> timedOut = state().timedOut;
            clearPendingBlock();
            if (timedOut) timedOut();
            else returnToMainMenu();
        });
    if (!glue.observing) {
        glue.observing = true;
        auto center = pf::NotificationCenter::defaultCenter();
        // Kept for the rest of the process; with no block pending they run nothing.
        (void)center->addObserverForNameObjectQueueUsingBlock(KRXStoreFrontMenusDidChangeNotification,
                                                              KRXStoreFront::sharedInstance().get(), nullptr,
                                                              &KRXApplianceGlue::_musicStoreNotification);
        (void)center->addObserverForNameObjectQueueUsingBlock(KRXVendorBagsDidChangeNotification, nullptr, nullptr,
                                                              &KRXApplianceGlue::_musicStoreNotification);
    }
    auto delegate = glue.delegate.strongRef();
    if (delegate && delegate->limitedLaunch()) {
        // The store comes up once; its notifications then run the block. The launch stays
        // without the main menu until then.
        delegate->_initializeStoreFacilities();
        delegate->setLimitedLaunch(false);
        return;
    }
    // The store is up already: no notification may come, so run it as one would.
    runPendingBlockLater();
}

void KRXApplianceGlue::_musicStoreNotification(pf::Notification* notification) {
    (void)notification;
    if (state().pending) runPendingBlockLater();
}

void KRXApplianceGlue::music(const pf::Value& parameters) {
    (void)parameters;
    installWaitPrompt();
    bringUpStoreAndInvokeBlock([] {
        clearPendingBlock();
        installApplianceController(kMusicApplianceKey);
    });
}

void KRXApplianceGlue::installControllerForMerchantIdentifier(const std::string& merchantIdentifier) {
    // A channel the box does not know yet may still come with the next vendor bags: it is waited
    // for over the user's screens, which stay until it is known and go only for its root screen.
    const bool known = isArrangedMerchant(merchantIdentifier);
    if (known) installWaitPrompt();
    else coverWithWaitPrompt();
    bringUpStoreAndInvokeBlock([merchantIdentifier] {
        if (!isArrangedMerchant(merchantIdentifier)) return;
        pf::Ref<GXController> controller =
            KRXMerchantCoordinator::sharedInstance()->rootControllerForMerchantIdentifier(merchantIdentifier);
        if (!controller) return;
        clearPendingBlock();
        installController(controller);
    });
    state().timedOut = [merchantIdentifier] {
        GXControllerStack* stack = mainStack();
        if (!stack) return;
        if (!uncoverWaitPrompt()) returnToMainMenu();
        std::string text = pf::format(GXLocalizedString("FeedCannotProcessRequest"), channelTitle(merchantIdentifier));
        stack->pushController(GXAlertController::alertOfTypeTitledPrimaryTextSecondaryText(3, std::nullopt, text,
                                                                                          std::nullopt));
    };
}

void KRXApplianceGlue::internet(const pf::Value& parameters) {
    const pf::Value& identifier = parameters["id"];
    if (!identifier.isString() || identifier.stringValue().empty()) return;
    installControllerForMerchantIdentifier(identifier.stringValue());
}

bool KRXApplianceGlue::hasPendingBlock() { return bool(state().pending); }

void KRXApplianceGlue::resetForTesting() {
    clearPendingBlock();
    GlueState& glue = state();
    glue.delegate = nullptr;
    glue.mainMenu = nullptr;
    glue.installed = nullptr;
    glue.installedPrompt = false;
    glue.cover = nullptr;
}
