#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace pf {

// The keys the text layer reads from a run's attribute dictionary.
inline constexpr const char* kTextFontNameAttribute = "GXFontName";           // string
inline constexpr const char* kTextFontSizeAttribute = "GXFontPointSize";      // number
inline constexpr const char* kTextFontAttribute = "PFFont";                   // pf::Font, wins over the two above
inline constexpr const char* kTextForegroundColorAttribute = "PFForegroundColor";  // PFColor
inline constexpr const char* kTextAlignmentAttribute = "GXTextAlignmentKey";  // 0 left, 1 right, 2 centre, 3 justified
inline constexpr const char* kTextLineBreakModeAttribute = "GXLineBreakModeKey";  // 0 word … 5 middle
inline constexpr const char* kTextShadowOffsetAttribute = "GXShadowOffset";
inline constexpr const char* kTextShadowColorAttribute = "GXShadowColor";
inline constexpr const char* kTextShadowBlurAttribute = "GXShadowBlurAmountKey";
inline constexpr const char* kTextKernAttribute = "PFKern";                   // number: points added between characters
inline constexpr const char* kTextStrokeColorAttribute = "PFStrokeColor";     // PFColor
// Percent of the point size; positive strokes the outline only, negative strokes and fills.
inline constexpr const char* kTextStrokeWidthAttribute = "PFStrokeWidth";
// A dictionary of paragraph settings ("lineSpacing": points) that travels with the text to
// whoever draws it; the box's typesetter spaces lines by their fonts' leading alone, so that a
// limit of lines given as a height keeps holding that many lines.
inline constexpr const char* kTextParagraphStyleAttribute = "PFParagraphStyle";
inline constexpr const char* kTextParagraphLineSpacingKey = "lineSpacing";

// Text with an attribute dictionary per run of characters. Indexes and lengths count UTF-16
// units, as the typesetting code does.
class AttributedString final : public Object {
public:
    struct Run {
        size_t length;
        Value attributes;
    };

    explicit AttributedString(std::string text = {}, Value attributes = Value::dictionary());
    static Ref<AttributedString> withString(std::string text, Value attributes = Value::dictionary());
    Ref<AttributedString> copy() const;

    const std::string& string() const { return _text; }
    size_t length() const { return _length; }
    const std::vector<Run>& runs() const { return _runs; }

    // The attributes at `index` and the run they hold over; empty beyond the end.
    const Value& attributesAtIndex(size_t index, size_t* runStart = nullptr, size_t* runLength = nullptr) const;
    void setAttributesInRange(const Value& attributes, size_t location, size_t length);
    void addAttributeInRange(std::string_view key, const Value& value, size_t location, size_t length);
    // The new text takes the attributes of the first replaced character (or the one before).
    void replaceCharactersInRange(size_t location, size_t length, std::string_view text);
    Ref<AttributedString> attributedSubstring(size_t location, size_t length) const;
    void append(const AttributedString& other);

    // The UTF-8 byte offset of a UTF-16 index (clamped to the end).
    size_t byteOffset(size_t index) const;
    // The UTF-16 index of a UTF-8 byte offset.
    size_t utf16Index(size_t byteOffset) const;

    bool isEqual(const Object& other) const override;
    std::string description() const override;

private:
    ~AttributedString() override = default;
    void splitAt(size_t index);
    void coalesce();

    std::string _text;
    size_t _length = 0;
    std::vector<Run> _runs;
};

}  // namespace pf
