#pragma once

#include "vaz/app/zud/Variant.h"
#include "vaz/vurozu-core/src/Base/Noncopyable.h"

#include <string>

namespace duzuraz::zud {

class Response;

// Writes one bridge value as text. Formatters hold no state: one instance serves every thread.
class Formatter : private Noncopyable {
public:
    virtual ~Formatter() = default;
    virtual std::string format(const Variant& value) const = 0;
    virtual const char* mimeType() const = 0;

    // The map a formatter writes for a response: "type", "object" and the fields of its kind.
    static Variant::VariantMap createVariant(const Response& response);
};

}  // namespace duzuraz::zud
