/*
 * Lets the user pick the font of one caption profile for one font style, and whether the video may
 * override it. The same class serves two levels: with _fontStyle 0 it also lists seven advanced
 * styles, and selecting one pushes another instance with _fontStyle 1 to 7, which has no advanced
 * section. The font list is fetched once at construction, while _selectedFont is read again on
 * each _reloadList, so checkmarks follow the store after a reload. Choices are written straight to
 * KRXMediaAccessibility under the profile and _fontStyle.
 */
#include "apps/settings/SettingsAccessibilityCaptioningFontController.h"

#include "apps/settings/SettingsCaptionChooserSupport.h"
#include "apps/settings/SettingsCaptionStyle.h"
#include "apps/settings/SettingsCaptionSubtitlePreviewView.h"
#include "apps/settings/SettingsStrings.h"
#include "platform/base/Format.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMediaAccessibility.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

namespace MA = KRXMediaAccessibility;

namespace {

enum Section : int32_t { kFontSection = 0 };
constexpr int kMissingValueLogLevel = 4;
constexpr const char* kLogComponent = "CaptionStyle";
// Fonts are only looked up here, never drawn at this size.
constexpr double kLookupSize = 12;

// One advanced row: its label key, also used as the title of the chooser it opens, and the log
// format for when the profile has no font for that style. The position in the table matters: row 0
// stands for CaptionFontStyle 1 and row 6 for style 7, so reordering entries would attach labels
// to the wrong styles.
struct AdvancedStyle {
    const char* key;
    const char* missingFormat;
};
// Styles 1 to 7, in order.
const AdvancedStyle kAdvancedStyles[] = {
    {"WQUSettingAccessibilityCaptionStyleAdvancedMonospacedSerifLabel",
     "We couldn't find a font for the %@ profile for the monosopaced serif style."},
    {"WQUSettingAccessibilityCaptionStyleAdvancedSerifLabel", "We couldn't find a font for the %@ profile for the serif style."},
    {"WQUSettingAccessibilityCaptionStyleAdvancedMonospacedSansSerifLabel",
     "We couldn't find a font for the %@ profile for the monosopaced sans serif style."},
    {"WQUSettingAccessibilityCaptionStyleAdvancedSansSerifLabel",
     "We couldn't find a font for the %@ profile for the sans serif style."},
    {"WQUSettingAccessibilityCaptionStyleAdvancedCasualLabel", "We couldn't find a font for the %@ profile for the casual style."},
    {"WQUSettingAccessibilityCaptionStyleAdvancedScriptLabel", "We couldn't find a font for the %@ profile for the script style."},
    {"WQUSettingAccessibilityCaptionStyleAdvancedSmallCapsLabel",
     "We couldn't find a font for the %@ profile for the small caps style."},
};

// Makes the font and drops it at once; only whether a font came back counts. Both the checkmark
// and the selection depend on this test.
bool canCreateFont(const std::string& postScriptName) { return bool(pf::Font::fontWithName(postScriptName, kLookupSize)); }

}  // namespace

SettingsAccessibilityCaptioningFontController::SettingsAccessibilityCaptioningFontController(const std::string& title,
                                                                                             const std::string& profileID,
                                                                                             int64_t fontStyle)
    : SettingsAccessibilityCaptioningStyleBaseController(title, profileID),
      _fontStyle(fontStyle),
      _availableFonts(SettingsCaptionStyleFontList()) {
    // Needed here as well as in _reloadList, so that rows built before the first reload already
    // have a selection to compare with.
    readSelection();
}

void SettingsAccessibilityCaptioningFontController::readSelection() {
    _selectedFont = MA::captionProfileFontForStyle(profileID(), MA::CaptionFontStyle(_fontStyle));
}

// The selection is refreshed before the base class reloads, since the rows take their checkmarks
// from _selectedFont; the other way round they could be built from the old font.
void SettingsAccessibilityCaptioningFontController::_reloadList() {
    readSelection();
    SettingsAccessibilityCaptioningStyleBaseController::_reloadList();
}

bool SettingsAccessibilityCaptioningFontController::_videoOverridesStyle() {
    // A setting that was never stored reads as off.
    return MA::captionProfileVideoOverrideFontForStyle(profileID(), MA::CaptionFontStyle(_fontStyle)).value_or(false);
}

void SettingsAccessibilityCaptioningFontController::_toggleVideoOverridesStyle() {
    const auto style = MA::CaptionFontStyle(_fontStyle);
    // The stored optional goes to the helper as it is, not through _videoOverridesStyle, which
    // would turn a missing setting into false and hide the difference.
    MA::setCaptionProfileVideoOverrideFontForStyle(
        profileID(), style, SettingsCaptionToggledVideoOverride(MA::captionProfileVideoOverrideFontForStyle(profileID(), style)));
}

std::optional<int32_t> SettingsAccessibilityCaptioningFontController::numberOfSectionsInList(GXListView&) {
    // The advanced section exists only for style 0, which keeps the nesting to one level. The row,
    // header and selection methods repeat the same test and must agree with this count.
    return _fontStyle == 0 ? 3 : 2;
}

std::optional<int32_t> SettingsAccessibilityCaptioningFontController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    // Rows in this section are indexes into _availableFonts, which does not change after
    // construction, so the count and the lookups stay in step.
    if (section == kFontSection) return int32_t(_availableFonts.count());
    if (section == kSettingsCaptionChooserVideoOverrideSection) return 1;
    return section == kAdvancedSection && _fontStyle == 0 ? int32_t(std::size(kAdvancedStyles)) : 0;
}

std::optional<pf::Ref<GXControl>> SettingsAccessibilityCaptioningFontController::listSectionHeaderForSection(GXListView&,
                                                                                                            int32_t section) {
    if (section == kSettingsCaptionChooserVideoOverrideSection)
        return SettingsCaptionChooserHeader(kSettingsCaptionVideoOverrideDividerKey);
    if (section == kAdvancedSection && _fontStyle == 0)
        return SettingsCaptionChooserHeader("WQUSettingAccessibilityCaptionStyleAdvancedDividerLabel");
    return pf::Ref<GXControl>();
}

// Builds one of three kinds of row: the override switch, an advanced style with its current font
// at the right, or a font drawn in its own face. A path that fits none of them gives a null
// control.
std::optional<pf::Ref<GXControl>> SettingsAccessibilityCaptioningFontController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    if (path.section() == kSettingsCaptionChooserVideoOverrideSection && path.row() == 0)
        return pf::Ref<GXControl>(_videoOverridesStyleMenuItem());
    // Negative rows leave here, before the casts to size_t below would turn them into huge
    // numbers.
    if (path.row() < 0) return pf::Ref<GXControl>();
    if (path.section() == kAdvancedSection && _fontStyle == 0 && size_t(path.row()) < std::size(kAdvancedStyles)) {
        const AdvancedStyle& style = kAdvancedStyles[path.row()];
        auto item = GXMenuItem::control();
        item->setText(SettingsLocalizedString(style.key));
        // Rows count from 0 and advanced styles from 1: row 2, monospaced sans serif, reads style
        // 3.
        std::optional<std::string> stored = MA::captionProfileFontForStyle(profileID(), MA::CaptionFontStyle(path.row() + 1));
        if (!stored) _KRXLog(kMissingValueLogLevel, kLogComponent, style.missingFormat, profileID());
        // The right-hand text stays unset both when no font is stored and when the stored one
        // cannot be made, but only the first case is logged.
        auto font = stored ? pf::Font::fontWithName(*stored, kLookupSize) : nullptr;
        if (font) item->setRightJustifiedText(font->resolvedFaceName());
        item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
        return pf::Ref<GXControl>(item);
    }
    if (path.section() != kFontSection || size_t(path.row()) >= _availableFonts.count()) return pf::Ref<GXControl>();

    const pf::Value& entry = _availableFonts[size_t(path.row())];
    const std::string postScriptName = entry[kSettingsCaptionsFontPostScriptNameKey].stringValue();
    const std::string displayName = entry[kSettingsCaptionsFontDisplayNameKey].stringValue();
    // The default font is recognised by its display name, so this comparison relies on the list
    // and SettingsCaptionStyleDefaultFontName giving the same text.
    const bool isDefault = displayName == SettingsCaptionStyleDefaultFontName();
    const std::string text = isDefault ? pf::format("%@ (%@)", displayName,
                                                    SettingsLocalizedString("WQUSettingAccessibilityCaptioningStyleDefaultLabel"))
                                       : displayName;
    // The size comes from the theme's menu text, so a row changes typeface but keeps the size of
    // ordinary menu items.
    const double pointSize = GXThemeInfo::sharedTheme()->menuItemTextAttributes()[pf::kTextFontSizeAttribute].doubleValue();
    // With a stored font, the row is checked if its PostScript name matches and the font can be
    // made; without one, the default row is checked. A stored font that is not in the list leaves
    // every row unchecked.
    const bool checked = _selectedFont ? canCreateFont(postScriptName) && *_selectedFont == postScriptName : isDefault;
    // Made with empty text because the label is set next with attributes, in the row's own font.
    auto item = SettingsCaptionChooserValueRow(std::string(), checked);
    item->setTextWithAttributes(text, GXTextAttributesWithFontName(postScriptName, float(pointSize), nullptr, 0, 3));
    return pf::Ref<GXControl>(item);
}

// Returns true for a row it recognises even if nothing changes, as when there is no stack or the
// font cannot be made. False is left for a null path, a negative row or a row outside the
// sections.
bool SettingsAccessibilityCaptioningFontController::listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path || path->row() < 0) return false;
    // Storing a setting or pushing a screen can run other code that lets go of this controller, so
    // a reference is held until the method returns.
    pf::Ref<SettingsAccessibilityCaptioningFontController> protectedThis(this);
    if (path->section() == kSettingsCaptionChooserVideoOverrideSection) {
        _toggleVideoOverridesStyle();
        return true;
    }
    if (path->section() == kAdvancedSection && _fontStyle == 0 && size_t(path->row()) < std::size(kAdvancedStyles)) {
        if (!stack()) return true;
        // The new chooser gets the same profile and style row + 1, so selecting row 0 opens the
        // fonts for style 1. As that style is not 0, it offers no further advanced rows.
        stack()->pushController(pf::make<SettingsAccessibilityCaptioningFontController>(
            SettingsLocalizedString(kAdvancedStyles[path->row()].key), profileID(), int64_t(path->row() + 1)));
        return true;
    }
    if (path->section() != kFontSection || size_t(path->row()) >= _availableFonts.count()) return false;
    const std::string postScriptName = _availableFonts[size_t(path->row())][kSettingsCaptionsFontPostScriptNameKey].stringValue();
    // A face the box cannot make is not written: the renderer could not draw it.
    if (!canCreateFont(postScriptName)) return true;
    // Written under this chooser's own style, so a choice made at the advanced level leaves the
    // default font, style 0, alone.
    MA::setCaptionProfileFontForStyle(profileID(), postScriptName, MA::CaptionFontStyle(_fontStyle));
    list.reloadItemAtIndexPath(*path);
    return true;
}

// Shows a hint in the preview while the focus is in the advanced section and clears it elsewhere,
// including when the path is null. The text already in the label serves as the state, so moving
// between two advanced rows sets nothing again.
bool SettingsAccessibilityCaptioningFontController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    SettingsCaptionSubtitlePreviewView* preview = previewView();
    const bool hasText = !preview->instructionsLabel()->text().empty();
    if (path && path->section() == kAdvancedSection) {
        if (!hasText)
            preview->setInstructionTextWithAttributes(
                SettingsLocalizedString("WQUSettingAccessibilityCaptionStyleAdvancedFontOptionsInstructionLabel"),
                GXThemeInfo::sharedTheme()->promptTextAttributes());
    } else if (hasText) {
        preview->setInstructionTextWithAttributes(std::nullopt, GXThemeInfo::sharedTheme()->promptTextAttributes());
    }
    return false;
}
