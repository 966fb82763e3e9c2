/*
 * Holds one skippable span with its landing time and renders it as a dictionary or as a line of
 * text, both naming the type through the same lookup.
 */
#include "media/model/GXMediaAssetSkipInfo.h"

#include "platform/base/Format.h"

namespace {

// Null for numbers other than 1 and 2, which the constructor lets through; both callers test for
// it.
const char* skipTypeName(uint32_t type) {
    switch (type) {
    case 1: return "intro";
    case 2: return "recap";
    default: return nullptr;
    }
}

}  // namespace

GXMediaAssetSkipInfo::GXMediaAssetSkipInfo(uint32_t type, double start, double duration,
                                           double target)
    : _type(type), _start(start), _duration(duration), _target(target) {}

pf::Value GXMediaAssetSkipInfo::dictionaryRepresentation() const {
    pf::Value dictionary = pf::Value::dictionary(
        {{"startTime", _start}, {"duration", _duration}, {"targetTime", _target}});
    if (const char* name = skipTypeName(_type)) dictionary.setObjectForKey(name, "skipType");
    return dictionary;
}

std::string GXMediaAssetSkipInfo::description() const {
    const char* name = skipTypeName(_type);
    // The text keeps its type field even for an unnamed type, unlike the dictionary.
    return pf::format("type: %@, start: %f, duration: %f target: %f", name ? name : "(null)", _start,
                      _duration, _target);
}
