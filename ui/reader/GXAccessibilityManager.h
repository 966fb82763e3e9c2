#pragma once

#include "ui/core/accessibility/GXAccessibilityManagerInterface.h"
#include "ui/core/foundation/GXSingleton.h"

class GXContextMenuControl;
class GXControl;
class GXMenuItem;

// Preference of the shell's domain: whether Top Menu opens the accessibility menu.
inline constexpr const char* kGXAccessibilityMenuEnabledKey = "AccessibilityMenuEnabled";

// The first stop of every remote event. With the accessibility shortcut on, Top Menu opens a
// small menu of the switches a user may need without finding the Settings screen (screen
// reader, captions, video descriptions, and the way back to the main menu); otherwise, while the
// screen reader is on, the event is offered to the reader. Main thread.
class GXAccessibilityManager final : public GXSingleton<GXAccessibilityManager>,
                                     public GXAccessibilityManagerInterface {
public:
    explicit GXAccessibilityManager(SingletonKey);

    // Installs the shared instance as the one the first responder offers every event.
    static void installStartupService();

    bool optionMenuEnabled() const { return _optionMenuEnabled; }
    // Stores the flag in the shell's preferences.
    void setOptionMenuEnabled(bool enabled);
    // The next event, whatever it is, passes untouched.
    bool ignoreNextEvent() const { return _ignoreNextEvent; }
    void setIgnoreNextEvent(bool ignore) { _ignoreNextEvent = ignore; }
    bool contextMenuIsVisible() const;
    // The menu opened last, or null.
    GXContextMenuControl* utilityMenu() const { return _utilityMenu.get(); }

    // Whether the event was used.
    bool handleEventAction(GXEvent& event) override;

    void _showAccessibilityMenu();
    void _dismissContextMenu();
    // The entries' actions; each closes the menu. The chosen row is not used.
    bool _returnHome(GXControl& item);
    bool _saylineSelected(GXControl& item);
    bool _captionsSelected(GXControl& item);
    bool _descriptiveVideoSelected(GXControl& item);

    // How long after its row is chosen the way back to the main menu starts.
    static constexpr double kReturnHomeDelay = 0.75;

private:
    ~GXAccessibilityManager() override;
    pf::Ref<GXMenuItem> _menuItem(const char* key, bool checked, bool (GXAccessibilityManager::*action)(GXControl&));

    pf::Ref<GXContextMenuControl> _utilityMenu;
    bool _optionMenuEnabled = false;
    bool _ignoreNextEvent = false;
};
