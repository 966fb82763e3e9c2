/*
 * Turns a layout file's dictionary into the glyph dictionaries that keys are made from, and maps
 * glyph names to input actions. A file is first filtered, to one popup chunk or to the whole
 * layout, and its chunks are then expanded in order into one flat array. Actions depend on the
 * glyph name alone, not on the displayed value. The functions share no state and return new
 * values, leaving their inputs as they were.
 */
#include "ui/textentry/GXKeyboardLayoutData.h"

#include "platform/base/Strings.h"
#include "platform/graphics/PFColor.h"

#include <algorithm>

pf::Value GXFilterKeyboardData(const pf::Value& file, const std::string* baseKeyName, bool removeLanguageSwitch) {
    if (!file.isDictionary()) return pf::Value();
    // Starting from a copy carries the file's other entries through to the result.
    pf::Value::Dictionary data = file.dictionaryValue();
    const pf::Value chunks = file[kGXKeyDataChunksKey];
    // This branch returns on every path, so removeLanguageSwitch has no effect when a base key is
    // given.
    if (baseKeyName) {
        const auto& names = file[kGXKeyDataChunksIndexKey].arrayValue();
        auto found = std::find_if(names.begin(), names.end(),
                                  [&](const pf::Value& name) { return name.isString() && name.stringValue() == *baseKeyName; });
        if (found == names.end()) return pf::Value();
        const size_t index = size_t(found - names.begin());
        // The index and the chunks are parallel arrays: if the index is {"a", "e"}, "e" selects
        // chunk 1. An index longer than the chunk list gives null here instead of reading past the
        // end.
        if (index >= chunks.arrayValue().size()) return pf::Value();
        data[kGXKeyDataChunksKey] = pf::Value::array({chunks.arrayValue()[index]});
        // The index no longer lines up with an array of one chunk, so it is dropped.
        data.erase(kGXKeyDataChunksIndexKey);
        return pf::Value(std::move(data));
    }
    if (removeLanguageSwitch) {
        pf::Value::Array kept = chunks.arrayValue();
        auto found = std::find_if(kept.begin(), kept.end(), [](const pf::Value& chunk) {
            return chunk[kGXGlyphNameKey].isString() && chunk[kGXGlyphNameKey].stringValue() == kGXSwitchInputGlyphName;
        });
        // Without a match the copied data keeps its chunks as they are; a second matching chunk
        // would stay too.
        if (found != kept.end()) {
            kept.erase(found);
            data[kGXKeyDataChunksKey] = pf::Value(std::move(kept));
        }
    }
    return pf::Value(std::move(data));
}

pf::Value GXConvertGlyphAttributes(const pf::Value& attributes) {
    pf::Value::Dictionary converted = attributes.dictionaryValue();
    auto colour = converted.find(kGXTextColorValuesKey);
    if (colour == converted.end()) return pf::Value(std::move(converted));
    // Taken before the erase, which destroys the entry and invalidates the iterator.
    const pf::Value values = colour->second;
    converted.erase(colour);
    // A colour entry of another type is removed with nothing put in its place.
    if (values.isDictionary())
        converted[kGXForegroundColorAttributeKey] =
            PFColor::colorWithRGBA(values["red"].doubleValue(), values["green"].doubleValue(),
                                   values["blue"].doubleValue(), values["alpha"].doubleValue());
    return pf::Value(std::move(converted));
}

namespace {

pf::Value glyph(const char* type, const std::string& name, pf::Value value, const pf::Value& attributes) {
    pf::Value::Dictionary glyph{{kGXGlyphTypeKey, type}, {kGXGlyphNameKey, name}, {kGXGlyphValueKey, std::move(value)}};
    // Image glyphs pass null attributes, and their dictionaries then have no attributes entry.
    if (!attributes.isNull()) glyph[kGXGlyphAttributesKey] = attributes;
    return pf::Value(std::move(glyph));
}

}  // namespace

// The chunk's type decides how its raw data is read: text split into characters, an array of named
// strings, or one image name. Attributes are converted once and shared by all glyphs of the chunk.
pf::Value GXGlyphsForChunk(const pf::Value& chunk, const GXGlyphLabelLookup& localized,
                           const GXGlyphImageLoader& loadImage) {
    const std::string& type = chunk[kGXGlyphTypeKey].stringValue();
    const pf::Value raw = chunk[kGXRawGlyphDataKey];
    pf::Value::Array glyphs;
    if (type == kGXGlyphTypeCharacter) {
        const pf::Value attributes = GXConvertGlyphAttributes(chunk[kGXGlyphAttributesKey]);
        // A letter with its combining marks, or a pair of surrogates, is one key.
        for (const auto& sequence : pf::composedCharacterSequences(raw.stringValue()))
            glyphs.push_back(glyph(kGXGlyphTypeCharacter, sequence, sequence, attributes));
    } else if (type == kGXGlyphTypeString) {
        const pf::Value attributes = GXConvertGlyphAttributes(chunk[kGXGlyphAttributesKey]);
        for (const auto& entry : raw.arrayValue()) {
            // The label affects only the displayed value. The glyph name stays RawGlyphDataName in
            // every language, so an action chosen by name does not change with the translation.
            const std::string& label = entry["RawGlyphDataLocalizationLabel"].stringValue();
            std::string value = label == kGXNoLocalizationLabel || !localized ? entry["RawGlyphDataString"].stringValue()
                                                                               : localized(label);
            glyphs.push_back(glyph(kGXGlyphTypeString, entry["RawGlyphDataName"].stringValue(), std::move(value), attributes));
        }
    } else if (type == kGXGlyphTypeImage) {
        const std::string& imageName = raw.stringValue();
        const std::string& name = chunk[kGXGlyphNameKey].stringValue();
        // A chunk without a glyph name hands the image name to the loader in its place, though the
        // glyph dictionary keeps the empty name. No image name, no loader or a null image gives an
        // empty array.
        pf::Value image = imageName.empty() || !loadImage ? pf::Value() : loadImage(imageName, name.empty() ? imageName : name);
        if (!image.isNull()) glyphs.push_back(glyph(kGXGlyphTypeImage, name, std::move(image), pf::Value()));
    } else {
        // Null marks an unknown type, as distinct from the empty array of a known type that yields
        // no glyphs.
        return pf::Value();
    }
    return pf::Value(std::move(glyphs));
}

pf::Value GXGlyphsForKeyboardData(const pf::Value& data, const GXGlyphLabelLookup& localized,
                                  const GXGlyphImageLoader& loadImage) {
    pf::Value::Array glyphs;
    for (const auto& chunk : data[kGXKeyDataChunksKey].arrayValue()) {
        const pf::Value some = GXGlyphsForChunk(chunk, localized, loadImage);
        for (const auto& one : some.arrayValue()) glyphs.push_back(one);
    }
    return pf::Value(std::move(glyphs));
}

pf::Value GXBaseActionDictionaryForKeyNamed(const std::string& name, const GXGlyphLabelLookup& localized) {
    using pf::Value;
    // No action is an empty dictionary, not null.
    if (name.empty() || name == "More") return Value::dictionary();
    if (name == "Back") return Value::dictionary({{kGXInputActionKey, "_inputActionDeleteText:"}});
    if (name == "Space")
        return Value::dictionary({{kGXInputActionKey, "_inputActionAppendText:"}, {kGXAppendTextParameterKey, " "}});
    if (name == "Clear") return Value::dictionary({{kGXInputActionKey, "_inputActionClearText:"}, {kGXFlushKey, true}});
    if (name == "Done") return Value::dictionary({{kGXInputActionKey, "_inputActionEscape:"}});
    if (name == kGXSwitchInputGlyphName) return Value::dictionary({{kGXInputActionKey, "_inputActionSwitchInputMethod:"}});
    static const std::pair<const char*, const char*> kDomains[] = {
        {".com", "TextInputCOMLabel"}, {".net", "TextInputNETLabel"}, {".edu", "TextInputEDULabel"}, {".org", "TextInputORGLabel"}};
    // With a lookup, ".com" appends the text found for "TextInputCOMLabel"; without one it appends
    // ".com" itself.
    for (const auto& [domain, label] : kDomains)
        if (name == domain)
            return Value::dictionary({{kGXInputActionKey, "_inputActionAppendText:"},
                                      {kGXAppendTextParameterKey, localized ? localized(label) : std::string(domain)},
                                      {kGXFlushKey, true}});
    // For example, "a" gives the append action with the parameter "a" and the flush entry set,
    // which "Space" and "Back" do not carry.
    return Value::dictionary({{kGXInputActionKey, "_inputActionAppendText:"}, {kGXAppendTextParameterKey, name}, {kGXFlushKey, true}});
}
