#include "ui/core/foundation/StringGXAdditions.h"

#include "platform/base/Format.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>

namespace {

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

// Collators are not safe to share between threads, so each thread keeps its own.
UCollator* customCollator() {
    thread_local std::unique_ptr<UCollator, CollatorCloser> collator = [] {
        // The POSIX locale's collation orders by code point, which would make case matter.
        std::string_view locale = uloc_getDefault();
        if (locale.find("POSIX") != std::string_view::npos) locale = "";
        UErrorCode status = U_ZERO_ERROR;
        UCollator* made = ucol_open(std::string(locale).c_str(), &status);
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            made = ucol_open("", &status);
        }
        if (made) {
            ucol_setAttribute(made, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
            // Secondary strength: accents count, case does not.
            ucol_setAttribute(made, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        }
        return std::unique_ptr<UCollator, CollatorCloser>(made);
    }();
    return collator.get();
}

}  // namespace

std::weak_ordering customCompare(std::string_view receiver, std::string_view other) {
    if (receiver.empty() && !other.empty()) return std::weak_ordering::greater;
    if (!receiver.empty() && other.empty()) return std::weak_ordering::less;
    UCollator* collator = customCollator();
    if (!collator) return receiver.compare(other) <=> 0;
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult result = ucol_strcollUTF8(collator, receiver.data(), int32_t(receiver.size()),
                                               other.data(), int32_t(other.size()), &status);
    if (U_FAILURE(status)) return receiver.compare(other) <=> 0;
    if (result == UCOL_LESS) return std::weak_ordering::less;
    if (result == UCOL_GREATER) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

std::string timeStringForSeconds(double seconds) {
    if (!std::isfinite(seconds)) seconds = 0;
    long long whole = static_cast<long long>(std::trunc(seconds));
    std::string sign;
    if (whole < 0) {
        sign = GXLocalizedString("TrailerNegativeTimeChar");
        whole = -whole;
    }
    if (whole < 3600)
        return pf::format(GXLocalizedString("TrailerMinuteSecondFormat"), sign, whole / 60, whole % 60);
    return pf::format(GXLocalizedString("TrailerHourMinuteSecondFormat"), sign, whole / 3600,
                      (whole / 60) % 60, whole % 60);
}

std::string timeStringWithLabelForSeconds(double seconds) {
    if (!std::isfinite(seconds)) seconds = 0;
    long long count = static_cast<long long>(std::trunc(seconds));
    const char* label = "DurationSecond";
    if (count >= 120) {
        count = std::llround(seconds / 60.0);
        label = "DurationMinutes";
    } else if (count >= 2) {
        label = "DurationSeconds";
    }
    return pf::format("%ld %@", count, GXLocalizedString(label));
}
