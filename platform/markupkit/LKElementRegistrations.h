#pragma once

#include <cstdint>
#include <vector>

struct LKViewElementClass;

// The element names the shell registers with the kit, with their classes and types, in the order
// it registers them.
struct LKElementRegistration {
    const LKViewElementClass& cls;
    const char* name;
    int64_t type;
};
const std::vector<LKElementRegistration>& LKShellElementRegistrations();

// Registers the table with the shared factory; later calls change nothing.
void LKRegisterShellElements();
// Tests: the table's names are unregistered and the next LKRegisterShellElements() registers
// them again, as the first of a process does.
void LKResetShellElementsForTesting();
