#pragma once

#include "platform/base/Geometry.h"

#include <functional>
#include <string>
#include <vector>

class GXControl;

namespace vimmera {

// A control as a test compares it: what it is, where it is (in its parent's coordinates, y up),
// what it says and whether it can be seen, with the same for its children in subview order.
struct ControlSnapshot {
    std::string className;
    std::string name;
    pf::Rect frame;
    std::string text;
    bool hidden = false;
    // Drawn fully transparent: in the tree and not hidden, yet nothing of it shows.
    bool clear = false;
    bool focused = false;
    // It draws a picture of its own (an image control, a loading image control or a button's
    // image part holding one).
    bool picture = false;
    // An image control whose load of this image failed, showing the missing-artwork fallback.
    std::string missingArtwork;
    std::vector<ControlSnapshot> children;

    // Depth first, this one included; null when none matches.
    const ControlSnapshot* findClass(const std::string& className) const;
    const ControlSnapshot* findName(const std::string& name) const;
    const ControlSnapshot* findText(const std::string& text) const;
    // Every text of the visible controls, depth first.
    std::vector<std::string> visibleTexts() const;
    // One line per control, children indented by two blanks:
    //   ClassName "name" (x, y, w x h) text="…" [picture] [missing-artwork "ID"] [hidden] [clear] [focused]
    std::string description() const;
};

// The class name of a control's most derived type, without namespace decoration.
std::string controlClassName(const GXControl& control);

// What a control says. Controls that show text tell it through their value for "text"; a kind of
// control that keeps its text elsewhere registers a reader that answers it (or nothing).
using ControlTextReader = std::function<bool(const GXControl& control, std::string* text)>;
void registerControlTextReader(ControlTextReader reader);
std::string controlText(const GXControl& control);

ControlSnapshot snapshotControl(const GXControl& control);

}  // namespace vimmera
