#pragma once

#include <string>

// The folder of a merchant's files: its identifier when that is made only of letters, digits,
// ".", "-" and "_" (and is not "." or ".."), else "merchant-" and the identifier's SHA-256 in hex,
// so that no identifier from a bag can reach outside the merchants' folder.
std::string merchantFolderNameForIdentifier(const std::string& identifier);
// "<application support>/Merchants/<folder name>".
std::string merchantContainerPathForIdentifier(const std::string& identifier);
