#pragma once

#include <string>
#include <vector>

// The width factor of a menu whose rows show these texts: wide enough for the widest text in
// the theme's menu-item attributes with room for the row's accessories, within the theme's
// bounds; 0 (the fixed width) while the screen has no drawing width yet.
float GXMenuWidthFactorForTexts(const std::vector<std::string>& texts);
