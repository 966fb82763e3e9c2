#pragma once

#include "platform/base/Forward.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <string_view>

// JSON to and from pf::Value. Integers stay integers and reals stay reals; object keys are written
// sorted. Only null, booleans, numbers, strings, arrays and dictionaries have a JSON form: data,
// dates, objects and non-finite reals make a write fail. No exception leaves these functions.
namespace pf {

// Malformed input (or nesting beyond reason) answers nullopt with a PFFoundationErrorDomain error.
[[nodiscard]] std::optional<Value> JSONObjectWithData(std::string_view text,
                                                      Ref<Error>* error = nullptr);
[[nodiscard]] std::optional<Value> JSONObjectWithData(const Bytes& data,
                                                      Ref<Error>* error = nullptr);

// Compact: no spaces; pretty: two-space indent, one entry per line.
enum class JSONWriting { Compact, Pretty };
[[nodiscard]] std::optional<std::string> JSONStringWithObject(const Value& value,
                                                              JSONWriting style = JSONWriting::Compact,
                                                              Ref<Error>* error = nullptr);

}  // namespace pf
