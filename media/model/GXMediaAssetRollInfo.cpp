/*
 * Holds the data of one roll and renders it as a dictionary or as a line of text, both naming the
 * type through the same lookup.
 */
#include "media/model/GXMediaAssetRollInfo.h"

#include "platform/base/Format.h"

namespace {

// The constructor accepts any number, so null here marks a type without a name, such as 0 or 4.
const char* rollTypeName(uint32_t type) {
    switch (type) {
    case 1: return "preroll";
    case 2: return "midroll";
    case 3: return "postroll";
    default: return nullptr;
    }
}

}  // namespace

GXMediaAssetRollInfo::GXMediaAssetRollInfo(uint32_t type, double start, double duration)
    : _type(type), _start(start), _duration(duration) {}

pf::Value GXMediaAssetRollInfo::dictionaryRepresentation() const {
    pf::Value dictionary = pf::Value::dictionary(
        {{"startTime", _start}, {"duration", _duration}, {"skippable", _skippable}});
    // Type 2 adds "midroll"; type 4 adds no key, so readers must cope with its absence.
    if (const char* name = rollTypeName(_type)) dictionary.setObjectForKey(name, "rollType");
    if (!_adamID.isNull()) dictionary.setObjectForKey(_adamID, "adamID");
    return dictionary;
}

std::string GXMediaAssetRollInfo::description() const {
    const char* name = rollTypeName(_type);
    return pf::format("type: %@, start: %f, duration: %f, adamID: %@, skippable: %@",
                      name ? name : "(null)", _start, _duration,
                      _adamID.isNull() ? std::string("(null)") : _adamID.description(),
                      _skippable ? "YES" : "NO");
}
