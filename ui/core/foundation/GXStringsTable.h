#pragma once

#include "platform/base/Error.h"
#include "platform/base/Value.h"

#include <string>
#include <string_view>

// String tables (".strings" files): the text property-list form of a flat dictionary,
//
//   /* The title of the main menu. */
//   "MainMenuTitle" = "Main Menu";
//   Unquoted = token;
//
// in UTF-8 or UTF-16 with a byte-order mark. Anything malformed gives an error naming the line;
// a table is never half-read.
pf::Value GXParseStringsTable(std::string_view bytes, pf::Ref<pf::Error>* error);
pf::Value GXReadStringsTableAtPath(const std::string& path, pf::Ref<pf::Error>* error);

// Domain of the errors above; code 1 for a syntax error, the POSIX code for a read failure.
inline constexpr const char* GXStringsTableErrorDomain = "GXStringsTableErrorDomain";
