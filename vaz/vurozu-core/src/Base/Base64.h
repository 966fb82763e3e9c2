#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace duzuraz::DURAdiroz::Base64 {

namespace Private {

// The decoding table covers the low seven bits of a character: the standard symbols, "-" and "_"
// of the URL-safe alphabet, line breaks to skip, and -1 for everything else ("=" included).
inline constexpr signed char kLineBreak = -2;
inline constexpr signed char kInvalid = -1;
signed char decodeValue(unsigned char character);

inline constexpr char kStandardAlphabet[65] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

template <typename InputIterator, typename OutputIterator>
OutputIterator toBase64(InputIterator first, InputIterator last, OutputIterator out,
                        const char (&alphabet)[65], char pad) {
    while (first != last) {
        const unsigned b0 = static_cast<unsigned char>(*first++);
        char group[4] = {pad, pad, pad, pad};
        group[0] = alphabet[b0 >> 2];
        unsigned b1 = 0;
        const bool hasSecond = first != last;
        if (hasSecond) b1 = static_cast<unsigned char>(*first++);
        group[1] = alphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
        if (hasSecond) {
            unsigned b2 = 0;
            const bool hasThird = first != last;
            if (hasThird) b2 = static_cast<unsigned char>(*first++);
            group[2] = alphabet[((b1 & 0x0F) << 2) | (b2 >> 6)];
            if (hasThird) group[3] = alphabet[b2 & 0x3F];
        }
        for (char c : group) *out++ = c;
    }
    return out;
}

// Decodes until the input ends or a group cannot go on; what was decoded until then is the
// result (a pad or a foreign character therefore ends it).
template <typename InputIterator, typename OutputIterator>
OutputIterator fromBase64(InputIterator first, InputIterator last, OutputIterator out) {
    for (;;) {
        int values[4] = {kInvalid, kInvalid, kInvalid, kInvalid};
        int collected = 0;
        while (collected < 4 && first != last) {
            const signed char value = decodeValue(static_cast<unsigned char>(*first++));
            if (value == kLineBreak) continue;
            values[collected++] = value;
        }
        const int a = values[0], b = values[1], c = values[2], d = values[3];
        if (a < 0) return out;
        if (b < 0) {
            *out++ = static_cast<uint8_t>((a << 2) & 0xFF);
            return out;
        }
        *out++ = static_cast<uint8_t>(((a << 2) | (b >> 4)) & 0xFF);
        if (c < 0) return out;
        *out++ = static_cast<uint8_t>(((b << 4) | (c >> 2)) & 0xFF);
        if (d < 0) return out;
        *out++ = static_cast<uint8_t>(((c << 6) | d) & 0xFF);
        if (first == last) return out;
    }
}

}  // namespace Private

std::string encode(const std::string& data);
std::vector<uint8_t> encode(const std::vector<uint8_t>& data);
std::string decode(const std::string& text);
std::vector<uint8_t> decode(const std::vector<uint8_t>& text);

}  // namespace duzuraz::DURAdiroz::Base64
