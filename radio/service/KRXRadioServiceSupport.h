#pragma once

#include <string>

// The identifier the radio names its program by to the advertising framework.
std::string KRXRadioBundleIdentifier();
