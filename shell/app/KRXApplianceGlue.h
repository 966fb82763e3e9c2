#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <string>

class GXController;
class HNAppDelegate;
namespace pf {
class Notification;
}

// The targets of the shell's launch URLs: each replaces the whole screen stack with one
// appliance's or channel's screen. Work that needs the store waits, behind a wait prompt, as the
// one pending block until the store front or the vendor bags change; a newer launch replaces it.
// A launch still pending after 15 s gives up: the main menu comes back (with an alert for a
// channel), and later notifications run nothing. Main thread.
class KRXApplianceGlue {
public:
    // Adds the rows "settings", "music", "computers" and "internet" (with the string parameter
    // "id") of the class "KRXApplianceGlue", for the shell itself as sender.
    static void registerLaunchURLActions(HNAppDelegate& delegate);

    static void settings(const pf::Value& parameters);
    static void music(const pf::Value& parameters);
    static void computers(const pf::Value& parameters);
    static void internet(const pf::Value& parameters);

    static pf::Ref<GXController> controllerForApplianceKeyIdentifier(const std::string& key,
                                                                     const std::string& identifier = {});
    static void installController(pf::Ref<GXController> controller);
    static void installWaitPrompt();
    static void bringUpStoreAndInvokeBlock(std::function<void()> block);
    static void installControllerForMerchantIdentifier(const std::string& merchantIdentifier);
    static void _musicStoreNotification(pf::Notification* notification);

    static bool hasPendingBlock();
    // Forgets the pending block, the delegate and the remembered main menu.
    static void resetForTesting();
};
