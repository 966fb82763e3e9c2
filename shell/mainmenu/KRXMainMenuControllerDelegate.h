#pragma once

class KRXMainMenuController;

// Told by the main menu after every rearrangement of its appliances; the application delegate
// implements it.
class KRXMainMenuControllerDelegate {
public:
    virtual void didUpdateAvailableAppliancesForMainMenu(KRXMainMenuController& mainMenu) = 0;

protected:
    ~KRXMainMenuControllerDelegate() = default;
};
