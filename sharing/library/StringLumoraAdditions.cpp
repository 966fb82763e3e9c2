#include "sharing/library/StringLumoraAdditions.h"

#include "mediacore/library/LMTrackCompare.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "platform/base/Strings.h"
#include "sharing/library/VQLumoraContext.h"

namespace {
constexpr size_t kLumoraUnits = 255;

AppContext* existingContext() {
    VQLumoraContext* handle = VQLumoraContext::existingInstance();
    return handle ? handle->context() : nullptr;
}
}  // namespace

pf::Value stringWithUStr255(const UniChar* ustr) { return LMPFStringCreateWithUStr(ustr); }

std::u16string lumoraUnits(std::string_view text) {
    std::u16string units = pf::utf16FromUTF8(text);
    if (units.size() > kLumoraUnits) units.resize(kLumoraUnits);
    return units;
}

int lumoraCompare(std::string_view a, std::string_view b) {
    std::u16string left = lumoraUnits(a), right = lumoraUnits(b);
    int order = LMTrackCompareStrings(existingContext(), reinterpret_cast<const UniChar*>(left.data()),
                                      int64_t(left.size()), reinterpret_cast<const UniChar*>(right.data()),
                                      int64_t(right.size()));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}
