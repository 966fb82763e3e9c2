#pragma once

#include "vaz/app/zud/formatters/Formatter.h"

namespace duzuraz::zud {

// Compact JSON. Bytes from 0x80 up pass through, so UTF-8 stays UTF-8; a double that is not
// finite has no JSON form and is written as null.
class JSONFormatter final : public Formatter {
public:
    std::string format(const Variant& value) const override;
    const char* mimeType() const override { return "application/json"; }

    // The shortest %g form with 15 significant digits, also used by the XML formatter.
    static std::string formatDouble(double value);
    static void appendEscaped(std::string& out, const std::string& text);

private:
    void append(std::string& out, const Variant& value) const;
};

}  // namespace duzuraz::zud
