#pragma once

#include <string>
#include <vector>

// Accessibility labels of the parts of a composite control, the empty ones left out, joined
// with ", ".
std::string GXAXJoinLabels(const std::string& first, const std::string& second);
std::string GXAXJoinLabelsInArray(const std::vector<std::string>& labels);
