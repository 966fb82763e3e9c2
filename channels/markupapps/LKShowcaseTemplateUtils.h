#pragma once

#include <string>
#include <vector>

class LKShowcaseTemplate;

// The carousel layouts the template's modes allow, in the order of the modes; coverflow when
// they name none that is known. Worked out once and kept on the template.
std::vector<std::string> allowedCarouselLayouts(LKShowcaseTemplate& showcase);
