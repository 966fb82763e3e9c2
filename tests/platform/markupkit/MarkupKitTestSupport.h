#pragma once

#include <string>

namespace vtest {

// Registers the shell's element names with the kit's factory, as the application controller does.
void registerShellElements();

// The vocabulary's schema from the source tree.
std::string markupSchemaPath();
std::string readFile(const std::string& path);

}  // namespace vtest
