#pragma once

#include <cstdint>
#include <string>

typedef struct x509_st X509;
typedef struct asn1_string_st ASN1_TIME;

namespace duzuraz::certstatus {

// Byte form of the certificate caches: a text is its bytes and one zero byte, a number four bytes,
// most significant first. Reads never go past `available` bytes; 0 means nothing could be read.
class Utils {
public:
    static uint32_t getSizeInBytesString(const std::string& text) { return static_cast<uint32_t>(text.size() + 1); }
    static uint32_t serializeString(const std::string& text, uint8_t* buffer);
    static uint32_t deserializeString(const uint8_t* buffer, std::string& text, size_t available = SIZE_MAX);
    static uint32_t getSizeInBytesUInt32() { return 4; }
    static uint32_t serializeUInt32(uint32_t value, uint8_t* buffer);
    static uint32_t deserializeUInt32(const uint8_t* buffer, uint32_t& value, size_t available = SIZE_MAX);
    // The text of a valid UTCTime or GeneralizedTime; for a missing or invalid time, the UTCTime
    // of now minus one second, so that it reads as already past.
    static void asn1UTCTimeToString(const ASN1_TIME* time, std::string& text);
    // Seconds since the epoch on the kernel's wall clock.
    static int64_t getLocalTime();
};

class ISerializable {
public:
    virtual ~ISerializable() = default;
    virtual uint32_t getSizeInBytes() const = 0;
    virtual uint32_t serialize(uint8_t* buffer) const = 0;
    virtual uint32_t deserialize(const uint8_t* buffer, size_t available) = 0;
};

// The identity of one certificate: the SHA-256 of its DER form in upper-case hexadecimal.
class CertInfo : public ISerializable {
public:
    CertInfo();
    explicit CertInfo(const X509* certificate);

    std::string getId() const { return id_; }
    uint32_t getSizeInBytes() const override { return sizeInBytes_; }
    uint32_t serialize(uint8_t* buffer) const override;
    uint32_t deserialize(const uint8_t* buffer, size_t available) override;

private:
    std::string id_;
    uint32_t sizeInBytes_ = 1;
};

// One cached certificate: its id, when it was first recorded and last touched, and when the
// certificate itself stops being valid.
class CertEntry : public ISerializable {
public:
    CertEntry();
    CertEntry(const X509* certificate, const ASN1_TIME* notAfter);

    std::string getId() const { return certInfo_.getId(); }
    int32_t getTimeOfCreation() const { return timeOfCreation_; }
    int32_t getLastTouch() const { return lastTouch_; }
    const std::string& getNotAfter() const { return notAfter_; }
    void setLastTouch();
    bool isExpired() const;

    uint32_t getSizeInBytes() const override { return sizeInBytes_; }
    uint32_t serialize(uint8_t* buffer) const override;
    uint32_t deserialize(const uint8_t* buffer, size_t available) override;

private:
    void computeSize();

    CertInfo certInfo_;
    int32_t timeOfCreation_ = 0;
    int32_t lastTouch_ = 0;
    std::string notAfter_;
    uint32_t sizeInBytes_ = 0;
};

}  // namespace duzuraz::certstatus
