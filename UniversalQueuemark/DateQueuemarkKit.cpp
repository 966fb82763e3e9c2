#include "UniversalQueuemark/DateQueuemarkKit.h"

#include "platform/base/Value.h"

#include <charconv>

std::optional<pf::Date> qmk_dateWithMillisecondsSince1970(const pf::Value& milliseconds) {
    int64_t count = 0;
    if (milliseconds.isNumber()) {
        count = milliseconds.intValue();
    } else if (milliseconds.isString()) {
        const std::string& text = milliseconds.stringValue();
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return pf::Date::dateWithTimeIntervalSince1970(double(count) / 1000.0);
}
