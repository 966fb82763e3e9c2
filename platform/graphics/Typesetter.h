#pragma once

#include "platform/base/Object.h"

#include <cstddef>

namespace pf {

class AttributedString;
class TextLine;

// Breaks an attributed string into lines: the suggested break at a width and lines for ranges.
class Typesetter final : public Object {
public:
    explicit Typesetter(Ref<AttributedString> text);

    // How many characters from `start` fit on a line of `width`, breaking between words where
    // possible and after a line end; at least one character while any are left.
    size_t suggestLineBreak(size_t start, double width) const;
    Ref<TextLine> lineForRange(size_t location, size_t length) const;
    const AttributedString& attributedString() const { return *_text; }

private:
    ~Typesetter() override;
    Ref<AttributedString> _text;
};

}  // namespace pf
