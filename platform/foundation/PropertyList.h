#pragma once

#include "platform/base/Forward.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <string_view>

// Property lists to and from pf::Value. Booleans, integers, reals, strings, data, dates, arrays
// and dictionaries (string keys) travel; null and objects have no property-list form and make a
// write fail. Reading never hands back part of a document: input that is malformed, truncated or
// nested beyond reason answers a null Value and an error.
namespace pf {

enum class PropertyListFormat { XML, Binary };

// Codes of PFFoundationErrorDomain for property lists.
inline constexpr int64_t kPFPropertyListReadCorruptError = 3840;
inline constexpr int64_t kPFPropertyListWriteInvalidError = 3851;

// Reads an XML or binary property list, telling the two apart by their first bytes.
[[nodiscard]] Value propertyListWithData(std::string_view data, Ref<Error>* error = nullptr,
                                         PropertyListFormat* format = nullptr);
[[nodiscard]] Value propertyListWithData(const Bytes& data, Ref<Error>* error = nullptr,
                                         PropertyListFormat* format = nullptr);

[[nodiscard]] std::optional<Bytes> dataWithPropertyList(const Value& value,
                                                        PropertyListFormat format,
                                                        Ref<Error>* error = nullptr);

// File forms: reading a missing file gives the POSIX error; writing is atomic.
[[nodiscard]] Value propertyListWithContentsOfFile(const std::string& path,
                                                   Ref<Error>* error = nullptr,
                                                   PropertyListFormat* format = nullptr);
[[nodiscard]] bool writePropertyListToFile(const Value& value, const std::string& path,
                                           PropertyListFormat format, Ref<Error>* error = nullptr,
                                           unsigned mode = 0644);

}  // namespace pf
