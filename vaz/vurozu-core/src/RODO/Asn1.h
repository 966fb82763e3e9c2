#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct bignum_st BIGNUM;

namespace rodo {

using Bytes = std::vector<uint8_t>;
class Buffer;

class FormatPrintable {
public:
    virtual ~FormatPrintable() = default;
    virtual std::string toFormatString(const std::string& title, int width, int level, const std::string& separator,
                                       int size) const = 0;
    virtual std::string toString() const = 0;
};

class ASN1Primitive : public FormatPrintable {
public:
    virtual bool encode(Buffer& buffer) const = 0;
    virtual bool decode(Buffer& buffer) = 0;
};

// A value written as length determinants counting units, then the units: one octet up to 127,
// two octets up to 16383, and fragments of 1 to 4 times 16384 units beyond.
class ASN1BlockEncodable : public ASN1Primitive {
public:
    std::string toFormatString(const std::string& title, int width, int level, const std::string& separator,
                               int size) const override;
    std::string toString() const override;
    bool encode(Buffer& buffer) const override;
    bool decode(Buffer& buffer) override;

    virtual uint32_t unitSize() const = 0;
    virtual unsigned long unitCount() const = 0;
    virtual unsigned long byteLength() const { return (unitCount() * unitSize() + 7) / 8; }
    virtual std::string typeName() const = 0;
    virtual void setVal(const Bytes& value) = 0;
    virtual Bytes toByteArray() const = 0;
};

class OctetString final : public ASN1BlockEncodable {
public:
    OctetString() = default;
    explicit OctetString(Bytes value) : mValue(std::move(value)) {}

    uint32_t unitSize() const override { return 8; }
    unsigned long unitCount() const override { return mValue.size(); }
    std::string typeName() const override { return "OCTET STRING"; }
    void setVal(const Bytes& value) override { mValue = value; }
    Bytes toByteArray() const override { return mValue; }

private:
    Bytes mValue;
};

class UInt8 final : public ASN1Primitive {
public:
    explicit UInt8(uint8_t value = 0) : mValue(value) {}
    std::string toFormatString(const std::string& title, int width, int level, const std::string& separator,
                               int size) const override;
    std::string toString() const override;
    bool encode(Buffer& buffer) const override;
    bool decode(Buffer& buffer) override;
    uint8_t value() const { return mValue; }

private:
    uint8_t mValue;
};

class UInt32 final : public ASN1Primitive {
public:
    explicit UInt32(uint32_t value = 0) : mValue(value) {}
    std::string toFormatString(const std::string& title, int width, int level, const std::string& separator,
                               int size) const override;
    std::string toString() const override;
    bool encode(Buffer& buffer) const override;
    bool decode(Buffer& buffer) override;
    uint32_t value() const { return mValue; }
    static bool decodeBytes(const Bytes& bytes, uint32_t& value);

private:
    Bytes bytes() const;
    uint32_t mValue;
};

class Buffer {
public:
    Buffer() = default;
    explicit Buffer(unsigned long reserved) : mStorage(reserved, 0) {}
    explicit Buffer(const Bytes& content) : mWrite(content.size()), mStorage(content) {}

    bool get(uint8_t& byte);
    unsigned long get(uint8_t* destination, unsigned long count);
    bool put(const uint8_t* source, unsigned long offset, unsigned long count);
    bool put(const uint8_t* source, unsigned long count) { return put(source, 0, count); }
    bool put(uint8_t byte) { return put(&byte, 0, 1); }
    bool put(const Bytes& bytes) { return put(bytes.data(), 0, bytes.size()); }
    bool put(const ASN1Primitive& value) { return value.encode(*this); }
    void resize(unsigned long extra);
    Bytes toByteArray() const { return Bytes(mStorage.begin(), mStorage.begin() + static_cast<long>(mWrite)); }

    bool nextUInt8(UInt8& value) { return value.decode(*this); }
    bool nextUInt32(UInt32& value) { return value.decode(*this); }
    bool nextOctetString(OctetString& value) { return value.decode(*this); }

    unsigned long readIndex() const { return mRead; }
    unsigned long writeIndex() const { return mWrite; }
    unsigned long capacity() const { return mStorage.size(); }
    unsigned long unread() const { return mWrite - mRead; }

private:
    unsigned long mRead = 0;
    unsigned long mWrite = 0;
    Bytes mStorage;
};

// An OpenSSL number shared by its copies, read and written as unsigned big-endian bytes.
class BigNum {
public:
    explicit BigNum(const BIGNUM* number = nullptr);
    explicit BigNum(const Bytes& bytes);
    Bytes encode() const;
    BIGNUM* getBIGNUM() const { return mNumber.get(); }

private:
    std::shared_ptr<BIGNUM> mNumber;
};

}  // namespace rodo
