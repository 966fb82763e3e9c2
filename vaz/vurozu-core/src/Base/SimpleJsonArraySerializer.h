#pragma once

#include <string>
#include <vector>

namespace duzuraz::DURAdiroz {

// The JSON text of a list of flat records (the list-valued tags of playback logging).
class SimpleJsonArraySerializer {
public:
    struct SimpleObj {
        SimpleObj(const std::string& name, const std::string& value) : name(name), value(value) {}
        std::string name;
        std::string value;
    };

    // "" for no records; digits-only values and values that are themselves array texts (they
    // begin with "[") are written bare, the rest as strings.
    static std::string toJsonString(const std::vector<std::vector<SimpleObj>>& records);
    static bool isInteger(const std::string& text);
};

}  // namespace duzuraz::DURAdiroz
