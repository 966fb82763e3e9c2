/*
 * Lists one caption profile's attributes in four sections and opens a chooser for the row
 * selected. Static tables give the row counts, headers and labels, while valueOfRow reads the
 * current value from KRXMediaAccessibility whenever a row is built, so no attribute is cached
 * here. The name is edited differently: pushNameEntry pushes a text entry with this controller as
 * its delegate and keeps it in _nameEntry, then textDidEndEditing stores the name, posts the
 * change and removes the entry. installEditorMaker has to run before the shared maker can hand out
 * this editor.
 */
#include "apps/settings/SettingsAccessibilityCaptioningEditStyleController.h"

#include "apps/settings/SettingsAccessibilityCaptioningColorController.h"
#include "apps/settings/SettingsAccessibilityCaptioningFontController.h"
#include "apps/settings/SettingsAccessibilityCaptioningOpacityController.h"
#include "apps/settings/SettingsAccessibilityCaptioningSizeController.h"
#include "apps/settings/SettingsAccessibilityCaptioningTextEdgeController.h"
#include "apps/settings/SettingsAccessibilityCaptioningTextHighlightController.h"
#include "apps/settings/SettingsCaptionChooserSupport.h"
#include "apps/settings/SettingsCaptionStyle.h"
#include "apps/settings/SettingsCaptionStyleEditorMaker.h"
#include "apps/settings/SettingsStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMediaAccessibility.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/textentry/GXTextEntryController.h"
#include "ui/textentry/GXTextFieldControl.h"

namespace MA = KRXMediaAccessibility;

namespace {

constexpr int kMissingValueLogLevel = 4;
constexpr const char* kLogComponent = "CaptionStyle";

// Row counts by section, which bound the lookups in kRowKeys. A new row needs its count here, its
// key there and a case in both valueOfRow and listDidSelectItemAtIndexPath; a new section also
// means raising each literal 4 below.
const int32_t kRowsPerSection[] = {1, 3, 2, 3};
const char* const kSectionHeaders[] = {nullptr, "WQUSettingAccessibilityCaptionStyleTextDividerLabel",
                                       "WQUSettingAccessibilityCaptionStyleBackgroundDividerLabel",
                                       "WQUSettingAccessibilityCaptionStyleAdvancedDividerLabel"};
// Indexed by section, then row. Shorter sections leave null pointers in their unused slots, such
// as section 2, row 2, so a path must pass validPath before it is used here.
const char* const kRowKeys[4][3] = {
    {"WQUSettingAccessibilityCaptionStyleDescriptionLabel"},
    {"WQUSettingAccessibilityCaptionStyleTextFontLabel", "WQUSettingAccessibilityCaptionStyleTextSizeLabel",
     "WQUSettingAccessibilityCaptionStyleTextColorLabel"},
    {"WQUSettingAccessibilityCaptionStyleBackgroundColorLabel", "WQUSettingAccessibilityCaptionStyleBackgroundOpacityLabel"},
    {"WQUSettingAccessibilityCaptionStyleTextOpacityLabel", "WQUSettingAccessibilityCaptionStyleTextEdgeLabel",
     "WQUSettingAccessibilityCaptionStyleTextHighlightLabel"},
};

// The section is tested before it indexes kRowsPerSection. Section 2 has two rows, so section 2,
// row 1 passes and section 2, row 2 fails.
bool validPath(const pf::IndexPath& path) {
    return path.section() >= 0 && path.section() < 4 && path.row() >= 0 && path.row() < kRowsPerSection[path.section()];
}

// Turns an empty label into no value, so callers have a single form of "nothing to show" to
// handle.
std::optional<std::string> nonEmpty(std::optional<std::string> label) {
    if (label && label->empty()) return std::nullopt;
    return label;
}

class EditorMaker final : public SettingsCaptionStyleEditorMaker {
public:
    pf::Ref<GXController> makeEditStyleController(const std::string& title, const std::string& profileID) override {
        return pf::Ref<GXController>(pf::make<SettingsAccessibilityCaptioningEditStyleController>(title, profileID));
    }
};

}  // namespace

void SettingsAccessibilityCaptioningEditStyleController::installEditorMaker() {
    // A function-local static lives until the program ends, so the pointer given to setShared
    // stays valid, and calling this again registers the same object.
    static EditorMaker maker;
    SettingsCaptionStyleEditorMaker::setShared(&maker);
}

SettingsAccessibilityCaptioningEditStyleController::SettingsAccessibilityCaptioningEditStyleController(
    const std::string& title, const std::string& profileID)
    : SettingsAccessibilityCaptioningStyleBaseController(title, profileID) {}

// The font, size and colour rows log a missing value and still call their label helper, which
// decides what text stands for it. Section 3, row 2 falls to the default: it has a chooser but
// shows no value.
std::optional<std::string> SettingsAccessibilityCaptioningEditStyleController::valueOfRow(const pf::IndexPath& path) const {
    const std::string& profile = profileID();
    auto missing = [&](const char* format) { _KRXLog(kMissingValueLogLevel, kLogComponent, format, profile); };
    // Ten times the section plus the row gives each row its own number while no section has more
    // than ten rows: section 2, row 1 becomes 21.
    switch (path.section() * 10 + path.row()) {
    case 0: return MA::captionProfileName(profile);
    case 10: {
        std::optional<std::string> font = MA::captionProfileFontForStyle(profile, MA::CaptionFontStyle::Default);
        if (!font) missing("We couldn't find a font for the %@ profile.");
        return SettingsCaptionStyleFontDisplayName(font);
    }
    case 11: {
        std::optional<double> size = MA::captionProfileRelativeCharacterSize(profile);
        if (!size) missing("We couldn't find a relative size for the %@ profile.");
        return SettingsCaptionStyleTextSizeLabel(size);
    }
    case 12: {
        pf::Ref<PFColor> color = MA::captionProfileForegroundColor(profile);
        if (!color) missing("We couldn't find a color for the %@ profile.");
        // The second argument tells text (0) from background (1); the colour chooser is opened
        // with the same two numbers.
        return SettingsCaptionStyleColorLabel(color.get(), 0);
    }
    case 20: {
        pf::Ref<PFColor> color = MA::captionProfileWindowColor(profile);
        if (!color) missing("We couldn't find a background color for the %@ profile.");
        return SettingsCaptionStyleColorLabel(color.get(), 1);
    }
    // Unlike the rows above, opacity and edge style log nothing when no value is stored; an empty
    // label simply leaves the row without one.
    case 21: return nonEmpty(SettingsCaptionStyleOpacityLabel(MA::captionProfileWindowOpacity(profile), kSettingsCaptionKindBackground));
    case 30: return nonEmpty(SettingsCaptionStyleOpacityLabel(MA::captionProfileForegroundOpacity(profile), kSettingsCaptionKindText));
    case 31: return nonEmpty(SettingsCaptionStyleEdgeStyleLabel(MA::captionProfileTextEdgeStyle(profile)));
    default: return std::nullopt;
    }
}

std::optional<int32_t> SettingsAccessibilityCaptioningEditStyleController::numberOfSectionsInList(GXListView&) { return 4; }

std::optional<int32_t> SettingsAccessibilityCaptioningEditStyleController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    // An unknown section reports no rows instead of reading past the table.
    return section >= 0 && section < 4 ? kRowsPerSection[section] : 0;
}

std::optional<pf::Ref<GXControl>> SettingsAccessibilityCaptioningEditStyleController::listSectionHeaderForSection(
    GXListView&, int32_t section) {
    // Section 0 has a null header key, so it must return here, before the key is used. The result
    // is a filled optional holding a null control, not an empty optional.
    if (section <= 0 || section >= 4) return pf::Ref<GXControl>();
    return SettingsCaptionChooserHeader(kSectionHeaders[section]);
}

std::optional<pf::Ref<GXControl>> SettingsAccessibilityCaptioningEditStyleController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    if (!validPath(path)) return pf::Ref<GXControl>();
    auto item = GXMenuItem::control();
    item->setText(SettingsLocalizedString(kRowKeys[path.section()][path.row()]));
    item->setRightJustifiedText(valueOfRow(path));
    item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    return pf::Ref<GXControl>(item);
}

// Returns false only for a null path or one outside the tables. A valid row counts as handled even
// when there is no stack to push on.
bool SettingsAccessibilityCaptioningEditStyleController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || !validPath(*path)) return false;
    if (path->section() == 0) {
        pushNameEntry();
        return true;
    }
    const std::string& profile = profileID();
    auto title = [](const char* key) { return SettingsLocalizedString(key); };
    pf::Ref<GXController> chooser;
    // Uses the same numbering as valueOfRow, so the two switches have to change together.
    switch (path->section() * 10 + path->row()) {
    case 10:
        // Style 0 is the profile's default font, and the one style for which the font chooser also
        // offers its advanced section.
        chooser = pf::make<SettingsAccessibilityCaptioningFontController>(title("WQUSettingAccessibilityCaptionStyleTextFontTitle"), profile, 0);
        break;
    case 11:
        chooser = pf::make<SettingsAccessibilityCaptioningSizeController>(title("WQUSettingAccessibilityCaptionStyleTextSizeTitle"), profile);
        break;
    case 12:
        chooser = pf::make<SettingsAccessibilityCaptioningColorController>(title("WQUSettingAccessibilityCaptionStyleTextColorTitle"), profile, 0);
        break;
    case 20:
        chooser = pf::make<SettingsAccessibilityCaptioningColorController>(
            title("WQUSettingAccessibilityCaptionStyleBackgroundColorTitle"), profile, 1);
        break;
    case 21:
        chooser = pf::make<SettingsAccessibilityCaptioningOpacityController>(
            title("WQUSettingAccessibilityCaptionStyleBackgroundOpacityTitle"), profile, 1);
        break;
    case 30:
        chooser = pf::make<SettingsAccessibilityCaptioningOpacityController>(
            title("WQUSettingAccessibilityCaptionStyleTextOpacityTitle"), profile, 0);
        break;
    case 31:
        chooser = pf::make<SettingsAccessibilityCaptioningTextEdgeController>(title("WQUSettingAccessibilityCaptionStyleTextEdgeTitle"), profile);
        break;
    case 32:
        chooser = pf::make<SettingsAccessibilityCaptioningTextHighlightController>(
            title("WQUSettingAccessibilityCaptionStyleTextHighlightTitle"), profile);
        break;
    }
    if (chooser && stack()) stack()->pushController(chooser);
    return true;
}

void SettingsAccessibilityCaptioningEditStyleController::pushNameEntry() {
    if (!stack()) return;
    auto entry = GXTextEntryController::initWithTextEntryStyle(kNameEntryStyle);
    // Kept so that textDidEndEditing knows which controller to take off the stack.
    _nameEntry = entry;
    // The entry gets a weak handle to this controller while _nameEntry holds the entry strongly,
    // so the two do not keep each other alive.
    entry->setTextFieldDelegate(pf::IWeak<GXTextFieldDelegate>(pf::Ref<SettingsAccessibilityCaptioningEditStyleController>(this)));
    const std::string name = MA::captionProfileName(profileID());
    if (!name.empty()) entry->setInitialTextEntryText(name);
    entry->setTitle(SettingsLocalizedString("WQUSettingAccessibilityCaptionStyleEditStyleDescriptionTitle"));
    entry->setSupplementaryText(SettingsLocalizedString("WQUSettingAccessibilityCaptionStyleEditStyleDescriptionSupplementaryText"));
    entry->setTextEntryHistoryClientTextEntryBehavior(kNameHistoryClient, kNameHistoryClient);
    stack()->pushController(entry);
}

// The text is copied out of the field first, because the field may go away with the entry at the
// end. Empty text leaves the stored name and the title as they were and posts nothing.
void SettingsAccessibilityCaptioningEditStyleController::textDidEndEditing(GXTextFieldControl& field) {
    // Observers of the notification or the stack change may drop the last other reference to this
    // controller, so one is held until the method returns.
    pf::Ref<SettingsAccessibilityCaptioningEditStyleController> protectedThis(this);
    const std::string typed = field.stringValue();
    if (!typed.empty()) {
        MA::setCaptionProfileName(profileID(), typed);
        // The title was fixed when the editor was made, so it has to follow the new name by hand.
        setTitle(typed);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXSettingsFacadeSubtitleSettingsChangedNotification, nullptr);
    }
    // The entry takes itself off the stack, whatever was typed.
    pf::Ref<GXController> entry = std::move(_nameEntry);
    if (entry && stack()) stack()->removeController(entry);
}
