#pragma once

#include "vaz/vurozu-core/src/RODO/Cipher.h"
#include "vaz/vurozu-core/src/RODO/OpenSSLLib.h"
#include "vaz/vurozu-core/src/RODO/RodoCryptoFactory.h"
#include "vaz/vurozu-device/velorn/DeviceLib.h"
#include "vaz/vurozu-device/velorn/FileSystem.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"
#include "vaz/vurozu-partners/src/HttpClient/IHttpStream.h"

#include "tests/vaz/RODO/RodoTestSupport.h"
#include "tests/vaz/support/LibraryFixture.h"
#include "tests/vaz/support/ReplyStream.h"


namespace vaztest {

// The device layer, system control and system data of the library with OpenSSL set up and the
// crypto factory started on an empty configuration, as the message-security tests need them.
class CryptoFixture : public LibraryFixture {
protected:
    using Bytes = std::vector<uint8_t>;

    CryptoFixture() {
        (void)duzuraz::crypto::OpenSSLLib::init(Bytes(64, 7));
        startSystemData();
        (void)duzuraz::crypto::RodoCryptoFactory::init();
        duzuraz::crypto::RodoCryptoFactory::setEphemeralKeys({}, {});
    }
    ~CryptoFixture() override {
        duzuraz::http::HttpLib::cleanup();
        (void)duzuraz::crypto::OpenSSLLib::cleanup();
    }

    duzuraz::device::FileSystem& device() {
        return *std::dynamic_pointer_cast<duzuraz::device::FileSystem>(duzuraz::device::DeviceLib::getSystem());
    }

    // Whether `cipher` encrypts as AES under `key`, in the mode of `spec`.
    static bool encryptsWith(duzuraz::crypto::ICipherContext& cipher, const Bytes& key) {
        auto spec = cipher.spec() == 1 ? rodo::CipherSpec::AES_128_ECB_PKCS5() : rodo::CipherSpec::AES_128_CBC_PKCS5();
        rodo::SoftwareKeyCipher reference(spec, key);
        const Bytes iv(spec->ivSize, 0x5A);
        const Bytes plain = rodotest::bytesOf("sixteen byte msg and more");
        auto run = [&](duzuraz::crypto::ICipherContext& c) {
            if (!c.encryptInit(iv)) return Bytes();
            Bytes out = c.update(plain);
            const Bytes last = c.final();
            out.insert(out.end(), last.begin(), last.end());
            return out;
        };
        const Bytes ours = run(cipher);
        return !ours.empty() && ours == run(reference);
    }
};

// A device key and certificate made once per process with the openssl tool.
struct DeviceIdentity {
    static const DeviceIdentity& shared() {
        static DeviceIdentity* identity = new DeviceIdentity();
        return *identity;
    }
    std::string folder;
    std::string keyPem;
    std::string certificatePem;
    std::string certificateDerB64;

private:
    DeviceIdentity() {
        char pattern[] = "/tmp/device-identity-XXXXXX";
        folder = mkdtemp(pattern);
        rodotest::run("cd " + folder +
            " && openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out key.pem 2>/dev/null"
            " && openssl req -x509 -new -key key.pem -subj /CN=device -days 2 -out cert.pem 2>/dev/null"
            " && openssl pkey -in key.pem -pubout -out pub.pem");
        keyPem = rodotest::readFile(folder + "/key.pem");
        certificatePem = rodotest::readFile(folder + "/cert.pem");
        certificateDerB64 = rodotest::run("openssl x509 -in " + folder + "/cert.pem -outform DER | base64 -w0");
    }
};

// Base64 HMAC-SHA-256 of `data` under `key`, from the openssl tool.
inline std::string opensslHmac(const std::vector<uint8_t>& key, const std::string& data, const std::string& folder) {
    rodotest::writeFile(folder + "/hmac-data", data);
    return rodotest::run("openssl dgst -sha256 -mac HMAC -macopt hexkey:" + rodotest::toHex(key) + " -binary " +
                         folder + "/hmac-data | base64 -w0");
}

}  // namespace vaztest
