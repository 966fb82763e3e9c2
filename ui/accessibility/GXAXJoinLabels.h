#pragma once

#include <string>
#include <vector>

class GXControl;

// What the screen reader says for a composite control: its parts' labels, empty ones skipped,
// joined with ", ".
std::string GXAXJoinLabels(const std::vector<std::string>& labels);
// The same over the labels of controls, in order; null entries are skipped.
std::string GXAXJoinLabelsInArray(const std::vector<const GXControl*>& controls);
