#pragma once

#include <string>
#include <vector>

class GXControl;
namespace pf {
class Value;
}

// What the screen reader says for several labels at once: the non-empty ones, in order, joined
// with ", " (the list's length is the count of labels; a missing one is an empty string).
std::string GXAXJoinLabels(const std::vector<std::string>& labels);
template <typename... Labels>
    requires(sizeof...(Labels) > 0)
std::string GXAXJoinLabels(const std::string& first, const Labels&... rest) {
    return GXAXJoinLabels(std::vector<std::string>{first, std::string(rest)...});
}
// The same over an array: strings as they are, controls by their accessibility labels (null
// entries are skipped).
inline std::string GXAXJoinLabelsInArray(const std::vector<std::string>& labels) { return GXAXJoinLabels(labels); }
std::string GXAXJoinLabelsInArray(const std::vector<const GXControl*>& controls);
// Over an array value: a string contributes itself, any other element its accessibility label
// when it answers one (an image, a control), and nothing otherwise.
std::string GXAXJoinLabelsInValueArray(const pf::Value& array);
