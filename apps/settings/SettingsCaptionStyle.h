#pragma once

#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>

class PFColor;
namespace pf {
class Font;
}

// The defaults of a caption style, the caption fonts on offer and the label each style value
// shows in the caption-style editors. Plain functions; only the font list keeps state, built once.
// Any thread.

// Caption elements, the `kind` of the opacity functions.
inline constexpr int32_t kSettingsCaptionKindText = 0;
inline constexpr int32_t kSettingsCaptionKindBackground = 1;
inline constexpr int32_t kSettingsCaptionKindWindow = 2;

// The keys of one font entry: the name shown, and the face name fonts are matched by.
inline constexpr const char* kSettingsCaptionsFontDisplayNameKey = "CaptionsFontDisplayName";
inline constexpr const char* kSettingsCaptionsFontPostScriptNameKey = "CaptionsFontPostScriptName";

// Defaults.
std::string SettingsCaptionStyleDefaultFontName();
// Black for a background element (background or window, a nonzero flag), white for the text.
PFColor* SettingsCaptionStyleDefaultColor(int32_t isBackground);
// The text opaque, the window clear, the background (and any other kind) half transparent.
double SettingsCaptionStyleDefaultOpacity(int32_t kind);
int64_t SettingsCaptionStyleDefaultEdgeStyle();
double SettingsCaptionStyleDefaultTextScale();

// The six font entries (dictionaries of the two keys above), in the order the editors list them;
// the third is the box's monospaced face.
const pf::Value& SettingsCaptionStyleFontList();
// Builds the list; runs once, whichever thread calls first. SettingsCaptionStyleFontList() calls it.
void SettingsCaptionStyleBuildFontList();
// The display name of the entry whose face name is this one (the last such entry), none when no
// entry has it; no face at all is the default font, "Helvetica".
std::optional<std::string> SettingsCaptionStyleFontDisplayName(const std::optional<std::string>& postScriptName);
// The same for a font, by the face name it was made with.
std::optional<std::string> SettingsCaptionStyleFontDisplayName(const pf::Font& font);

// Labels, from the Settings table; none for a value the editors do not offer. An absent value
// counts as the element's default.
std::optional<std::string> SettingsCaptionStyleTextSizeLabel(std::optional<double> scale);
std::optional<std::string> SettingsCaptionStyleColorLabel(const PFColor* color, int32_t isBackground);
std::optional<std::string> SettingsCaptionStyleOpacityLabel(std::optional<double> opacity, int32_t kind);
std::optional<std::string> SettingsCaptionStyleEdgeStyleLabel(std::optional<int64_t> edgeStyle);
