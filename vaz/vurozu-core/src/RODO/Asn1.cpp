#include "vaz/vurozu-core/src/RODO/Asn1.h"

#include "vaz/vurozu-core/src/RODO/RodoSupport.h"

#include <openssl/bn.h>

#include <algorithm>
#include <cstring>

namespace rodo {

namespace {
constexpr unsigned long kFragmentUnits = 16384;

unsigned long unitsToBytes(unsigned long units, uint32_t unitSize) { return (units * unitSize + 7) / 8; }
}  // namespace

bool Buffer::get(uint8_t& byte) {
    if (mRead >= mWrite) return false;
    byte = mStorage[mRead++];
    return true;
}

unsigned long Buffer::get(uint8_t* destination, unsigned long count) {
    const unsigned long n = std::min(count, mWrite - mRead);
    if (n) std::memcpy(destination, mStorage.data() + mRead, n);
    mRead += n;
    return n;
}

bool Buffer::put(const uint8_t* source, unsigned long offset, unsigned long count) {
    if (mStorage.size() - mWrite < count) resize(count);
    if (count) std::memcpy(mStorage.data() + mWrite, source + offset, count);
    mWrite += count;
    return true;
}

void Buffer::resize(unsigned long extra) {
    const unsigned long size = mStorage.size();
    const unsigned long room = size - mWrite;
    const unsigned long grow = extra > room ? extra - room : 0;
    mStorage.resize(std::max({size + grow, 2 * size, 1024ul}), 0);
}

std::string ASN1BlockEncodable::toFormatString(const std::string& title, int width, int level,
                                               const std::string& separator, int size) const {
    Bytes bytes = toByteArray();
    bytes.resize(std::min<unsigned long>(bytes.size(), byteLength()));
    return Util::toFormatHexString(bytes, title, width, level, separator, size);
}

std::string ASN1BlockEncodable::toString() const {
    const Env& env = Env::instance();
    return toFormatString(typeName(), env.lineWidth, env.indentLevel, env.separator, env.indentSize);
}

bool ASN1BlockEncodable::encode(Buffer& buffer) const {
    const uint32_t unit = unitSize();
    if (!Util::isPowerOf2(unit)) return false;
    const Bytes bytes = toByteArray();
    const unsigned long units = unitCount();
    if (bytes.size() * 8 > units * unit + unit) return false;
    // An empty value is written as one empty last part, which decodes as empty again.
    if (units == 0) return buffer.put(uint8_t{0});
    unsigned long written = 0;
    unsigned long offset = 0;
    while (written < units) {
        const unsigned long n = units - written;
        unsigned long take;
        if (n < 128) {
            buffer.put(static_cast<uint8_t>(n));
            take = n;
        } else if (n < kFragmentUnits) {
            buffer.put(static_cast<uint8_t>(0x80 | (n >> 8)));
            buffer.put(static_cast<uint8_t>(n & 0xFF));
            take = n;
        } else {
            const unsigned long m = std::min(4ul, n / kFragmentUnits);
            buffer.put(static_cast<uint8_t>(0xC0 + m));
            take = m * kFragmentUnits;
        }
        const unsigned long length = std::min(unitsToBytes(take, unit), bytes.size() - offset);
        buffer.put(bytes.data(), offset, length);
        offset += length;
        written += take;
        if (written == units && n >= kFragmentUnits) buffer.put(uint8_t{0});
    }
    return true;
}

bool ASN1BlockEncodable::decode(Buffer& buffer) {
    const uint32_t unit = unitSize();
    if (!Util::isPowerOf2(unit)) return false;
    Buffer scratch(0);
    for (;;) {
        uint8_t first;
        if (!buffer.get(first)) return false;
        unsigned long units;
        bool last = true;
        if (first < 0x80) {
            units = first;
        } else if (first < 0xC0) {
            uint8_t second;
            if (!buffer.get(second)) return false;
            units = (static_cast<unsigned long>(first & 0x3F) << 8) | second;
        } else if (first >= 0xC1 && first <= 0xC4) {
            units = (first - 0xC0ul) * kFragmentUnits;
            last = false;
        } else {
            return false;
        }
        const unsigned long length = unitsToBytes(units, unit);
        // Never reserve more than the input can give: the length octet comes from outside.
        if (length > buffer.unread()) {
            Bytes sink(buffer.unread());
            buffer.get(sink.data(), sink.size());
            return false;
        }
        Bytes part(length);
        if (buffer.get(part.data(), length) != length) return false;
        scratch.put(part);
        if (last) {
            setVal(scratch.toByteArray());
            return true;
        }
    }
}

std::string UInt8::toFormatString(const std::string& title, int width, int level, const std::string& separator,
                                  int size) const {
    return Util::toFormatHexString(Bytes{mValue}, title, width, level, separator, size);
}
std::string UInt8::toString() const { return "[UInt8: 0x " + Util::toHexString(mValue) + "]"; }
bool UInt8::encode(Buffer& buffer) const { return buffer.put(mValue); }
bool UInt8::decode(Buffer& buffer) { return buffer.get(mValue); }

Bytes UInt32::bytes() const {
    return {static_cast<uint8_t>(mValue >> 24), static_cast<uint8_t>(mValue >> 16), static_cast<uint8_t>(mValue >> 8),
            static_cast<uint8_t>(mValue)};
}
std::string UInt32::toFormatString(const std::string& title, int width, int level, const std::string& separator,
                                   int size) const {
    return Util::toFormatHexString(bytes(), title, width, level, separator, size);
}
std::string UInt32::toString() const { return "[UInt32: 0x " + Util::toHexString(bytes()) + "]"; }
bool UInt32::encode(Buffer& buffer) const { return buffer.put(bytes()); }
bool UInt32::decode(Buffer& buffer) {
    if (buffer.unread() < 4) return false;
    Bytes four(4);
    buffer.get(four.data(), 4);
    return decodeBytes(four, mValue);
}
bool UInt32::decodeBytes(const Bytes& bytes, uint32_t& value) {
    if (bytes.size() != 4) return false;
    value = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
    return true;
}

BigNum::BigNum(const BIGNUM* number) : mNumber(number ? BN_dup(number) : BN_new(), BN_free) {
    if (!mNumber) RODO_THROW("BN_dup/BN_new");
}

BigNum::BigNum(const Bytes& bytes)
    : mNumber(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr), BN_free) {
    if (!mNumber) RODO_THROW("BN_bin2bn");
}

Bytes BigNum::encode() const {
    Bytes out(static_cast<size_t>(BN_num_bytes(mNumber.get())));
    if (!out.empty()) BN_bn2bin(mNumber.get(), out.data());
    return out;
}

}  // namespace rodo
