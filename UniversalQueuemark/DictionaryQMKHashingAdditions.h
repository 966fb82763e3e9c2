#pragma once

#include <cstdint>

namespace pf {
class Value;
}

// A hash of a dictionary and everything in it that does not depend on the order in which the
// keys were inserted, and is the same in every run. Only property-list graphs can be hashed
// (strings, numbers, booleans, dates, data, arrays and dictionaries); anything else, null among
// them, is a programming error and stops the program.
uint32_t qmk_deepHash(const pf::Value& dictionary);
