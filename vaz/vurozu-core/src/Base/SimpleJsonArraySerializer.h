#pragma once

#include <string>
#include <vector>

namespace duzuraz::DURAdiroz {

// The JSON text of a list of flat records (the list-valued tags of playback logging).
class SimpleJsonArraySerializer {
public:
    struct SimpleObj {
        SimpleObj(const std::string& name, const std::string& value, bool nested = false)
            : name(name), value(value), nested(nested) {}
        std::string name;
        std::string value;
        // The value is an array this serializer wrote; no text is trusted to be JSON.
        bool nested = false;
    };

    // "" for no records; digits-only values and nested arrays are written bare, everything else
    // (a name that begins with "[" included) as an escaped string.
    static std::string toJsonString(const std::vector<std::vector<SimpleObj>>& records);
    static bool isInteger(const std::string& text);
};

}  // namespace duzuraz::DURAdiroz
