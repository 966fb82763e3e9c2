/*
 * Builds a caption style screen from a shared menu layout and keeps its title, profile and list
 * current. The constructor has a helper fill in the menu view and preview pane, and the other
 * methods go through that menu view. When the screen comes back on top, wasExhumed() runs
 * _reload(), which calls the virtual _reloadList(), so a subclass can widen what is refreshed.
 */
#include "settings/app/SettingsAccessibilityCaptioningStyleBaseController.h"

#include "settings/app/SettingsMenuScreen.h"
#include "settings/app/SettingsPreviewView.h"
#include "ui/lists/GXMediaMenuView.h"

SettingsAccessibilityCaptioningStyleBaseController::SettingsAccessibilityCaptioningStyleBaseController(
    const std::string& title, const std::string& profileID)
    : _title(title), _profileID(profileID) {
    // Both view members are still null here and are handed over for the helper to fill; list(),
    // setTitle() and accessibilityLabel() use the menu view without a null check.
    SettingsSetUpMenuScreen(*this, title, _mediaMenuView, _preview);
}

SettingsAccessibilityCaptioningStyleBaseController::~SettingsAccessibilityCaptioningStyleBaseController() {
    SettingsTearDownMenuScreen(_mediaMenuView);
}

void SettingsAccessibilityCaptioningStyleBaseController::setTitle(const std::string& title) {
    if (title == _title) return;
    _title = title;
    _mediaMenuView->setTitle(title);
}

// Stores the identifier without touching the list, so rows drawn for the former profile stay until
// the next reload.
void SettingsAccessibilityCaptioningStyleBaseController::setProfileID(const std::string& profileID) {
    if (!profileID.empty()) _profileID = profileID;
}

GXListView* SettingsAccessibilityCaptioningStyleBaseController::list() const { return _mediaMenuView->list(); }

void SettingsAccessibilityCaptioningStyleBaseController::_reloadList() { list()->reload(); }

void SettingsAccessibilityCaptioningStyleBaseController::_reload() {
    // The caption preview comes with the style editor's screens; until then only the list changes.
    _reloadList();
}

void SettingsAccessibilityCaptioningStyleBaseController::wasExhumed() {
    GXViewController::wasExhumed();
    _reload();
}

std::string SettingsAccessibilityCaptioningStyleBaseController::accessibilityLabel() const {
    return _mediaMenuView->accessibilityLabel();
}
