#pragma once

#include "vaz/app/zud/Variant.h"

#include <string>

namespace duzuraz::zud {

class StringMap;

// One bridge request as the objects see it: the arguments of its query, read by name. An
// argument counts as present when its key came with "=" (with decoding, every argument has).
class Request {
public:
    explicit Request(const StringMap* arguments) : mArguments(arguments) {}

    // A ZUD::TransactionType: 0 without "object", 1 with "method", else 2 or 3 with "property"
    // (by hasPropertyValue), else 0.
    int type() const;
    // Whether a key is exactly "value", with or without "=".
    bool hasPropertyValue() const;
    // A String of the first argument of that name, or null.
    Variant value(const std::string& name) const;
    // The argument read with the Variant accessor of the type; a missing one gives the default
    // with ok false.
    template <typename T>
    T value(const std::string& name, bool* ok, const T& defaultValue) const {
        return value(name).template value<T>(ok, defaultValue);
    }

    const StringMap* arguments() const { return mArguments; }

private:
    const StringMap* mArguments;
};

}  // namespace duzuraz::zud
