/*
 * Parses a whole DMAP body into a tree of elements whose code and data are views into the reader's
 * own copy of the body. readerWithData checks the size, builds the reader and runs parse, which
 * lets a Cursor descend recursively through the containers. The first failure unwinds through
 * every level, and the half-read reader is dropped. Lookups afterwards walk the finished tree and
 * take the first match.
 */
#include "platform/services/KRXDMAPReader.h"

#include <algorithm>
#include <array>

namespace {

// The containers of the replies the box reads and of those it writes.
constexpr std::array<std::string_view, 22> kContainerCodes = {
    "msrv", "mlog", "mupd", "avdb", "adbs", "aply", "apso", "mlcl", "mlit", "mdcl", "abro",
    "abar", "abal", "abgn", "agal", "agar", "mshl", "mccr", "cmst", "casp", "cmgt", "cacr"};

struct Cursor {
    std::string_view body;
    // Counted over the whole body, since one Cursor serves all levels of the recursion.
    size_t items = 0;
    std::string* reason;

    bool fail(std::string text) {
        if (reason) *reason = std::move(text);
        return false;
    }

    // Reads the elements of `bytes` (a view into the body) into `out`.
    bool read(std::string_view bytes, int depth, std::vector<KRXDMAPReader::Element>& out) {
        // The top level is depth 0, so sixteen containers may nest; the contents of a seventeenth
        // would be read at depth 17 and are refused, even when empty.
        if (depth > KRXDMAPReader::kMaxDepth) return fail("containers nest too deep");
        size_t at = 0;
        while (at < bytes.size()) {
            if (bytes.size() - at < 8) return fail("an element's header is cut short");
            std::string_view code = bytes.substr(at, 4);
            // Read as unsigned bytes, so that a byte of 80 or more is not sign-extended into the
            // length.
            const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at + 4);
            const uint64_t length = (uint64_t(b[0]) << 24) | (uint64_t(b[1]) << 16) | (uint64_t(b[2]) << 8) | b[3];
            at += 8;
            // Compared with what is left rather than added to `at`: in 30 bytes, an element
            // starting at 10 has its value at 18, and a length above 12 is refused.
            if (length > bytes.size() - at)
                return fail("the element '" + std::string(code) + "' is longer than the bytes left");
            KRXDMAPReader::Element element{code, bytes.substr(at, size_t(length)), {}};
            at += size_t(length);
            if (code == "mlit" && ++items > KRXDMAPReader::kMaxListingItems) return fail("too many items");
            // The children are read from the container's own bytes, so none of them can reach past
            // its end.
            if (KRXDMAPReader::isContainerCode(code) && !read(element.data, depth + 1, element.children)) return false;
            out.push_back(std::move(element));
        }
        return true;
    }
};

}  // namespace

// A code missing from the table is not an error: its element keeps its bytes in data and has no
// children.
bool KRXDMAPReader::isContainerCode(std::string_view code) {
    return std::find(kContainerCodes.begin(), kContainerCodes.end(), code) != kContainerCodes.end();
}

const KRXDMAPReader::Element* KRXDMAPReader::Element::child(std::string_view wanted) const {
    for (const auto& element : children)
        if (element.code == wanted) return &element;
    return nullptr;
}

std::optional<uint64_t> KRXDMAPReader::Element::unsignedValue() const {
    if (data.size() != 1 && data.size() != 2 && data.size() != 4 && data.size() != 8) return std::nullopt;
    uint64_t value = 0;
    // Each step moves the earlier bytes up by eight bits: 12 34 becomes 0x12, then 0x1234, which
    // is 4660.
    for (unsigned char c : data) value = (value << 8) | c;
    return value;
}

int64_t KRXDMAPReader::Element::integerOf(std::string_view wanted, int64_t fallback) const {
    const Element* element = child(wanted);
    auto value = element ? element->unsignedValue() : std::nullopt;
    if (!value) return fallback;
    // Narrow fields are signed at their own width.
    switch (element->data.size()) {
    // The narrowing cast brings the sign back: a single byte FF is 255 in unsignedValue but -1
    // here.
    case 1: return int8_t(*value);
    case 2: return int16_t(*value);
    case 4: return int32_t(*value);
    default: return int64_t(*value);
    }
}

// Copies the bytes as they are, without checking that they are UTF-8. A child with an empty value
// gives an empty string, not none.
std::optional<std::string> KRXDMAPReader::Element::stringOf(std::string_view wanted) const {
    const Element* element = child(wanted);
    if (!element) return std::nullopt;
    return std::string(element->data);
}

// Only stores the body; the elements stay empty until parse has run. They point into _body, so
// they are valid only as long as the reader lives.
KRXDMAPReader::KRXDMAPReader(pf::Bytes body) : _body(std::move(body)) {}

KRXDMAPReader::~KRXDMAPReader() = default;

pf::Ref<KRXDMAPReader> KRXDMAPReader::readerWithData(pf::Bytes body, std::string* reason) {
    if (body.size() > kMaxBodyBytes) {
        if (reason) *reason = "the body is too large";
        return nullptr;
    }
    auto reader = pf::make<KRXDMAPReader>(std::move(body));
    return reader->parse(reason) ? reader : nullptr;
}

bool KRXDMAPReader::parse(std::string* reason) {
    // The view is made from the member, not from the caller's bytes, because the elements keep
    // parts of it.
    Cursor cursor{std::string_view(reinterpret_cast<const char*>(_body.data()), _body.size()), 0, reason};
    return cursor.read(cursor.body, 0, _elements);
}

const KRXDMAPReader::Element* KRXDMAPReader::element(std::string_view wanted) const {
    for (const auto& e : _elements)
        if (e.code == wanted) return &e;
    return nullptr;
}
