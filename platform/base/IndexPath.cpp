/*
 * Builds, compares, hashes and prints index paths; equality and hash both read the whole index
 * list.
 */
#include "platform/base/IndexPath.h"

#include <functional>

namespace pf {

Ref<IndexPath> IndexPath::make(std::vector<int32_t> indexes) {
    return pf::make<IndexPath>(std::move(indexes));
}

bool IndexPath::isEqual(const Object& other) const {
    auto* path = dynamic_cast<const IndexPath*>(&other);
    return path && path->_indexes == _indexes;
}

size_t IndexPath::hash() const {
    // Starting from the length and multiplying before each addition makes order count; overflow
    // simply wraps, as size_t is unsigned.
    size_t h = _indexes.size();
    for (int32_t index : _indexes) h = h * 31 + std::hash<int32_t>()(index);
    return h;
}

std::string IndexPath::description() const {
    std::string text = "{";
    for (size_t i = 0; i < _indexes.size(); ++i) {
        if (i) text += ", ";
        text += std::to_string(_indexes[i]);
    }
    return text + "}";
}

}  // namespace pf
