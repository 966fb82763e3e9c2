#pragma once

// The preference domain of the shell's own settings.
inline constexpr const char* kGXShellPreferenceDomain = "com.zelto.dorvane";
