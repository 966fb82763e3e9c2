#pragma once

// Posted, with no object, when the box's physical network came or went; ask
// pf::NetworkUtilities::isPhysicalNetworkAvailable() for the answer.
inline constexpr const char* kKRXPhysicalNetworkStateChanged = "kKRXPhysicalNetworkStateChanged";
