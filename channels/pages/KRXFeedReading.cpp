/*
 * Turns optional page texts into flags and numbers, reading as far as the text makes sense and
 * ignoring the rest. The number readers share numberStart, and the float reader goes through the
 * double reader. `absent` is answered only when there is no text at all; a text that is present
 * but unreadable or out of range gives 0.
 */
#include "channels/pages/KRXFeedReading.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The text from its first non-blank character, with a '+' dropped (from_chars takes only '-').
std::string_view numberStart(const std::string& text) {
    // The view points into `text`, so it is valid only while that string lives.
    std::string_view view(text);
    while (!view.empty() && isSpace(view.front())) view.remove_prefix(1);
    if (!view.empty() && view.front() == '+') view.remove_prefix(1);
    return view;
}

}  // namespace

bool KRXFeedBoolValue(const std::optional<std::string>& text) {
    if (!text) return false;
    std::string_view view(*text);
    while (!view.empty() && isSpace(view.front())) view.remove_prefix(1);
    if (!view.empty() && (view.front() == '+' || view.front() == '-')) view.remove_prefix(1);
    while (!view.empty() && view.front() == '0') view.remove_prefix(1);
    // " -007" is cut to "7" and gives true, "0.5" is cut to ".5" and gives false, and "000" ends
    // up empty here.
    if (view.empty()) return false;
    const char c = view.front();
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

double KRXFeedDoubleValue(const std::optional<std::string>& text, double absent) {
    if (!text) return absent;
    const std::string_view view = numberStart(*text);
    double value = 0;
    const auto result = std::from_chars(view.data(), view.data() + view.size(), value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) return 0;
    // from_chars also accepts "inf" and "nan", so the finite test is what turns them into 0.
    if (result.ec != std::errc() || !std::isfinite(value)) return 0;
    return value;
}

float KRXFeedFloatValue(const std::optional<std::string>& text, float absent) {
    if (!text) return absent;
    const double value = KRXFeedDoubleValue(text);
    // Converting a double beyond the float range is undefined behavior, so "1e39" is answered with
    // 0 before the cast.
    if (std::fabs(value) > std::numeric_limits<float>::max()) return 0;
    return float(value);
}

// Reading stops at the first character that is no digit: "12.9" gives 12.
int64_t KRXFeedIntegerValue(const std::optional<std::string>& text, int64_t absent) {
    if (!text) return absent;
    const std::string_view view = numberStart(*text);
    int64_t value = 0;
    const auto result = std::from_chars(view.data(), view.data() + view.size(), value);
    // An out-of-range number is not read as some wrapped value.
    if (result.ec != std::errc()) return 0;
    return value;
}
