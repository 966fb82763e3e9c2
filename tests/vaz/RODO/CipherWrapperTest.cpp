#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/RODO/CipherWrapper.h"
#include "vaz/vurozu-core/src/RODO/EncryptionType.h"
#include "vaz/vurozu-core/src/RODO/RODOLib.h"
#include "vaz/vurozu-core/src/RODO/RodoContext.h"

#include "tests/vaz/RODO/SignerTestSupport.h"

using namespace duzuraz;
using rodo::CipherWrapper;
using rodotest::bytesOf;
using rodotest::fromHex;
using rodotest::toHex;

namespace {

// A cipher context that only counts what is asked of it.
struct CountingCipher : crypto::ICipherContext {
    explicit CountingCipher(Spec spec) : mSpec(spec) {}
    Spec spec() const override { return mSpec; }
    bool encryptInit(const std::vector<uint8_t>&) override { return ++calls, true; }
    void decryptInit(const std::vector<uint8_t>&) override { ++calls; }
    std::vector<uint8_t> update(const std::vector<uint8_t>& in) override { return ++calls, in; }
    std::vector<uint8_t> final() override { return ++calls, std::vector<uint8_t>(); }
    Spec mSpec;
    int calls = 0;
};

class CipherWrapperTest : public vaztest::CryptoFixture {
protected:
    CipherWrapperTest() { rodo::RODOLib::init(); }
    ~CipherWrapperTest() override { rodo::RODOLib::cleanup(); }

    const Bytes key = fromHex("2b7e151628aed2a6abf7158809cf4f3c");
    rodo::SoftwareKeyCipher cbc{rodo::CipherSpec::AES_128_CBC_PKCS5(), key};
    rodo::SoftwareKeyCipher ecb{rodo::CipherSpec::AES_128_ECB_PKCS5(), key};
};

TEST_F(CipherWrapperTest, TestAndNullWrappersFrameTheirPayloads) {
    const Bytes block(16, 0x61);
    const Bytes payload = CipherWrapper::TEST_CIPHER()->encrypt(block, ecb);
    ASSERT_EQ(payload.size(), 34u);
    EXPECT_EQ(toHex(Bytes(payload.begin(), payload.begin() + 2)), "0120");
    EXPECT_EQ(payload, CipherWrapper::TEST_CIPHER()->encrypt(block, ecb)) << "no IV: equal plaintexts, equal payloads";
    EXPECT_TRUE(CipherWrapper::TEST_CIPHER()->encrypt(block, cbc).empty()) << "a context of another cipher";
    EXPECT_EQ(toHex(CipherWrapper::NULL_CIPHER()->encrypt(bytesOf("abc"), cbc)), "0003616263");
}

// Every malformed or unwanted payload gives nothing, and none reaches a context of the wrong
// cipher.
TEST_F(CipherWrapperTest, RefusedPayloadsDecryptToNothing) {
    const Bytes good = CipherWrapper::FULL_CIPHER()->encrypt(bytesOf("hello"), cbc);
    ASSERT_EQ(good.size(), 35u);
    ASSERT_EQ(CipherWrapper::decrypt(good, cbc), bytesOf("hello"));

    Bytes shortIv = good;
    shortIv[1] = 0x0F;
    shortIv.erase(shortIv.begin() + 2);
    Bytes trailing = good;
    trailing.push_back(0);
    Bytes unknown = good;
    unknown[0] = 0x03;
    const Bytes testPayload = CipherWrapper::TEST_CIPHER()->encrypt(Bytes(16, 1), ecb);
    // "hello" fills its one block with eleven bytes of 0x0B. In CBC a change to the IV changes the
    // block's plaintext by the same bits: the last byte then reads 0x00, a padding that never checks
    // (a payload sealed under another key would check about once in 256 runs).
    Bytes badPadding = good;
    badPadding[2 + 15] ^= 0x0B;
    const struct {
        const char* name;
        Bytes payload;
    } cases[] = {
        {"empty", {}},
        {"null wrapper", CipherWrapper::NULL_CIPHER()->encrypt(bytesOf("abc"), cbc)},
        {"test wrapper", testPayload},
        {"unknown version", unknown},
        {"15-byte IV", shortIv},
        {"trailing byte", trailing},
        {"padding that does not check", badPadding},
    };
    for (const auto& c : cases) EXPECT_TRUE(CipherWrapper::decrypt(c.payload, cbc).empty()) << c.name;

    CountingCipher otherSpec(1);
    EXPECT_TRUE(CipherWrapper::decrypt(good, otherSpec).empty());
    EXPECT_EQ(otherSpec.calls, 0);
    CountingCipher testSpec(1);
    EXPECT_TRUE(CipherWrapper::decrypt(testPayload, testSpec).empty()) << "the test wrapper is never allowed";
    EXPECT_EQ(testSpec.calls, 0);
}

TEST_F(CipherWrapperTest, NamesRegistryAndAllowedWrappers) {
    EXPECT_EQ(CipherWrapper::NULL_CIPHER()->toString(), "CipherWrapper[Null:0x00]");
    EXPECT_EQ(CipherWrapper::TEST_CIPHER()->toString(), "CipherWrapper[Test:0x01]");
    EXPECT_EQ(CipherWrapper::FULL_CIPHER()->toString(), "CipherWrapper[Full:0x02]");
    EXPECT_EQ(rodo::EncryptionType::FULL_CIPHER()->toString(), "EncryptionType[Full:CipherWrapper[Full:0x02]]");
    EXPECT_TRUE(*CipherWrapper::FULL_CIPHER() == *CipherWrapper::FULL_CIPHER());
    EXPECT_TRUE(*CipherWrapper::FULL_CIPHER() != *CipherWrapper::TEST_CIPHER());
    EXPECT_EQ(rodo::RODOLib::type(), rodo::EncryptionType::FULL_CIPHER());

    CipherWrapper::cleanup();
    EXPECT_EQ(CipherWrapper::forID(2), CipherWrapper::FULL_CIPHER());
    EXPECT_EQ(CipherWrapper::forID(0), CipherWrapper::NULL_CIPHER());
    EXPECT_FALSE(CipherWrapper::forID(3));

    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(rodo::RODOLib::isAllowedCipherWrapper(CipherWrapper::FULL_CIPHER())) << round;
        EXPECT_FALSE(rodo::RODOLib::isAllowedCipherWrapper(CipherWrapper::TEST_CIPHER())) << round;
        EXPECT_FALSE(rodo::RODOLib::isAllowedCipherWrapper(CipherWrapper::NULL_CIPHER())) << round;
        EXPECT_FALSE(rodo::RODOLib::isAllowedCipherWrapper(nullptr)) << round;
        rodo::RODOLib::cleanup();
        rodo::RODOLib::init();
    }
}

class RodoContextTest : public CipherWrapperTest {};

TEST_F(RodoContextTest, FullContextRoundTripsAndOpensslReadsItsPayload) {
    const Bytes encryptionKey = fromHex("000102030405060708090a0b0c0d0e0f");
    rodo::RodoContext context(bytesOf("ticket"), encryptionKey, Bytes(32, 0x33));
    ASSERT_TRUE(context.cipher);
    EXPECT_EQ(context.wrapper, CipherWrapper::FULL_CIPHER());

    const Bytes text = context.encrypt(bytesOf("hello"));
    const std::string base64(text.begin(), text.end());
    ASSERT_EQ(base64.size(), 48u);
    EXPECT_EQ(base64.substr(0, 2), "Ah");
    const Bytes payload = DURAdiroz::Base64::decode(text);
    ASSERT_EQ(payload.size(), 35u);
    EXPECT_EQ(toHex(Bytes(payload.begin(), payload.begin() + 2)), "0210");
    EXPECT_EQ(payload[18], 0x10);
    const Bytes iv(payload.begin() + 2, payload.begin() + 18);
    rodotest::writeFile(root.path() + "/ct", std::string(payload.begin() + 19, payload.end()));
    EXPECT_EQ(rodotest::run("openssl enc -d -aes-128-cbc -K " + toHex(encryptionKey) + " -iv " + toHex(iv) + " -in " +
                            root.path() + "/ct"),
              "hello");

    EXPECT_NE(context.encrypt(bytesOf("hello")), text) << "a fresh IV per message";
    for (size_t size : {1u, 15u, 16u, 17u, 300u, 20000u}) {
        Bytes plain(size);
        for (size_t i = 0; i < size; ++i) plain[i] = static_cast<uint8_t>(i * 31);
        EXPECT_EQ(context.decrypt(context.encrypt(plain)), plain) << size;
    }
    const Bytes large = DURAdiroz::Base64::decode(context.encrypt(Bytes(300, 7)));
    EXPECT_EQ(toHex(Bytes(large.begin() + 18, large.begin() + 20)), "8130");
}

// Without a key for this kind of device there is nothing to encrypt with, and no fallback to a
// payload anyone could read.
TEST_F(RodoContextTest, ContextWithoutCipherEncryptsNothing) {
    rodo::RodoContext context({}, {}, {});
    EXPECT_FALSE(context.cipher);
    ASSERT_TRUE(context.signer);
    EXPECT_TRUE(context.encrypt(bytesOf("payload")).empty());
    const Bytes nullPayload = DURAdiroz::Base64::encode(CipherWrapper::NULL_CIPHER()->encrypt(bytesOf("abc"), cbc));
    EXPECT_TRUE(context.decrypt(nullPayload).empty());
    duzuraz::http::IHttpStream::Request request;
    EXPECT_TRUE(context.sign("<m/>", request));
    EXPECT_EQ(request.headers.size(), 1u);
}

}  // namespace
