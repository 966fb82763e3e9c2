#pragma once

#include "platform/base/Object.h"

#include <string>

namespace pf {

// The transition into one effect container: "Name" or "Name/Direction", the preset giving the
// direction when the ID has none ("ToLeft" by default).
class SlideshowTransition final : public Object {
public:
    explicit SlideshowTransition(std::string transitionID = "Dissolve") : _id(std::move(transitionID)) {}

    const std::string& transitionID() const { return _id; }
    void setTransitionID(std::string id) { _id = std::move(id); }
    const std::string& presetID() const { return _preset; }
    void setPresetID(std::string preset) { _preset = std::move(preset); }

    std::string name() const { return _id.substr(0, _id.find('/')); }
    // "ToLeft", "ToRight", "ToTop" or "ToBottom".
    std::string direction() const {
        size_t slash = _id.find('/');
        std::string direction = slash == std::string::npos ? _preset : _id.substr(slash + 1);
        return direction.empty() || direction == "Default" ? "ToLeft" : direction;
    }

private:
    std::string _id;
    std::string _preset;
};

}  // namespace pf
