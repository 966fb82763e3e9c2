#pragma once

namespace pf {
class Value;
}

// The kind of a page value as comparisons and messages name it: "string", "number" (integers,
// reals and booleans), "date", "data", "array", "dictionary", "null" (and "object").
const char* KRXFeedValueKindName(const pf::Value& value);
