#include "vaz/app/zud/StringMap.h"

#include <cassert>
#include <cstring>

namespace duzuraz::zud {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void wipe(std::string& text) {
    // Through a volatile pointer, so the stores are not dropped as dead.
    volatile char* bytes = text.data();
    for (size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
    text.clear();
}

}  // namespace

StringMap::~StringMap() { clear(); }

void StringMap::unescape(std::string& text) {
    size_t out = 0;
    for (size_t in = 0; in < text.size(); ++in) {
        const char c = text[in];
        if (c == '+') {
            text[out++] = ' ';
        } else if (c == '%') {
            if (in + 2 >= text.size()) break;
            const int high = hexDigit(text[in + 1]);
            const int low = hexDigit(text[in + 2]);
            if (high < 0 || low < 0) {
                // Not an escape: the "%" stays as written.
                text[out++] = c;
                continue;
            }
            text[out++] = static_cast<char>(high * 16 + low);
            in += 2;
        } else {
            text[out++] = c;
        }
    }
    text.resize(out);
}

bool StringMap::setQuery(const std::string& text, bool decode) {
    clear();
    if (text.empty()) return false;
    size_t start = 0;
    while (true) {
        const size_t end = std::min(text.find('&', start), text.size());
        const std::string segment = text.substr(start, end - start);
        const size_t equals = segment.find('=');
        std::string key = segment.substr(0, equals);
        std::optional<std::string> value;
        if (equals != std::string::npos) value = segment.substr(equals + 1);
        if (decode) {
            unescape(key);
            if (value) unescape(*value);
            else value = std::string();
        }
        mItems.emplace_back(std::move(key), std::move(value));
        if (end == text.size()) break;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> StringMap::value(const std::string& name, std::optional<std::string> fallback) const {
    for (const auto& [key, value] : mItems)
        if (key == name) return value;
    return fallback;
}

bool StringMap::hasKey(const std::string& name) const {
    for (const auto& item : mItems)
        if (item.first == name) return true;
    return false;
}

std::optional<std::string> StringMap::key(int index, std::optional<std::string> fallback) const {
    assert(index >= 0);
    if (index < 0 || index >= count()) return fallback;
    return mItems[static_cast<size_t>(index)].first;
}

std::optional<std::string> StringMap::value(int index, std::optional<std::string> fallback) const {
    assert(index >= 0);
    if (index < 0 || index >= count()) return fallback;
    const auto& value = mItems[static_cast<size_t>(index)].second;
    return value ? value : fallback;
}

std::unique_ptr<StringMap> StringMap::copy() const {
    auto copied = std::make_unique<StringMap>();
    copied->mItems = mItems;
    return copied;
}

void StringMap::clear() {
    for (auto& [key, value] : mItems) {
        wipe(key);
        if (value) wipe(*value);
    }
    mItems.clear();
}

}  // namespace duzuraz::zud
