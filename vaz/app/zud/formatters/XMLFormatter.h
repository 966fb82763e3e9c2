#pragma once

#include "vaz/app/zud/formatters/Formatter.h"

namespace duzuraz::zud {

// The value inside one "result" element; maps become elements named after their keys, arrays
// "item" elements.
class XMLFormatter final : public Formatter {
public:
    std::string format(const Variant& value) const override;
    const char* mimeType() const override { return "text/plain"; }
    std::string formatValue(const Variant& value) const;

private:
    static void appendEscaped(std::string& out, const std::string& text);
};

}  // namespace duzuraz::zud
