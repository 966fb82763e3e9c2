/*
 * Supplies the caption-style defaults and turns stored style values into localized names by
 * looking them up in fixed tables. Each label function first replaces an absent value with the
 * matching default, then searches, so a missing setting and an explicitly stored default read the
 * same. A value outside its table gives no label rather than the nearest one. The font list is the
 * one piece of shared state: it is filled under a once flag, and readers reach it through
 * SettingsCaptionStyleFontList(), which makes sure it is built first.
 */
#include "apps/settings/SettingsCaptionStyle.h"

#include "apps/settings/SettingsStrings.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/PFColor.h"
#include "ui/core/theme/GXColors.h"

#include <mutex>

namespace {

// Also written out as the display name of the first font entry below; change both together, or the
// default font will be shown under a name the list lacks.
constexpr const char* kDefaultFontName = "Helvetica";
// Counts from 1, as SettingsCaptionStyleEdgeStyleLabel() does: 5 picks keys[4], the drop shadow
// label.
constexpr int64_t kDropShadowEdgeStyle = 5;

// A value of a fixed table and its label key. Values are compared exactly: the editors store
// the very numbers they offer.
struct ValueLabel {
    double value;
    const char* key;
};

// Taking the table as an array reference lets N be deduced, so a row added to a table is searched
// without a count to update.
template <size_t N> std::optional<std::string> labelFor(double value, const ValueLabel (&table)[N]) {
    for (const ValueLabel& entry : table)
        if (entry.value == value) return SettingsLocalizedString(entry.key);
    return std::nullopt;
}

pf::Value fontEntry(const std::string& displayName, const std::string& postScriptName) {
    return pf::Value::dictionary({{kSettingsCaptionsFontDisplayNameKey, pf::Value(displayName)},
                                  {kSettingsCaptionsFontPostScriptNameKey, pf::Value(postScriptName)}});
}

std::once_flag& fontListOnce() {
    static std::once_flag once;
    return once;
}

pf::Value& fontList() {
    // Allocated once and not freed, so references handed out by SettingsCaptionStyleFontList()
    // stay valid even while other statics are destroyed at exit.
    static auto* list = new pf::Value(pf::Value::array());
    return *list;
}

}  // namespace

std::string SettingsCaptionStyleDefaultFontName() { return kDefaultFontName; }

PFColor* SettingsCaptionStyleDefaultColor(int32_t isBackground) {
    return isBackground ? GXColorBlack() : GXColorWhite();
}

double SettingsCaptionStyleDefaultOpacity(int32_t kind) {
    if (kind == kSettingsCaptionKindText) return 1.0;
    if (kind == kSettingsCaptionKindWindow) return 0.0;
    return 0.5;
}

int64_t SettingsCaptionStyleDefaultEdgeStyle() { return kDropShadowEdgeStyle; }

double SettingsCaptionStyleDefaultTextScale() { return 1.0; }

void SettingsCaptionStyleBuildFontList() {
    std::call_once(fontListOnce(), [] {
        pf::Font::Face monospaced = pf::Font::regularFaceForGenericFamily("monospace");
        // Without any monospaced face the entry still names one, so the list keeps its six places.
        if (monospaced.family.empty()) monospaced = {"Courier", "Courier"};
        // Filled as a local and assigned at the end. Should an append throw, call_once leaves the
        // flag unset, and the next caller starts again from an empty list instead of adding to a
        // half-built one.
        pf::Value list = pf::Value::array();
        list.append(fontEntry("Helvetica", "HelveticaNeue"));
        list.append(fontEntry("Courier", "Courier"));
        list.append(fontEntry(monospaced.family, monospaced.postScriptName));
        list.append(fontEntry("Trebuchet", "TrebuchetMS"));
        list.append(fontEntry("Avenir", "Avenir-Roman"));
        list.append(fontEntry("Copperplate", "Copperplate"));
        fontList() = list;
    });
}

const pf::Value& SettingsCaptionStyleFontList() {
    // call_once makes concurrent callers wait until the build is done, which is why the list can
    // then be read without a lock.
    SettingsCaptionStyleBuildFontList();
    return fontList();
}

std::optional<std::string> SettingsCaptionStyleFontDisplayName(const std::optional<std::string>& postScriptName) {
    if (!postScriptName) return std::string(kDefaultFontName);
    std::optional<std::string> found;
    const pf::Value& list = SettingsCaptionStyleFontList();
    // The loop runs to the end on purpose, so a later entry replaces an earlier match. If the
    // monospaced face is itself "Courier", entries two and three both match and the third one's
    // name is returned.
    for (size_t i = 0; i < list.count(); ++i)
        if (list[i][kSettingsCaptionsFontPostScriptNameKey].stringValue() == *postScriptName)
            found = list[i][kSettingsCaptionsFontDisplayNameKey].stringValue();
    return found;
}

std::optional<std::string> SettingsCaptionStyleFontDisplayName(const pf::Font& font) {
    return SettingsCaptionStyleFontDisplayName(std::optional<std::string>(font.name()));
}

std::optional<std::string> SettingsCaptionStyleTextSizeLabel(std::optional<double> scale) {
    static const ValueLabel sizes[] = {
        {0.5, "WQUSettingAccessibilityCaptionStyleTextSizeSmall"},
        {1.0, "WQUSettingAccessibilityCaptionStyleTextSizeMedium"},
        {1.5, "WQUSettingAccessibilityCaptionStyleTextSizeLarge"},
        {2.0, "WQUSettingAccessibilityCaptionStyleTextSizeExtraLarge"},
    };
    // An absent scale becomes 1.0 and reads as Medium; 1.25 is in no row and gives no label.
    return labelFor(scale.value_or(SettingsCaptionStyleDefaultTextScale()), sizes);
}

std::optional<std::string> SettingsCaptionStyleColorLabel(const PFColor* color, int32_t isBackground) {
    struct ColorLabel {
        // Holds the function, not its result, so the colours are asked for during a lookup and not
        // when the static table is set up.
        PFColor* (*color)();
        const char* key;
    };
    static const ColorLabel colors[] = {
        {GXColorWhite, "WQUSettingAccessibilityCaptionStyleColorWhite"},
        {GXColorCyan, "WQUSettingAccessibilityCaptionStyleColorCyan"},
        {GXColorBlue, "WQUSettingAccessibilityCaptionStyleColorBlue"},
        {GXColorGreen, "WQUSettingAccessibilityCaptionStyleColorGreen"},
        {GXColorYellow, "WQUSettingAccessibilityCaptionStyleColorYellow"},
        {GXColorMagenta, "WQUSettingAccessibilityCaptionStyleColorMagenta"},
        {GXColorRed, "WQUSettingAccessibilityCaptionStyleColorRed"},
        {GXColorBlack, "WQUSettingAccessibilityCaptionStyleColorBlack"},
    };
    // With no colour and a nonzero isBackground, the default is black and the last row supplies
    // the label.
    const PFColor* shown = color ? color : SettingsCaptionStyleDefaultColor(isBackground);
    for (const ColorLabel& entry : colors)
        if (entry.color()->isEqual(*shown)) return SettingsLocalizedString(entry.key);
    return std::nullopt;
}

std::optional<std::string> SettingsCaptionStyleOpacityLabel(std::optional<double> opacity, int32_t kind) {
    static const ValueLabel textOpacities[] = {
        {1.0, "WQUSettingAccessibilityCaptionStyleOpacityOpaqueLabel"},
        {0.5, "WQUSettingAccessibilityCaptionStyleOpacitySemiTransparentLabel"},
        {0.25, "WQUSettingAccessibilityCaptionStyleOpacityTransparentLabel"},
    };
    static const ValueLabel percentages[] = {
        {0.0, "WQUSettingAccessibilityCaptionStyleOpacity0"},
        {0.25, "WQUSettingAccessibilityCaptionStyleOpacity25"},
        {0.5, "WQUSettingAccessibilityCaptionStyleOpacity50"},
        {0.75, "WQUSettingAccessibilityCaptionStyleOpacity75"},
        {1.0, "WQUSettingAccessibilityCaptionStyleOpacity100"},
    };
    // The default depends on the kind, so it has to be filled in before a table is chosen: an
    // absent window opacity becomes 0.0 and finds the first percentage row.
    double value = opacity.value_or(SettingsCaptionStyleDefaultOpacity(kind));
    // The same number can read differently by kind: 0.5 is semi-transparent for the text but the
    // 50 label for a background, while 0.75 has a label only outside the text.
    return kind == kSettingsCaptionKindText ? labelFor(value, textOpacities) : labelFor(value, percentages);
}

std::optional<std::string> SettingsCaptionStyleEdgeStyleLabel(std::optional<int64_t> edgeStyle) {
    static const char* const keys[] = {
        "WQUSettingAccessibilityCaptionStyleTextEdgeStyleNone",
        "WQUSettingAccessibilityCaptionStyleTextEdgeStyleRaised",
        "WQUSettingAccessibilityCaptionStyleTextEdgeStyleDepressed",
        "WQUSettingAccessibilityCaptionStyleTextEdgeStyleUniform",
        "WQUSettingAccessibilityCaptionStyleTextEdgeStyleDropShadow",
    };
    int64_t style = edgeStyle.value_or(SettingsCaptionStyleDefaultEdgeStyle());
    // Guards the array index below: styles 1 to 5 map to keys[0] to keys[4], and 0 would read
    // before the array.
    if (style < 1 || style > 5) return std::nullopt;
    return SettingsLocalizedString(keys[style - 1]);
}
