#pragma once

#include "platform/base/Value.h"

#include <functional>
#include <string>

// The keyboard layout files: property lists whose "KeyDataChunks" give the glyphs of a keyboard's
// keys in key order (popup files add "KeyDataChunksIndex", the base key of each chunk). These
// turn a file's dictionary into glyph dictionaries; GXKeyboard makes keys of them. Files ship
// with the program but are read as outside data: a value of the wrong type yields no glyph
// rather than a fault.

inline constexpr const char* kGXKeyDataChunksKey = "KeyDataChunks";
inline constexpr const char* kGXKeyDataChunksIndexKey = "KeyDataChunksIndex";
inline constexpr const char* kGXGlyphTypeKey = "GlyphType";
inline constexpr const char* kGXGlyphNameKey = "GlyphName";
inline constexpr const char* kGXGlyphValueKey = "GlyphValue";
inline constexpr const char* kGXGlyphAttributesKey = "GlyphAttributes";
inline constexpr const char* kGXRawGlyphDataKey = "RawGlyphData";
inline constexpr const char* kGXGlyphTypeCharacter = "GlyphType-Character";
inline constexpr const char* kGXGlyphTypeString = "GlyphType-String";
inline constexpr const char* kGXGlyphTypeImage = "GlyphType-Image";
inline constexpr const char* kGXTextColorValuesKey = "GXTextColorValues";
inline constexpr const char* kGXForegroundColorAttributeKey = "PFForegroundColor";
inline constexpr const char* kGXNoLocalizationLabel = "NoLocalizationLabel";
inline constexpr const char* kGXSwitchInputGlyphName = "SwitchInput";

// The file as a keyboard uses it. With a base key name (popup keyboards): only the chunk the
// index gives that key, or null when it has none. Without: the file, less its first
// "SwitchInput" chunk when `removeLanguageSwitch`. Null for a file that is no dictionary.
pf::Value GXFilterKeyboardData(const pf::Value& file, const std::string* baseKeyName, bool removeLanguageSwitch);

// The chunk's attributes with "GXTextColorValues" {"red", "green", "blue", "alpha"} replaced by a
// PFColor under "PFForegroundColor".
pf::Value GXConvertGlyphAttributes(const pf::Value& attributes);

// Makes an image glyph's value from the image name and the glyph name; null for none.
using GXGlyphImageLoader = std::function<pf::Value(const std::string& imageName, const std::string& glyphName)>;
// Text lookup of a string glyph's localization label.
using GXGlyphLabelLookup = std::function<std::string(const std::string& label)>;

// The glyph dictionaries of one chunk (an array); null for a chunk of an unknown type.
pf::Value GXGlyphsForChunk(const pf::Value& chunk, const GXGlyphLabelLookup& localized,
                           const GXGlyphImageLoader& loadImage);
// Every chunk of the (filtered) file in order, as one array.
pf::Value GXGlyphsForKeyboardData(const pf::Value& data, const GXGlyphLabelLookup& localized,
                                  const GXGlyphImageLoader& loadImage);

// Keys of the action dictionaries a keyboard hands to its text-entry control; the action names are
// the control's operations.
inline constexpr const char* kGXInputActionKey = "Action";
inline constexpr const char* kGXAppendTextParameterKey = "Append Text Parameter";
inline constexpr const char* kGXFlushKey = "Flush";
inline constexpr const char* kGXSwitchKeyboardParameterKey = "Switch Keyboard Parameter";
inline constexpr const char* kGXFocusKeyboardParameterKey = "Focus Keyboard Parameter";

// The glyph name of the key that empties the field.
inline constexpr const char* kGXClearGlyphName = "Clear";

// The action of a key by its glyph name: "Back" deletes, "Space" appends a space, "Clear",
// "Done", "SwitchInput" and the domain keys have their own, "More" does nothing and any other
// name is typed as it stands. An empty name has no action.
pf::Value GXBaseActionDictionaryForKeyNamed(const std::string& name, const GXGlyphLabelLookup& localized);
