#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reads DMAP, the tagged format KRXDMAPBuffer writes, from a body another computer sent: every
// element a four-character code, a 32-bit big-endian length and the value. The codes known as
// containers are read as the elements they hold; any other value is kept as its bytes. Every
// length is checked against the bytes left, containers nest at most kMaxDepth deep, a body is
// at most kMaxBodyBytes long and lists at most kMaxListingItems items ('mlit'); anything else is
// refused whole with a reason.
class KRXDMAPReader final : public pf::Object {
public:
    static constexpr size_t kMaxBodyBytes = 64u << 20;
    static constexpr int kMaxDepth = 16;
    static constexpr size_t kMaxListingItems = 200000;

    struct Element {
        std::string_view code;  // four bytes of the reader's body
        std::string_view data;  // the value's bytes (a container's too)
        std::vector<Element> children;

        // The first child of that code, or null.
        const Element* child(std::string_view code) const;
        // A big-endian integer of 1, 2, 4 or 8 bytes, unsigned; none for another width.
        std::optional<uint64_t> unsignedValue() const;
        // The child's integer, or the fallback when it is missing or of another width.
        int64_t integerOf(std::string_view code, int64_t fallback = 0) const;
        // The child's bytes as text, or none when it is missing.
        std::optional<std::string> stringOf(std::string_view code) const;
    };

    // Null, with the reason in *reason, for a body that is not well-formed DMAP within the limits.
    static pf::Ref<KRXDMAPReader> readerWithData(pf::Bytes body, std::string* reason = nullptr);
    static bool isContainerCode(std::string_view code);

    // The body's top-level elements, in order.
    const std::vector<Element>& elements() const { return _elements; }
    // The first top-level element of that code, or null.
    const Element* element(std::string_view code) const;

    explicit KRXDMAPReader(pf::Bytes body);

private:
    ~KRXDMAPReader() override;
    bool parse(std::string* reason);

    const pf::Bytes _body;
    std::vector<Element> _elements;
};
