/*
 * Lists the Lanshare tests in one section and the current group and account in another. Both
 * sections have the same number of rows, and the row number ties everything together: it picks a
 * test's title and preview text from kTests and becomes the state of the browser screen that a
 * selection pushes. The information rows read KRXLNSManager each time they are built and cannot be
 * selected. No notification is observed here, so they change only when the list builds them again.
 */
#include "apps/settings/SettingsComputersDiagnosticsController.h"

#include "accounts/GXAccount.h"
#include "apps/settings/SettingsComputersController.h"
#include "apps/settings/SettingsComputersDiagnosticsBrowserController.h"
#include "apps/settings/SettingsPreviewView.h"
#include "platform/services/KRXImage.h"
#include "apps/settings/SettingsStrings.h"
#include "ui/controls/GXDecorativeControls.h"
#include "sharing/library/KRXLNSManager.h"
#include "ui/controls/GXRetailHiddenMenuItem.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"

namespace {

// Holds string keys, not texts; they are looked up when a row is built or focused.
struct TestRow {
    const char* text;
    const char* preview;
};
// The order must follow the browser controller's State enum, because listDidSelectItemAtIndexPath
// casts the row number to it. Swapping two entries would start a different test from the one the
// row names.
constexpr TestRow kTests[] = {
    {"WQUComputersDiagnosticsBrowseAll", "WQUComputersDiagnosticsBrowseAllPreviewText"},
    {"WQUComputersDiagnosticsBrowseSpecific", "WQUComputersDiagnosticsBrowseSpecificPreviewText"},
    {"WQUComputersDiagnosticsShowStates", "WQUComputersDiagnosticsShowStatesPreviewText"},
};
// Serves both sections and is also the bound checked before kTests is indexed, so it must not
// exceed the number of entries there.
constexpr int32_t kRowsPerSection = 3;

}  // namespace

SettingsComputersDiagnosticsController::SettingsComputersDiagnosticsController() {
    _menuView = pf::make<GXMediaMenuView>();
    _menuView->setTitle(SettingsLocalizedString("WQUComputersDiagnosticsTitle"));
    _preview = SettingsComputersController::makeLansharePreview();
    _menuView->setPreview(_preview);
    // Weak references again, as the screen holds the view and must not be held by it in turn.
    pf::Ref<SettingsComputersDiagnosticsController> self(this);
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    setView(_menuView);
}

// Something else may still hold the menu view, so its list must stop asking this screen for rows.
SettingsComputersDiagnosticsController::~SettingsComputersDiagnosticsController() {
    if (GXListView* list = _menuView ? _menuView->list() : nullptr) {
        list->setDataSource(nullptr);
        list->setDelegate(nullptr);
    }
}

std::string SettingsComputersDiagnosticsController::accessibilityLabel() const {
    return _menuView ? _menuView->accessibilityLabel() : GXViewController::accessibilityLabel();
}

std::optional<int32_t> SettingsComputersDiagnosticsController::numberOfSectionsInList(GXListView&) {
    return kSectionCount;
}

std::optional<int32_t> SettingsComputersDiagnosticsController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return section < kSectionCount ? kRowsPerSection : 0;
}

// Sections other than the information one get an optional that holds a null control, not an empty
// optional: the question is answered, and the answer is no header.
std::optional<pf::Ref<GXControl>> SettingsComputersDiagnosticsController::listSectionHeaderForSection(GXListView&,
                                                                                                    int32_t section) {
    if (section != kInfoSection) return pf::Ref<GXControl>();
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setLabel(SettingsLocalizedString("WQUComputersDiagnosticsInfoSectionLabel"));
    divider->setDrawsLine(true);
    return pf::Ref<GXControl>(divider);
}

// Rows outside 0 to 2 are turned away first, which makes the kTests index valid and leaves row 2
// as the sole case for the switch's default. In the information section row 0 is the heading for
// the group, row 1 its value and row 2 the account.
std::optional<pf::Ref<GXControl>> SettingsComputersDiagnosticsController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    if (path.row() < 0 || path.row() >= kRowsPerSection) return std::nullopt;
    auto item = pf::make<GXRetailHiddenMenuItem>();
    if (path.section() == kTestsSection) {
        item->setText(SettingsLocalizedString(kTests[path.row()].text));
        return pf::Ref<GXControl>(item);
    }
    if (path.section() != kInfoSection) return std::nullopt;
    auto manager = KRXLNSManager::sharedInstance();
    std::optional<std::string> group = manager->lnsGroupID();
    switch (path.row()) {
        case 0:
            item->setText(SettingsLocalizedString("WQUComputersDiagnosticsInfoGroupIDTitle"));
            break;
        case 1:
            // The group's value takes the whole row in the small text style; its absence is shown
            // as a right-justified note in a row without a title.
            if (group) item->setTextWithAttributes(*group, GXThemeInfo::sharedTheme()->menuItemSmallTextAttributes());
            else item->setRightJustifiedText(SettingsLocalizedString("WQUComputersDiagnosticsInfoAccountNotOn"));
            break;
        default: {
            item->setText(SettingsLocalizedString("WQUComputersDiagnosticsInfoAccountTitle"));
            auto account = manager->lnsAccount();
            // An account without a group counts as not on, so its name appears only when both are
            // there. Rows 1 and 2 thus both say "not on" while the group is missing.
            item->setRightJustifiedText(group && account ? account->accountName()
                                                         : SettingsLocalizedString("WQUComputersDiagnosticsInfoAccountNotOn"));
            break;
        }
    }
    return pf::Ref<GXControl>(item);
}

// An information row passes an empty optional, so the text of the test focused before it does not
// stay beside it.
bool SettingsComputersDiagnosticsController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || !_preview) return false;
    std::optional<std::string> text;
    if (path->section() == kTestsSection && path->row() >= 0 && path->row() < kRowsPerSection)
        text = SettingsLocalizedString(kTests[path->row()].preview);
    _preview->setInstructionTextWithAttributes(text, GXThemeInfo::sharedTheme()->promptTextAttributes());
    return true;
}

// Row 1 of the tests becomes State 1, kBrowseGroup. The range check has to come before the cast,
// since a cast would accept any number.
bool SettingsComputersDiagnosticsController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->section() != kTestsSection || path->row() < 0 || path->row() >= kRowsPerSection) return false;
    auto state = static_cast<SettingsComputersDiagnosticsBrowserController::State>(path->row());
    // The new screen is already listing when it is pushed, because initWithDiagnosticState starts
    // it. Without a stack nothing opens, yet the selection still counts as handled.
    if (stack()) stack()->pushController(SettingsComputersDiagnosticsBrowserController::initWithDiagnosticState(state));
    return true;
}
