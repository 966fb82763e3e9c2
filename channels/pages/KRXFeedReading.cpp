#include "channels/pages/KRXFeedReading.h"

#include "platform/services/KRXXMLNode.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The text from its first non-blank character, with a '+' dropped (from_chars takes only '-').
std::string_view numberStart(const std::string& text) {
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
    if (result.ec != std::errc() || !std::isfinite(value)) return 0;
    return value;
}

float KRXFeedFloatValue(const std::optional<std::string>& text, float absent) {
    if (!text) return absent;
    const double value = KRXFeedDoubleValue(text);
    if (std::fabs(value) > std::numeric_limits<float>::max()) return 0;
    return float(value);
}

int64_t KRXFeedIntegerValue(const std::optional<std::string>& text, int64_t absent) {
    if (!text) return absent;
    const std::string_view view = numberStart(*text);
    int64_t value = 0;
    const auto result = std::from_chars(view.data(), view.data() + view.size(), value);
    // An out-of-range number is not read as some wrapped value.
    if (result.ec != std::errc()) return 0;
    return value;
}

int32_t KRXFeedInt32Value(const std::optional<std::string>& text, int32_t absent) {
    if (!text) return absent;
    const std::string_view view = numberStart(*text);
    int64_t value = 0;
    const auto result = std::from_chars(view.data(), view.data() + view.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return !view.empty() && view.front() == '-' ? std::numeric_limits<int32_t>::min()
                                                    : std::numeric_limits<int32_t>::max();
    if (result.ec != std::errc()) return 0;
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

namespace {

bool digitsAt(std::string_view text, size_t at, size_t count) {
    if (at + count > text.size()) return false;
    for (size_t i = at; i < at + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// The text rewritten as "YYYY-MM-DDThh:mm:ss[.f](Z|+hh:mm)", or empty when it has another form.
std::string canonicalDateTime(std::string_view text) {
    if (!digitsAt(text, 0, 4) || text.size() < 16 || text[4] != '-' || !digitsAt(text, 5, 2) ||
        text[7] != '-' || !digitsAt(text, 8, 2) || text[10] != 'T' || !digitsAt(text, 11, 2) ||
        text[13] != ':' || !digitsAt(text, 14, 2))
        return {};
    std::string canonical(text.substr(0, 16));
    size_t at = 16;
    if (at < text.size() && text[at] == ':') {
        if (!digitsAt(text, at + 1, 2)) return {};
        canonical.append(text.substr(at, 3));
        at += 3;
        if (at < text.size() && text[at] == '.') {
            size_t end = at + 1;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
            if (end == at + 1) return {};
            canonical.append(text.substr(at, end - at));
            at = end;
        }
    } else {
        canonical.append(":00");
    }
    const std::string_view zone = text.substr(at);
    if (zone == "Z") return canonical + "Z";
    if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && digitsAt(zone, 1, 2) &&
        zone[3] == ':' && digitsAt(zone, 4, 2))
        return canonical.append(zone);
    if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-') && digitsAt(zone, 1, 4))
        return canonical.append(zone.substr(0, 3)).append(":").append(zone.substr(3));
    return {};
}

}  // namespace

std::optional<pf::Date> KRXFeedDateValue(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string canonical = canonicalDateTime(*text);
    if (canonical.empty()) return std::nullopt;
    return pf::Date::fromISO8601(canonical);
}

std::pair<int32_t, int32_t> KRXFeedLikeDislikeCounts(const KRXXMLElement& element) {
    auto counts = element.childElementByName("likeDislikeCounts");
    if (!counts) return {kKRXFeedNoCount, kKRXFeedNoCount};
    auto count = [&](const char* name) -> int32_t {
        auto child = counts->childElementByName(name);
        return child ? KRXFeedInt32Value(child->textContent()) : 0;
    };
    return {count("likeCount"), count("dislikeCount")};
}
