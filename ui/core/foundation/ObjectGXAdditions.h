#pragma once

#include <string>

namespace pf {
class Object;
}

// The object's class name as the source spells it ("GXBaseAppliance"), as descriptions and log
// lines print it.
std::string GXClassName(const pf::Object& object);
