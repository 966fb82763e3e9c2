#pragma once

#include "ui/controllers/GXViewController.h"

#include <optional>
#include <string>

namespace pf {
class Notification;
}

// The language step of first-run set-up: holds the out-of-box language chooser above itself and,
// once the system language has been set, takes itself and everything above it off the stack, so
// the screen below (the set-up driver) comes back. Menu cannot leave it. Main thread.
class HNLanguageController final : public GXViewController {
public:
    HNLanguageController();
    static pf::Ref<HNLanguageController> control() { return pf::make<HNLanguageController>(); }

    bool useSaylineGreeting() const { return _useSaylineGreeting; }
    void setUseSaylineGreeting(bool use) { _useSaylineGreeting = use; }
    bool scanningForBluetoothDevicesDisabled() const { return _scanningForBluetoothDevicesDisabled; }
    // Forwarded to the chooser only when it becomes set.
    void setScanningForBluetoothDevicesDisabled(bool disabled);
    bool promptForAutomaticSetupDisabled() const { return _promptForAutomaticSetupDisabled; }
    void setPromptForAutomaticSetupDisabled(bool disabled);
    // The chooser's focused language; none without a chooser or a focus.
    std::optional<std::string> highlightedLocalization() const;

    void wasPushed() override;
    bool gxEventAction(GXEvent& event) override;
    void languageSelected(pf::Notification* notification);

private:
    ~HNLanguageController() override;
    void _showLanguageChooser();

    bool _useSaylineGreeting = false;
    bool _scanningForBluetoothDevicesDisabled = false;
    bool _promptForAutomaticSetupDisabled = false;
    pf::Ref<pf::Object> _languageObserver;
};
