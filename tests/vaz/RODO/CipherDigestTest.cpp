#include "tests/support/TestRoot.h"
#include "tests/vaz/RODO/RodoTestSupport.h"

#include "vaz/vurozu-core/src/RODO/Cipher.h"
#include "vaz/vurozu-core/src/RODO/Digest.h"
#include "vaz/vurozu-core/src/RODO/RodoSupport.h"

using namespace rodotest;
using rodo::CipherSpec;
using rodo::SoftwareKeyCipher;

namespace {

const Bytes kKey = fromHex("000102030405060708090a0b0c0d0e0f");

Bytes encrypt(SoftwareKeyCipher& cipher, const Bytes& iv, const Bytes& plain) {
    EXPECT_TRUE(cipher.encryptInit(iv));
    Bytes out = cipher.update(plain);
    const Bytes last = cipher.final();
    out.insert(out.end(), last.begin(), last.end());
    return out;
}

Bytes decrypt(SoftwareKeyCipher& cipher, const Bytes& iv, const Bytes& data) {
    cipher.decryptInit(iv);
    Bytes out = cipher.update(data);
    const Bytes last = cipher.final();
    out.insert(out.end(), last.begin(), last.end());
    return out;
}

class RodoCipher : public OpenSSLReady {};

TEST_F(RodoCipher, AesEcbKnownAnswerIgnoresTheIv) {
    SoftwareKeyCipher cipher(CipherSpec::AES_128_ECB_PKCS5(), kKey);
    const Bytes plain = fromHex("00112233445566778899aabbccddeeff");
    const std::string expected = "69c4e0d86a7b0430d8cdb78070b4c55a954f64f2e4e86e9eee82d20216684899";
    EXPECT_EQ(toHex(encrypt(cipher, {}, plain)), expected);
    EXPECT_EQ(toHex(encrypt(cipher, Bytes(16, 9), plain)), expected);
    EXPECT_EQ(cipher.spec(), 1);

    SoftwareKeyCipher wrongKey(CipherSpec::AES_128_ECB_PKCS5(), fromHex("0f0e0d0c0b0a09080706050403020100"));
    wrongKey.decryptInit({});
    wrongKey.update(fromHex("954f64f2e4e86e9eee82d20216684899"));
    try {
        wrongKey.final();
        FAIL() << "no exception";
    } catch (const rodo::OpenSSLException& e) {
        EXPECT_STREQ(e.what(), "failed EVP final operation");
    }
}

TEST_F(RodoCipher, AesCbcMatchesTheOpensslTool) {
    vtest::TestRoot root;
    const Bytes iv = fromHex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
    const std::string plain = "The quick brown fox jumps over the lazy dog, twice over.";
    writeFile(root.pathFor("plain"), plain);
    const std::string tool = run("openssl enc -aes-128-cbc -K " + toHex(kKey) + " -iv " + toHex(iv) + " -in " +
                                 root.pathFor("plain"));
    ASSERT_FALSE(tool.empty());
    SoftwareKeyCipher cipher(CipherSpec::AES_128_CBC_PKCS5(), kKey);
    const Bytes ours = encrypt(cipher, iv, bytesOf(plain));
    EXPECT_EQ(ours, bytesOf(tool));
    EXPECT_EQ(decrypt(cipher, iv, ours), bytesOf(plain));
}

TEST_F(RodoCipher, RefusesBadIvsAndKeys) {
    SoftwareKeyCipher cbc(CipherSpec::AES_128_CBC_PKCS5(), kKey);
    EXPECT_FALSE(cbc.encryptInit(Bytes{}));
    EXPECT_FALSE(cbc.encryptInit(Bytes(15, 0)));
    EXPECT_THROW(cbc.update(Bytes(16, 0)), rodo::OpenSSLException);
    EXPECT_TRUE(cbc.encryptInit(Bytes(16, 0)));

    for (size_t keyLength : {15u, 17u}) {
        for (const auto& spec : {CipherSpec::AES_128_ECB_PKCS5(), CipherSpec::AES_128_CBC_PKCS5()}) {
            SoftwareKeyCipher cipher(spec, Bytes(keyLength, 1));
            EXPECT_FALSE(cipher.encryptInit(Bytes(16, 0))) << keyLength;
            // The wrong key never reaches OpenSSL when decrypting either.
            cipher.decryptInit(Bytes(16, 0));
            EXPECT_THROW(cipher.update(Bytes(16, 0)), rodo::OpenSSLException);
            EXPECT_THROW(cipher.final(), rodo::OpenSSLException);
        }
    }
}

TEST_F(RodoCipher, PaddingAddsAWholeBlockAndRoundTrips) {
    for (const auto& spec : {CipherSpec::AES_128_ECB_PKCS5(), CipherSpec::AES_128_CBC_PKCS5()}) {
        SoftwareKeyCipher cipher(spec, kKey);
        const Bytes iv(16, 3);
        for (auto [length, expected] : {std::pair{0u, 16u}, {16u, 32u}, {17u, 32u}}) {
            const Bytes plain(length, 0x5a);
            const Bytes sealed = encrypt(cipher, iv, plain);
            EXPECT_EQ(sealed.size(), expected);
            EXPECT_EQ(decrypt(cipher, iv, sealed), plain);
        }
    }
    rodo::NullCipher null;
    EXPECT_EQ(null.spec(), 0);
    EXPECT_TRUE(null.encryptInit({}));
    EXPECT_EQ(null.update(Bytes{1, 2, 3}), (Bytes{1, 2, 3}));
    EXPECT_TRUE(null.final().empty());
}

TEST_F(RodoCipher, DescriptorsAreSharedInstances) {
    EXPECT_EQ(CipherSpec::AES_128_CBC_PKCS5(), CipherSpec::AES_128_CBC_PKCS5());
    EXPECT_EQ(CipherSpec::AES_128_CBC_PKCS5()->algo, rodo::CipherAlgo::AES());
    EXPECT_EQ(rodo::CipherMode::CBC()->toString(), "[CipherMode:CBC]");
    const auto a = rodo::DigestAlgo::SHA256(), b = rodo::DigestAlgo::SHA256();
    EXPECT_NE(a, b);
    EXPECT_EQ(a->nid, b->nid);
    EXPECT_EQ(a->name, "SHA256");
}

TEST_F(RodoCipher, DigestsRestartAfterFinal) {
    rodo::Digester sha384(rodo::DigestAlgo::SHA384());
    sha384.init();
    const Bytes empty = sha384.final();
    ASSERT_EQ(empty.size(), 48u);
    EXPECT_EQ(toHex(empty).substr(0, 16), "38b060a751ac9638");
    EXPECT_EQ(toHex(empty).substr(90), "98b95b");
    sha384.init();
    sha384.update(std::string("abc"));
    EXPECT_EQ(toHex(sha384.final()).substr(0, 16), "cb00753f45a35e8b");
    sha384.init();
    EXPECT_EQ(sha384.final(), empty);

    rodo::Digester sha1(rodo::DigestAlgo::SHA1());
    sha1.init();
    sha1.update(std::string("abc"));
    EXPECT_EQ(toHex(sha1.final()), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST_F(RodoCipher, HmacIsBase64OfTheRfcValue) {
    rodo::HMAC mac(bytesOf("Jefe"));
    const Bytes message = bytesOf("what do ya want for nothing?");
    const std::string expected = "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM=";
    EXPECT_EQ(mac.hmac(message), bytesOf(expected));
    EXPECT_EQ(mac.hmac(message), bytesOf(expected));
    EXPECT_NE(mac.hmac(bytesOf("what do ya want for nothing!")), bytesOf(expected));
}

}  // namespace
