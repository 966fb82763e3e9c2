#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace duzuraz::zud {

// The arguments of one request: the key=value items of a query, in their order. An item
// without "=" has no value (with decoding, an empty one). Clearing, and the destructor, overwrite
// the texts before freeing them, since a request may carry a password.
class StringMap {
public:
    StringMap() = default;
    ~StringMap();
    StringMap(const StringMap&) = delete;
    StringMap& operator=(const StringMap&) = delete;

    // Replaces the contents; with `decode`, keys and values are percent-decoded. True when an
    // item was found.
    bool setQuery(const std::string& text, bool decode);
    // "+" becomes a blank, "%" and two hexadecimal digits that byte; a "%" with fewer than two
    // characters after it ends the text.
    static void unescape(std::string& text);

    // The value of the first item with that key: no value when it has none, the fallback when no
    // item has the key.
    std::optional<std::string> value(const std::string& name, std::optional<std::string> fallback = std::nullopt) const;
    bool hasKey(const std::string& name) const;
    std::optional<std::string> key(int index, std::optional<std::string> fallback = std::nullopt) const;
    std::optional<std::string> value(int index, std::optional<std::string> fallback = std::nullopt) const;
    int count() const { return static_cast<int>(mItems.size()); }
    std::unique_ptr<StringMap> copy() const;
    void clear();

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> mItems;
};

}  // namespace duzuraz::zud
