#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/URL.h"

#include <string>
#include <string_view>

namespace pf {
class Bundle;
}

// The bundle that holds the application's classes and the framework's resources. The shell is
// one program, so this is the main bundle; it also holds the application's and the
// appliances' texts.
pf::Ref<pf::Bundle> primaryResourceBundle();

// A property list named `name` in "NewUI", else at the bundle's top level; "" when there is none.
std::string pathForPropertyListWithName(const pf::Bundle& bundle, std::string_view name);

// An image for this display: "name@720" or "name@1080" (the height from the settings facade)
// or the plain name, first in "NewUI" (below which `directory` is appended), then in `directory`
// itself (the bundle's top level when empty). "" when there is none.
std::string pathForImageOfType(const pf::Bundle& bundle, std::string_view name, std::string_view type);
std::string pathForImageOfTypeInDirectory(const pf::Bundle& bundle, std::string_view name,
                                          std::string_view type, std::string_view directory);
// A file URL of pathForImageOfType(); the null URL (and an error line) when there is no image.
pf::URL urlForImageOfType(const pf::Bundle& bundle, std::string_view name, std::string_view type);
