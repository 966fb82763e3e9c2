#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace duzuraz::device {

// What a device that carries its own credentials would give the request signers: pre-shared
// keys, its certificate and private key, a device ticket. This box carries none, so the device
// layer empties them when it is created and nothing fills them; tests set them to exercise the
// signers of such devices.
struct DeviceCredentials {
    std::vector<uint8_t> ncf_kpe;      // pre-shared encryption key
    std::vector<uint8_t> ncf_kph;      // pre-shared HMAC key
    std::string ncf_x509PemCert;       // the device certificate, PEM
    std::string ncf_x509PrivKey;       // the device private key, PEM
    std::vector<uint8_t> ncf_npTicket;  // a device ticket

    // A copy taken under the credentials' lock.
    static DeviceCredentials current();
    static void clear();
    static void setForTesting(const DeviceCredentials& credentials);
};

}  // namespace duzuraz::device
