#pragma once

#include "platform/base/Forward.h"
#include "platform/base/Value.h"

#include <string_view>

namespace pf {

// Reads the XML property-list form, strictly: unknown elements, stray text, a key without a value,
// numbers, dates or data that do not parse, entity declarations and absurd nesting are errors,
// never guesses, so a damaged file is noticed instead of read as something else.
class XMLPropertyListReader {
public:
    // A null Value and an error when the document is malformed.
    Value read(std::string_view data, Ref<Error>* error);
};

}  // namespace pf
