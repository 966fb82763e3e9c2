/*
 * Lists the editable caption profiles, each with a delete button, and a last row that creates a
 * new style. loadStyles() fills both profile vectors and takes the active profile as profileID();
 * the constructor and _reloadList() call it, and rows are found by index in _customStyleProfiles.
 * Creating a style names, orders and activates a profile before opening its editor, while
 * selecting an existing one opens the editor directly. Deletion starts in a button's event handler
 * and, like creation, calls _reload() once the stored profiles have changed.
 */
#include "apps/settings/SettingsAccessibilityCaptioningCustomStylesController.h"

#include "apps/settings/SettingsCaptionStyleEditorMaker.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "platform/base/Date.h"
#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXMediaAccessibility.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXActionButtonMenuItem.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace MA = KRXMediaAccessibility;

namespace {

constexpr int32_t kLimitSound = 18;
// Starting values that createStyle() writes: a fully transparent background and a half-opaque
// window.
constexpr double kNewStyleBackgroundOpacity = 0.0;
constexpr double kNewStyleWindowOpacity = 0.5;

// The identifier stands in for an empty name so that the row still shows some text. This is for
// display only: the editor and the numbering of new styles get the stored name.
std::string displayName(const std::string& profile) {
    std::string name = MA::captionProfileName(profile);
    return name.empty() ? profile : name;
}

// The number of a name that is the base name, a blank and digits only; none for any other name.
std::optional<std::string_view> numberAfter(std::string_view name, std::string_view baseName) {
    // The length test asks for a blank and at least one digit after the base, and keeps the index
    // of the blank in range. With the base "Style", "Style 12" gives "12", while "Style", "Style "
    // and "Style 1a" give none. The result is a view into the caller's string, which must outlive
    // it.
    if (name.size() < baseName.size() + 2 || !name.starts_with(baseName) || name[baseName.size()] != ' ') return std::nullopt;
    const std::string_view digits = name.substr(baseName.size() + 1);
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    return digits;
}

}  // namespace

void SettingsAccessibilityCaptioningCustomStylesController::registerScreen() {
    SettingsScreens::registerScreen(kClassName, [] {
        // The screen that opens it gives its title and profile (setTitle, setProfileID).
        return pf::Ref<GXController>(
            pf::make<SettingsAccessibilityCaptioningCustomStylesController>(std::string(), std::string()));
    });
}

SettingsAccessibilityCaptioningCustomStylesController::SettingsAccessibilityCaptioningCustomStylesController(
    const std::string& title, const std::string& profileID)
    : SettingsAccessibilityCaptioningStyleBaseController(title, profileID) {
    // Replaces the profileID passed in with the active profile.
    loadStyles();
}

SettingsAccessibilityCaptioningCustomStylesController::~SettingsAccessibilityCaptioningCustomStylesController() {
    // Bindings made by styleRow() stay in _rowBindings until here, where each is released
    // explicitly.
    for (const auto& binding : _rowBindings) binding->releaseBindingAdaptor();
}

void SettingsAccessibilityCaptioningCustomStylesController::loadStyles() {
    std::vector<std::string> profiles = MA::captionProfileIdentifiers();
    // Profiles without a numeric order come first, among themselves as listed; the stable sort
    // keeps ties in that order, so the comparison stays a strict weak ordering.
    std::stable_sort(profiles.begin(), profiles.end(), [](const std::string& a, const std::string& b) {
        // A without an order, B with 5 and C with 2 come out as A, C, B. The second is tested
        // first so that two profiles without an order give false both ways and count as equal.
        std::optional<double> first = MA::captionProfileOrder(a), second = MA::captionProfileOrder(b);
        if (!second) return false;
        if (!first) return true;
        return *first < *second;
    });
    // The full list, including profiles that cannot be edited, is kept because deleteStyle() picks
    // a replacement from it. _customStyleProfiles is the subset shown as rows, in the same order.
    _styleProfiles = profiles;
    _customStyleProfiles.clear();
    for (const auto& profile : profiles)
        if (MA::captionProfileIsEditable(profile)) _customStyleProfiles.push_back(profile);
    setProfileID(MA::activeCaptionProfile());
}

void SettingsAccessibilityCaptioningCustomStylesController::_reloadList() {
    // Loaded first, so the base class reloads against the new vectors and not against rows that
    // may be gone.
    loadStyles();
    SettingsAccessibilityCaptioningStyleBaseController::_reloadList();
}

std::optional<int32_t> SettingsAccessibilityCaptioningCustomStylesController::numberOfSectionsInList(GXListView&) {
    return 2;
}

std::optional<int32_t> SettingsAccessibilityCaptioningCustomStylesController::listNumberOfRowsInSection(GXListView&,
                                                                                                     int32_t section) {
    if (section == kStylesSection) return int32_t(_customStyleProfiles.size());
    return section == kCreateSection ? 1 : 0;
}

std::optional<pf::Ref<GXControl>> SettingsAccessibilityCaptioningCustomStylesController::listSectionHeaderForSection(
    GXListView&, int32_t section) {
    // With no styles above the create row there is nothing to divide, so the header is null.
    if (section != kCreateSection || _customStyleProfiles.empty()) return pf::Ref<GXControl>();
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setDrawsLine(true);
    return pf::Ref<GXControl>(divider);
}

std::optional<pf::Ref<GXControl>> SettingsAccessibilityCaptioningCustomStylesController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    if (path.section() == kCreateSection && path.row() == 0) {
        auto item = GXMenuItem::control();
        item->setText(SettingsLocalizedString("WQUSettingAccessibilityCaptionStyleCreateNewStyleLabel"));
        item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
        return pf::Ref<GXControl>(item);
    }
    if (path.section() == kStylesSection && path.row() >= 0 && size_t(path.row()) < _customStyleProfiles.size())
        return styleRow(_customStyleProfiles[size_t(path.row())]);
    return pf::Ref<GXControl>();
}

// Wraps a menu item and a delete button in one composite row. The button's handler keeps the
// profile identifier and not the row number, so it still means the same style after rows are
// removed or sorted anew.
pf::Ref<GXControl> SettingsAccessibilityCaptioningCustomStylesController::styleRow(const std::string& profile) {
    auto item = GXMenuItem::control();
    item->setText(displayName(profile));
    item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    auto row = pf::make<KRXActionButtonMenuItem>();
    row->setMenuItem(item);

    const std::string imageName = "DeleteTrashcan@" + KRXSettingsFacade::sharedInstance()->resourceDisplayHeight();
    auto proxy = KRXResourceImageProxy::imageProxyWithImageNameImageType(imageName, "png");
    auto button = GXButtonControl::actionButtonWithImageSubtitleBadge(proxy->imageForImageSize(GXImageSize(0)), nullptr, nullptr);
    button->setCenterImage(true);
    button->setIdentifier(imageName);
    // The button has a picture and no text, so this label is what a screen reader can say for it.
    button->setAccessibilityLabel(GXLocalizedStringManager::accessibilityLocalizedStringForKey("AXDelete"));
    pf::Weak<SettingsAccessibilityCaptioningCustomStylesController> weak(this);
    button->setEventHandlerBlock([weak, profile](GXEvent& event) {
        const int32_t action = event.remoteAction();
        // Other actions return false and are left unhandled here. A select is consumed even if the
        // screen is already gone, in which case nothing is deleted.
        if (action != kGXRemotePlayPauseSelectButton && action != kGXRemoteSelectButton) return false;
        if (auto screen = weak.strongRef()) screen->deleteStyle(profile);
        return true;
    });

    // The button shows only while its row has the focus.
    auto binding = pf::make<KRXBindingAdaptor>();
    // The adaptor is given the update closure below, so a strong reference to itself in there
    // would keep it alive.
    pf::Weak<GXButtonControl> weakButton(button.get());
    pf::Weak<KRXBindingAdaptor> weakBinding(binding.get());
    auto update = [weakButton, weakBinding] {
        auto bound = weakButton.strongRef();
        auto adaptor = weakBinding.strongRef();
        if (bound && adaptor) bound->setHidden(adaptor->valueForBinding("hidden").boolValue());
    };
    // The row's focus passes through a negating transformer: focused true becomes hidden false.
    binding->establishBinding("hidden", *row, "focused",
                              pf::Value::dictionary({{KRXBindingOptionValueTransformerName, PFNegateBooleanTransformerName}}),
                              update);
    // Run once by hand, so the button starts in the right state without waiting for a change of
    // focus.
    update();
    // The closure holds the adaptor only weakly; this reference keeps the binding alive after the
    // method returns.
    _rowBindings.push_back(binding);
    row->setActionButton(button);
    return pf::Ref<GXControl>(row);
}

bool SettingsAccessibilityCaptioningCustomStylesController::listWillFocusItemAtIndexPath(GXListView& list,
                                                                                        const pf::IndexPath* path) {
    // The create row has no second control to choose from. A style row that is not visible gives
    // null from the cast and is left alone.
    if (!path || path->section() != kStylesSection) return false;
    // The focus lands on the style's name, not on its delete button.
    if (auto* row = dynamic_cast<KRXActionButtonMenuItem*>(list.visibleRowAtIndexPath(*path)))
        row->setActiveControl(row->menuItem());
    return false;
}

void SettingsAccessibilityCaptioningCustomStylesController::deleteStyle(const std::string& profile) {
    pf::Ref<SettingsAccessibilityCaptioningCustomStylesController> protectedThis(this);
    // The active style may not go without another taking its place.
    if (profile == profileID() && !_styleProfiles.empty()) MA::setActiveCaptionProfile(_styleProfiles.front());
    (void)MA::removeCaptionProfile(profile);
    // The profile string belongs to the handler of the pressed button, which a reload may drop
    // with its row, so it is not read from here on.
    _reload();
}

// Takes the highest number in use plus one, so gaps are not filled: "Style 2" and "Style 7" give
// "Style 8", and a list without numbered names gives "Style 1". Names of another shape, such as
// those of renamed styles, are passed over.
std::string SettingsAccessibilityCaptioningCustomStylesController::nextStyleName(const std::string& baseName,
                                                                               const std::vector<std::string>& names) {
    // A plain comparison: the names are stored texts of any length, and a matcher that recursed
    // once a character would overflow the stack on a long one.
    long long largest = 0;
    for (const auto& name : names) {
        const std::optional<std::string_view> digits = numberAfter(name, baseName);
        if (!digits) continue;
        // A number too long to read counts as none.
        long long number = 0;
        // Leading zeros are accepted, so "Style 007" counts as 7.
        const auto [end, error] = std::from_chars(digits->data(), digits->data() + digits->size(), number);
        if (error == std::errc() && end == digits->data() + digits->size()) largest = std::max(largest, number);
    }
    return pf::format("%@ %lld", baseName, largest + 1);
}

void SettingsAccessibilityCaptioningCustomStylesController::createStyle() {
    std::vector<std::string> names;
    // Only editable styles take part, with their stored names, so an identifier shown in place of
    // an empty name does not count.
    for (const auto& profile : _customStyleProfiles) names.push_back(MA::captionProfileName(profile));
    const std::string name =
        nextStyleName(SettingsLocalizedString("WQUSettingAccessibilityCaptioningStyle"), names);
    const std::string profile = MA::createCaptionProfile();
    MA::setCaptionProfileName(profile, name);
    // The current time in seconds serves as the order. loadStyles() sorts upwards, so the new
    // style lands after those stamped earlier.
    MA::setCaptionProfileOrder(profile, pf::Clock::currentDate().timeIntervalSinceReferenceDate());
    MA::setCaptionProfileBackgroundOpacity(profile, kNewStyleBackgroundOpacity);
    MA::setCaptionProfileWindowOpacity(profile, kNewStyleWindowOpacity);
    // Activated before the reload, so that the next loadStyles() takes the new profile as
    // profileID().
    MA::setActiveCaptionProfile(profile);
    _reload();
    openEditor(name, profile);
}

void SettingsAccessibilityCaptioningCustomStylesController::openEditor(const std::string& name,
                                                                     const std::string& profile) {
    auto* maker = SettingsCaptionStyleEditorMaker::shared();
    pf::Ref<GXController> editor = maker ? maker->makeEditStyleController(name, profile) : nullptr;
    // Without a maker, an editor or a stack to push on, the sound is the only response. A style
    // that createStyle() has just made stays, and stays active.
    if (!editor || !stack()) {
        GXSoundHandler::playSound(kLimitSound);
        return;
    }
    stack()->pushController(editor);
}

bool SettingsAccessibilityCaptioningCustomStylesController::listDidSelectItemAtIndexPath(GXListView&,
                                                                                       const pf::IndexPath* path) {
    if (!path) return false;
    if (path->section() == kCreateSection) {
        createStyle();
        return true;
    }
    if (path->section() == kStylesSection && path->row() >= 0 && size_t(path->row()) < _customStyleProfiles.size()) {
        // A copy, so the identifier does not depend on _customStyleProfiles, which loadStyles()
        // clears and refills.
        const std::string profile = _customStyleProfiles[size_t(path->row())];
        openEditor(MA::captionProfileName(profile), profile);
        return true;
    }
    return false;
}
