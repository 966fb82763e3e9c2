/*
 * Hashes a dictionary by its content. The graph is first walked to reject null and objects at any
 * depth, then turned into XML property-list bytes, which go through 32-bit FNV-1a. The hash
 * therefore depends on the exact XML text, and a change in how values are written changes the
 * result.
 */
#include "UniversalQueuemark/DictionaryQMKHashingAdditions.h"

#include "platform/base/Check.h"
#include "platform/base/Digest.h"
#include "platform/base/Value.h"
#include "platform/foundation/PropertyList.h"

namespace {

// Only values are walked, not dictionary keys. An empty array or dictionary passes, while one null
// deep inside a nested array fails the whole graph.
bool isPropertyListGraph(const pf::Value& value) {
    switch (value.type()) {
    case pf::Value::Type::Null:
    case pf::Value::Type::Object:
        return false;
    case pf::Value::Type::Array:
        for (const auto& item : value.arrayValue())
            if (!isPropertyListGraph(item)) return false;
        return true;
    case pf::Value::Type::Dictionary:
        for (const auto& [key, item] : value.dictionaryValue())
            if (!isPropertyListGraph(item)) return false;
        return true;
    default:
        return true;
    }
}

}  // namespace

uint32_t qmk_deepHash(const pf::Value& dictionary) {
    // A value dictionary holds its keys in ascending order whatever the order of insertion, so
    // its XML form is already the canonical, sorted-key one.
    PF_CHECK(dictionary.isDictionary() && isPropertyListGraph(dictionary) &&
             "QMKHashingAdditions - qmk_deepHash: qmk_deepHash only supports property list object graphs");
    std::optional<pf::Bytes> xml = pf::dataWithPropertyList(dictionary, pf::PropertyListFormat::XML);
    PF_CHECK(xml && "QMKHashingAdditions - qmk_deepHash: qmk_deepHash only supports property list object graphs");
    return pf::fnv1a32(*xml);
}
