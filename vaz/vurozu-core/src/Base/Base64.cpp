#include "vaz/vurozu-core/src/Base/Base64.h"

#include <array>
#include <iterator>

namespace duzuraz::DURAdiroz::Base64 {

namespace Private {

namespace {

constexpr std::array<signed char, 128> makeTable() {
    std::array<signed char, 128> table{};
    for (auto& entry : table) entry = kInvalid;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kStandardAlphabet[i])] = static_cast<signed char>(i);
    table['-'] = 62;
    table['_'] = 63;
    table['\n'] = kLineBreak;
    table['\r'] = kLineBreak;
    return table;
}

constexpr std::array<signed char, 128> kTable = makeTable();

}  // namespace

signed char decodeValue(unsigned char character) { return kTable[character & 0x7F]; }

}  // namespace Private

std::string encode(const std::string& data) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    Private::toBase64(data.begin(), data.end(), std::back_inserter(out), Private::kStandardAlphabet, '=');
    return out;
}

std::vector<uint8_t> encode(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    out.reserve((data.size() + 2) / 3 * 4);
    Private::toBase64(data.begin(), data.end(), std::back_inserter(out), Private::kStandardAlphabet, '=');
    return out;
}

std::string decode(const std::string& text) {
    std::string out;
    Private::fromBase64(text.begin(), text.end(), std::back_inserter(out));
    return out;
}

std::vector<uint8_t> decode(const std::vector<uint8_t>& text) {
    std::vector<uint8_t> out;
    Private::fromBase64(text.begin(), text.end(), std::back_inserter(out));
    return out;
}

}  // namespace duzuraz::DURAdiroz::Base64
