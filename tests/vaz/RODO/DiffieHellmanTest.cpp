/*
 * Checks Diffie-Hellman key agreement, its public-key encodings and the keys sliced from a secret,
 * using the openssl command-line tool as an independent second party. Groups and keys reach the
 * tool as files under the test's root, and helpers turn its text and binary output back into bytes
 * to compare. The tool's public value enters the code as Base64, while ours is rebuilt as PEM for
 * the tool. OpenSSL has to be up before a group or key is made, which the fixture's base class
 * sees to.
 */
#include "tests/support/TestRoot.h"
#include "tests/vaz/RODO/RodoTestSupport.h"

#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/RODO/DiffieHellman.h"
#include "vaz/vurozu-core/src/RODO/RodoSupport.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>

#include <sstream>

using namespace rodotest;
using duzuraz::DURAdiroz::Base64::encode;

namespace {

// The 1024-bit group with generator 5, made once for the whole program.
const std::string& group1024(const vtest::TestRoot& root) {
    // The static is filled on the first call, so dh1024.pem exists only under the root of the test
    // that came first. Later tests must use the returned text and write their own file if the tool
    // needs one.
    static const std::string pem = [&] {
        run("openssl dhparam -5 -out " + root.pathFor("dh1024.pem") + " 1024 2>/dev/null");
        return readFile(root.pathFor("dh1024.pem"));
    }();
    return pem;
}

// The hex lines after "public-key:" in openssl's text rendering of a key.
Bytes publicValueOf(const std::string& text) {
    std::istringstream lines(text);
    std::string line, hex;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (line.rfind("public-key:", 0) == 0) {
            inside = true;
            continue;
        }
        // The value's lines are indented, so the first line that is empty or starts in column one
        // ends the block. Without this stop the hex digits of the fields that follow would be
        // added to the key.
        if (inside && (line.empty() || line[0] != ' ')) break;
        if (inside)
            for (char c : line)
                if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
    }
    // The tool prints the integer: a sign byte before a high first byte, and no leading zero
    // bytes (one key in 256 starts with one). The group's values are 128 bytes.
    Bytes value = fromHex(hex);
    while (value.size() > 128 && value.front() == 0) value.erase(value.begin());
    // Padding goes in front because the integer is big-endian: a 127-byte value gets one zero byte
    // ahead of it and keeps its numeric value.
    if (value.size() < 128) value.insert(value.begin(), 128 - value.size(), 0);
    return value;
}

// Our public value as a PEM public key in the group, for the openssl tool.
std::string publicKeyPem(const std::string& paramsPem, const Bytes& value) {
    // The memory BIO reads the caller's bytes in place, so paramsPem has to stay alive until
    // BIO_free.
    BIO* in = BIO_new_mem_buf(paramsPem.data(), static_cast<int>(paramsPem.size()));
    EVP_PKEY* params = PEM_read_bio_Parameters(in, nullptr);
    BIO_free(in);
    // Both start as null so that EVP_PKEY_get_bn_param allocates the numbers; they then belong to
    // this function and are freed below.
    BIGNUM *p = nullptr, *g = nullptr;
    EVP_PKEY_get_bn_param(params, OSSL_PKEY_PARAM_FFC_P, &p);
    EVP_PKEY_get_bn_param(params, OSSL_PKEY_PARAM_FFC_G, &g);
    BIGNUM* pub = BN_bin2bn(value.data(), static_cast<int>(value.size()), nullptr);
    OSSL_PARAM_BLD* builder = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_FFC_P, p);
    OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_FFC_G, g);
    OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_PUB_KEY, pub);
    // The builder keeps references to p, g and pub until this call copies them into the array, so
    // none of them may be freed earlier.
    OSSL_PARAM* fields = OSSL_PARAM_BLD_to_param(builder);
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr);
    EVP_PKEY* key = nullptr;
    EVP_PKEY_fromdata_init(context);
    EVP_PKEY_fromdata(context, &key, EVP_PKEY_PUBLIC_KEY, fields);
    BIO* out = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(out, key);
    char* data = nullptr;
    const long length = BIO_get_mem_data(out, &data);
    // The data pointer refers to memory owned by the BIO, so the text is copied out before the BIO
    // is freed.
    std::string pem(data, static_cast<size_t>(length));
    BIO_free(out);
    EVP_PKEY_free(key);
    EVP_PKEY_CTX_free(context);
    OSSL_PARAM_free(fields);
    OSSL_PARAM_BLD_free(builder);
    BN_free(pub);
    BN_free(g);
    BN_free(p);
    EVP_PKEY_free(params);
    return pem;
}

// The service's rule: the shared value left-aligned in 128 bytes, byte 127 cleared.
Bytes serviceForm(Bytes value) {
    while (!value.empty() && value.front() == 0) value.erase(value.begin());
    // Zeros are added at the end, which moves the value left. A 127-byte value fills bytes 0 to
    // 126 and gets a zero at 127, while a full 128-byte value loses its last byte to the line
    // below.
    value.resize(128, 0);
    value[127] = 0;
    return value;
}

// The base constructor brings OpenSSL up before the root is made, and the base destructor takes it
// down after the test's own keys are gone.
class RodoDiffieHellman : public OpenSSLReady {
protected:
    vtest::TestRoot root;
};

TEST_F(RodoDiffieHellman, BothSidesAgreeAndMatchTheOpensslTool) {
    const std::string& pem = group1024(root);
    ASSERT_FALSE(pem.empty());
    const rodo::DiffieHellmanParams params(pem);
    auto alice = rodo::DiffieHellman::generate(params);
    auto bob = rodo::DiffieHellman::generate(params);

    for (const auto* side : {alice.get(), bob.get()}) {
        const Bytes wire = duzuraz::DURAdiroz::Base64::decode(side->getPubKey());
        // Four version bytes, two length bytes and the value: 4 + 2 + 128 = 134, or 135 when a
        // zero sign byte precedes a high first byte. The length 128 is written as 80 80 and 129 as
        // 80 81, with the top bit of the first length byte set as a marker.
        ASSERT_TRUE(wire.size() == 134 || wire.size() == 135) << wire.size();
        EXPECT_EQ(toHex(Bytes(wire.begin(), wire.begin() + 5)), "0000000280");
        EXPECT_EQ(wire[5], wire.size() == 134 ? 0x80 : 0x81);
        if (wire.size() == 135) {
            EXPECT_EQ(wire[6], 0x00);
        }
    }
    const Bytes secret = alice->computeSharedSecret(bob->getPubKey());
    ASSERT_EQ(secret.size(), 128u);
    EXPECT_EQ(secret[127], 0);
    EXPECT_EQ(secret, bob->computeSharedSecret(alice->getPubKey()));

    // The openssl tool as the service: its key pair against ours.
    writeFile(root.pathFor("group.pem"), pem);
    run("openssl genpkey -paramfile " + root.pathFor("group.pem") + " -out " + root.pathFor("peer.pem"));
    const Bytes peerValue = publicValueOf(run("openssl pkey -in " + root.pathFor("peer.pem") + " -text -noout"));
    ASSERT_GE(peerValue.size(), 128u);
    // The tool's value goes in as bare 128 bytes, without version or length, which the code
    // accepts beside its own form.
    const Bytes ours = alice->computeSharedSecret(encode(peerValue));
    auto alicePublic = rodo::DHPubKey::decodeB64(alice->getPubKey());
    ASSERT_TRUE(alicePublic);
    // A sign byte in our value does no harm here, since the big-endian conversion to a number
    // ignores leading zeros.
    writeFile(root.pathFor("alice.pem"), publicKeyPem(pem, alicePublic->key()));
    const std::string theirs = run("openssl pkeyutl -derive -inkey " + root.pathFor("peer.pem") + " -peerkey " +
                                   root.pathFor("alice.pem"));
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(ours, serviceForm(bytesOf(theirs)));
}

TEST_F(RodoDiffieHellman, ServiceKeysAreCheckedBeforeUse) {
    const rodo::DiffieHellmanParams params(group1024(root));
    auto pair = rodo::DiffieHellman::generate(params);
    auto other = rodo::DiffieHellman::generate(params);
    const Bytes raw = rodo::DHPubKey::decodeB64(other->getPubKey())->key();
    Bytes raw128 = raw;
    // Without the sign byte the value has the 128 bytes of the raw form, whichever length the
    // generated key had.
    if (raw128.size() == 129) raw128.erase(raw128.begin());

    // The raw and the versioned form of one key must lead to the same secret. The malformed keys
    // below give an empty result, not an exception.
    EXPECT_EQ(pair->computeSharedSecret(encode(raw128)), pair->computeSharedSecret(other->getPubKey()));
    EXPECT_TRUE(pair->computeSharedSecret(encode(Bytes(raw128.begin(), raw128.begin() + 124))).empty());
    // A version-1 prefix with 126 bytes makes 130 in all, which is not taken as a raw key either.
    Bytes version1 = {0, 0, 0, 1};
    version1.insert(version1.end(), raw128.begin(), raw128.begin() + 126);
    EXPECT_TRUE(pair->computeSharedSecret(encode(version1)).empty());
    EXPECT_TRUE(pair->computeSharedSecret(bytesOf("not base64 !!")).empty());

    // A version-2 form carrying 130 bytes is refused; one carrying 120 reads as a raw key.
    rodo::Buffer tooLong;
    tooLong.put(rodo::UInt32(2));
    tooLong.put(rodo::OctetString(Bytes(130, 7)));
    EXPECT_TRUE(pair->computeSharedSecret(encode(tooLong.toByteArray())).empty());
    rodo::Buffer shortForm;
    shortForm.put(rodo::UInt32(2));
    shortForm.put(rodo::OctetString(Bytes(121, 7)));
    auto asRaw = rodo::DHPubKey::decodeB64(encode(shortForm.toByteArray()));
    ASSERT_TRUE(asRaw);
    EXPECT_EQ(asRaw->version(), 1u);
    // The whole encoding becomes the key: 4 version bytes, 1 length byte and 121 bytes of content
    // make 126.
    EXPECT_EQ(asRaw->key().size(), 126u);

    // The value 1 has the right length and decodes, but any power of 1 is 1, so the secret would
    // not depend on our private key. This refusal comes as an exception, so callers have to handle
    // both ways of failing.
    Bytes one(128, 0);
    one.back() = 1;
    EXPECT_THROW(pair->computeSharedSecret(encode(one)), rodo::OpenSSLException);
}

TEST_F(RodoDiffieHellman, OtherGroupSizesAreRefused) {
    run("openssl genpkey -genparam -algorithm DH -pkeyopt group:ffdhe2048 -out " + root.pathFor("ffdhe.pem"));
    const rodo::DiffieHellmanParams params(readFile(root.pathFor("ffdhe.pem")));
    auto pair = rodo::DiffieHellman::generate(params);
    // Values of a 2048-bit group take 256 bytes. Generating still returns an object, and the
    // refusal shows as an empty public key and an empty secret.
    EXPECT_TRUE(pair->getPubKey().empty());
    const rodo::DiffieHellmanParams small(group1024(root));
    EXPECT_TRUE(pair->computeSharedSecret(rodo::DiffieHellman::generate(small)->getPubKey()).empty());
}

TEST_F(RodoDiffieHellman, ClientKeysAreTheTwoSlicesOfSha384) {
    // One byte short of the 48-byte minimum gives no keys; the loop below starts at exactly 48.
    EXPECT_FALSE(rodo::ClientKeys::create(Bytes(47, 1)));
    for (size_t length : {48u, 128u}) {
        Bytes secret(length);
        // The cast wraps at 256: index 8 gives 255 and index 9 gives 286 - 256 = 30.
        for (size_t i = 0; i < length; ++i) secret[i] = static_cast<uint8_t>(i * 31 + 7);
        auto keys = rodo::ClientKeys::create(secret);
        ASSERT_TRUE(keys);
        EXPECT_EQ(keys->encryptionKey.size(), 16u);
        EXPECT_EQ(keys->hmacKey.size(), 32u);
        writeFile(root.pathFor("secret"), std::string(secret.begin(), secret.end()));
        Bytes joined = keys->encryptionKey;
        joined.insert(joined.end(), keys->hmacKey.begin(), keys->hmacKey.end());
        // SHA-384 yields 48 bytes: the first 16 are the encryption key and the other 32 the HMAC
        // key, so joining them in this order must give the digest back.
        EXPECT_EQ(joined, bytesOf(run("openssl dgst -sha384 -binary " + root.pathFor("secret"))));
        secret[0] ^= 1;
        EXPECT_NE(rodo::ClientKeys::create(secret)->encryptionKey, keys->encryptionKey);
    }
}

}  // namespace
