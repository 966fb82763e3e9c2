#pragma once

#include "platform/base/Geometry.h"

#include <optional>
#include <string>

// The 1080-line variant on a 1080-line display when it is set, else the first set of the
// 720-line variant, the plain value and the fallback.
std::optional<std::string> KRXFeedValueForDisplayHeight(const std::optional<std::string>& value1080,
                                                        const std::optional<std::string>& value720,
                                                        const std::optional<std::string>& value,
                                                        const std::optional<std::string>& fallback);

// The insets text that goes with the URL variant chosen for this display ("top right bottom left",
// single blanks), as edge insets; zero insets for any other form. The plain and text URLs do not
// take part in the choice.
pf::EdgeInsets KRXFeedEdgeInsetsForDisplayHeight(const std::optional<std::string>& url1080,
                                                 const std::optional<std::string>& url720,
                                                 const std::optional<std::string>& url,
                                                 const std::optional<std::string>& textURL,
                                                 const std::optional<std::string>& insets1080,
                                                 const std::optional<std::string>& insets720,
                                                 const std::optional<std::string>& insets);
