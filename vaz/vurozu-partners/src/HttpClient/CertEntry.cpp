#include "vaz/vurozu-partners/src/HttpClient/CertEntry.h"

#include "vaz/vurozu-partners/src/Kernel/Clock.h"

#include <openssl/asn1.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace duzuraz::certstatus {

uint32_t Utils::serializeString(const std::string& text, uint8_t* buffer) {
    if (!buffer) return 0;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = 0;
    return getSizeInBytesString(text);
}

uint32_t Utils::deserializeString(const uint8_t* buffer, std::string& text, size_t available) {
    if (!buffer) return 0;
    const char* start = reinterpret_cast<const char*>(buffer);
    if (available == SIZE_MAX) {
        text.assign(start);
        return getSizeInBytesString(text);
    }
    const void* end = std::memchr(buffer, 0, available);
    // A text without its zero byte inside the stored bytes is cut off: nothing is read.
    if (!end) return 0;
    text.assign(start, static_cast<const char*>(end) - start);
    return getSizeInBytesString(text);
}

uint32_t Utils::serializeUInt32(uint32_t value, uint8_t* buffer) {
    if (!buffer) return 0;
    buffer[0] = static_cast<uint8_t>(value >> 24);
    buffer[1] = static_cast<uint8_t>(value >> 16);
    buffer[2] = static_cast<uint8_t>(value >> 8);
    buffer[3] = static_cast<uint8_t>(value);
    return 4;
}

uint32_t Utils::deserializeUInt32(const uint8_t* buffer, uint32_t& value, size_t available) {
    if (!buffer || available < 4) return 0;
    value = (uint32_t(buffer[0]) << 24) | (uint32_t(buffer[1]) << 16) | (uint32_t(buffer[2]) << 8) | buffer[3];
    return 4;
}

int64_t Utils::getLocalTime() { return static_cast<int64_t>(DURAdiroz::Clock::wallMs() / 1000); }

void Utils::asn1UTCTimeToString(const ASN1_TIME* time, std::string& text) {
    if (time && ASN1_TIME_check(time) == 1) {
        text.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(time)), ASN1_STRING_length(time));
        return;
    }
    text.clear();
    ASN1_UTCTIME* past = ASN1_UTCTIME_set(nullptr, static_cast<time_t>(getLocalTime() - 1));
    if (!past) return;
    text.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(past)), ASN1_STRING_length(past));
    ASN1_UTCTIME_free(past);
}

CertInfo::CertInfo() = default;

CertInfo::CertInfo(const X509* certificate) {
    if (certificate) {
        unsigned char* der = nullptr;
        const int length = i2d_X509(certificate, &der);
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int digestLength = 0;
        if (length > 0 && EVP_Digest(der, static_cast<size_t>(length), digest, &digestLength, EVP_sha256(), nullptr)) {
            char hex[3];
            for (unsigned int i = 0; i < digestLength; ++i) {
                std::snprintf(hex, sizeof hex, "%.2X", digest[i]);
                id_ += hex;
            }
        }
        OPENSSL_free(der);
    }
    sizeInBytes_ = Utils::getSizeInBytesString(id_);
}

uint32_t CertInfo::serialize(uint8_t* buffer) const { return Utils::serializeString(id_, buffer); }

uint32_t CertInfo::deserialize(const uint8_t* buffer, size_t available) {
    std::string id;
    const uint32_t read = Utils::deserializeString(buffer, id, available);
    if (read == 0) return 0;
    id_ = id;
    sizeInBytes_ = read;
    return read;
}

CertEntry::CertEntry() {
    Utils::asn1UTCTimeToString(nullptr, notAfter_);
    timeOfCreation_ = lastTouch_ = static_cast<int32_t>(Utils::getLocalTime());
    computeSize();
}

CertEntry::CertEntry(const X509* certificate, const ASN1_TIME* notAfter) : certInfo_(certificate) {
    Utils::asn1UTCTimeToString(notAfter, notAfter_);
    timeOfCreation_ = lastTouch_ = static_cast<int32_t>(Utils::getLocalTime());
    computeSize();
}

void CertEntry::computeSize() {
    sizeInBytes_ = certInfo_.getSizeInBytes() + 2 * Utils::getSizeInBytesUInt32() +
                   Utils::getSizeInBytesString(notAfter_);
}

void CertEntry::setLastTouch() { lastTouch_ = static_cast<int32_t>(Utils::getLocalTime()); }

bool CertEntry::isExpired() const {
    ASN1_TIME* time = ASN1_TIME_new();
    if (!time) return true;
    bool expired = true;
    if (ASN1_TIME_set_string(time, notAfter_.c_str()) == 1) {
        time_t now = static_cast<time_t>(Utils::getLocalTime());
        expired = X509_cmp_time(time, &now) <= 0;
    }
    ASN1_TIME_free(time);
    return expired;
}

uint32_t CertEntry::serialize(uint8_t* buffer) const {
    if (!buffer) return 0;
    uint32_t written = certInfo_.serialize(buffer);
    written += Utils::serializeUInt32(static_cast<uint32_t>(timeOfCreation_), buffer + written);
    written += Utils::serializeUInt32(static_cast<uint32_t>(lastTouch_), buffer + written);
    written += Utils::serializeString(notAfter_, buffer + written);
    return written;
}

uint32_t CertEntry::deserialize(const uint8_t* buffer, size_t available) {
    if (!buffer) return 0;
    // The entry is taken only when all four fields lie inside the stored bytes.
    CertInfo info;
    uint32_t created = 0, touched = 0;
    std::string notAfter;
    size_t offset = info.deserialize(buffer, available);
    if (offset == 0) return 0;
    uint32_t read = Utils::deserializeUInt32(buffer + offset, created, available - offset);
    if (read == 0) return 0;
    offset += read;
    read = Utils::deserializeUInt32(buffer + offset, touched, available - offset);
    if (read == 0) return 0;
    offset += read;
    read = Utils::deserializeString(buffer + offset, notAfter, available - offset);
    if (read == 0) return 0;
    offset += read;
    certInfo_ = info;
    timeOfCreation_ = static_cast<int32_t>(created);
    lastTouch_ = static_cast<int32_t>(touched);
    notAfter_ = notAfter;
    sizeInBytes_ = static_cast<uint32_t>(offset);
    return sizeInBytes_;
}

}  // namespace duzuraz::certstatus
