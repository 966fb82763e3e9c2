#pragma once

#include "platform/base/Object.h"

namespace pf {
class Bundle;
}

// The bundle that holds the application's classes and the framework's resources. The shell is
// one program, so this is the main bundle; it also holds the application's and the
// appliances' texts.
pf::Ref<pf::Bundle> primaryResourceBundle();
