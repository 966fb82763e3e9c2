/*
 * Lists the caption profiles in a fixed order, checks the active one and makes another active when
 * its row is chosen. The sorted identifiers and the active profile are read together in
 * _loadCaptionStyles, at construction and before each list reload, and the row methods work from
 * that copy. The edit row opens the custom styles screen by its registered name.
 */
#include "apps/settings/SettingsAccessibilityCaptioningStylesController.h"

#include "apps/settings/SettingsAccessibilityCaptioningCustomStylesController.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "platform/base/Format.h"
#include "platform/services/KRXMediaAccessibility.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <algorithm>

namespace MA = KRXMediaAccessibility;

SettingsAccessibilityCaptioningStylesController::SettingsAccessibilityCaptioningStylesController(const std::string& title,
                                                                                                 const std::string& profileID)
    : SettingsAccessibilityCaptioningStyleBaseController(title, profileID) {
    // Replaces the identifier passed in with the active profile. If no profile is reported active,
    // setProfileID ignores the empty string and the passed one stays.
    _loadCaptionStyles();
}

// For example, c with order 2, a with none and b with order 1 come out as b, c, a.
std::vector<std::string> SettingsAccessibilityCaptioningStylesController::sortedProfiles(std::vector<std::string> profiles) {
    struct Keyed {
        std::optional<double> order;
        std::string profile;
    };
    std::vector<Keyed> keyed;
    // The order of evaluation matters: members in braces are initialized left to right, so the
    // order number is looked up before the string is moved away.
    for (auto& profile : profiles) keyed.push_back({MA::captionProfileOrder(profile), std::move(profile)});
    // A strict weak ordering: an unnumbered profile is never "first both ways".
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.order.has_value() != b.order.has_value()) return a.order.has_value();
        // Past the test above both have a number or neither has, so checking a is enough before
        // reading b.
        if (a.order && *a.order != *b.order) return *a.order < *b.order;
        return a.profile < b.profile;
    });
    std::vector<std::string> sorted;
    for (auto& entry : keyed) sorted.push_back(std::move(entry.profile));
    return sorted;
}

void SettingsAccessibilityCaptioningStylesController::_loadCaptionStyles() {
    _styleProfiles = sortedProfiles(MA::captionProfileIdentifiers());
    setProfileID(MA::activeCaptionProfile());
}

std::string SettingsAccessibilityCaptioningStylesController::_styleNameAtIndexPath(const pf::IndexPath& path) const {
    // Only the row is checked, not the section; a row outside the list gives an empty name.
    if (path.row() < 0 || size_t(path.row()) >= _styleProfiles.size()) return std::string();
    const std::string& profile = _styleProfiles[size_t(path.row())];
    std::string name = MA::captionProfileName(profile);
    return name.empty() ? profile : name;
}

void SettingsAccessibilityCaptioningStylesController::_reloadList() {
    // The profiles must be read first, because the row count, the names and the check mark all
    // come from them.
    _loadCaptionStyles();
    SettingsAccessibilityCaptioningStyleBaseController::_reloadList();
}

std::optional<int32_t> SettingsAccessibilityCaptioningStylesController::numberOfSectionsInList(GXListView&) { return 2; }

std::optional<int32_t> SettingsAccessibilityCaptioningStylesController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    if (section == kStylesSection) return int32_t(_styleProfiles.size());
    return section == kEditSection ? 1 : 0;
}

std::optional<pf::Ref<GXControl>> SettingsAccessibilityCaptioningStylesController::listSectionHeaderForSection(GXListView&,
                                                                                                              int32_t section) {
    // The divider separates the edit row from the styles, so it is left out when there are none
    // above it.
    if (section != kEditSection || _styleProfiles.empty()) return pf::Ref<GXControl>();
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setDrawsLine(true);
    return pf::Ref<GXControl>(divider);
}

std::optional<pf::Ref<GXControl>> SettingsAccessibilityCaptioningStylesController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    auto item = GXMenuItem::control();
    if (path.section() == kEditSection) {
        item->setText(SettingsLocalizedString("WQUSettingAccessibilityCaptionStyleEditStylesMenuItem"));
        item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
        return pf::Ref<GXControl>(item);
    }
    if (path.section() != kStylesSection || path.row() < 0 || size_t(path.row()) >= _styleProfiles.size())
        return pf::Ref<GXControl>();
    item->setText(_styleNameAtIndexPath(path));
    // profileID() holds the active profile as of the last load, which is why the mark moves only
    // with a reload.
    if (_styleProfiles[size_t(path.row())] == profileID()) item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    return pf::Ref<GXControl>(item);
}

bool SettingsAccessibilityCaptioningStylesController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    pf::Ref<SettingsAccessibilityCaptioningStylesController> protectedThis(this);
    if (path->section() == kStylesSection && path->row() >= 0 && size_t(path->row()) < _styleProfiles.size()) {
        // Copied before the switch: if that leads to _stylesChanged, the list of profiles is read
        // again and this row may then stand for another style.
        const std::string name = _styleNameAtIndexPath(*path);
        MA::setActiveCaptionProfile(_styleProfiles[size_t(path->row())]);
        // The reader may be absent; the choice has already been made by then and only the
        // announcement is skipped.
        if (GXSayline* reader = GXSayline::shared())
            reader->speakString(pf::format("%@,%@", name, GXLocalizedStringManager::accessibilityLocalizedStringForKey("AXSelected")));
        return true;
    }
    if (path->section() == kEditSection) {
        // While no custom-styles list is registered the row does nothing.
        pf::Ref<GXController> screen = SettingsScreens::makeScreen(SettingsAccessibilityCaptioningCustomStylesController::kClassName);
        auto* styles = dynamic_cast<SettingsAccessibilityCaptioningStyleBaseController*>(screen.get());
        // The cast gives null both when no screen was made and when the screen is not a caption
        // style screen. The row still counts as handled.
        if (!styles || !stack()) return true;
        styles->setTitle(SettingsLocalizedString("WQUSettingAccessibilityCaptionStyleEditStylesHeader"));
        // Title and profile are set before the push, so the screen has them when it comes on top.
        // The raw pointer only borrows; screen keeps the ownership.
        styles->setProfileID(MA::activeCaptionProfile());
        stack()->pushController(screen);
        return true;
    }
    return false;
}
