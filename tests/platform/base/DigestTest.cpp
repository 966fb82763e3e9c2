/*
 * Compares digests, keyed digests and a 32-bit hash with published results, using hex text as the
 * common form for the digests. Each digest vector goes through the one-shot call and then through
 * an incremental object that is updated in pieces, finished and used again, so both routes must
 * agree. The hex helpers are themselves checked in both directions, including input they must
 * refuse.
 */
#include "platform/base/Digest.h"

#include <gtest/gtest.h>

#include <string>

TEST(Digest, KnownVectors) {
    struct Case {
        pf::DigestAlgorithm algorithm;
        std::string message;
        const char* hex;
    };
    // 56 bytes long: with the padding byte and the 8-byte length that SHA-1 and SHA-256 append, it
    // no longer fits one 64-byte block, so the final padding spills into a second.
    const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const Case cases[] = {
        // RFC 1321
        {pf::DigestAlgorithm::MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {pf::DigestAlgorithm::MD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {pf::DigestAlgorithm::MD5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        // FIPS 180
        {pf::DigestAlgorithm::SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {pf::DigestAlgorithm::SHA1, twoBlocks, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {pf::DigestAlgorithm::SHA1, std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {pf::DigestAlgorithm::SHA256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {pf::DigestAlgorithm::SHA256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {pf::DigestAlgorithm::SHA256, twoBlocks, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {pf::DigestAlgorithm::SHA224, "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {pf::DigestAlgorithm::SHA384, "abc",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {pf::DigestAlgorithm::SHA512, "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
         "454d4423643ce80e2a9ac94fa54ca49f"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pf::hexString(pf::Digest::digest(c.algorithm, c.message.data(), c.message.size())), c.hex);
        // The same message fed in uneven pieces, twice through one object.
        pf::Digest incremental(c.algorithm);
        // The second round depends on finish() leaving the object ready for a new message; state
        // left over from the first would change the digest.
        for (int round = 0; round < 2; ++round) {
            for (size_t at = 0; at < c.message.size();) {
                // Piece sizes start at 1, 2, 4, 8, 16, 32, 64 and then vary up to 97, so long
                // messages cross block boundaries at shifting places. The minimum keeps the last
                // piece inside the message. An empty message skips this loop, so finish() is also
                // tried with no update() before it.
                size_t piece = std::min<size_t>(c.message.size() - at, 1 + at % 97);
                incremental.update(c.message.data() + at, piece);
                at += piece;
            }
            pf::Bytes digest = incremental.finish();
            EXPECT_EQ(digest.size(), pf::Digest::length(c.algorithm));
            EXPECT_EQ(pf::hexString(digest), c.hex) << "round " << round;
        }
    }
    EXPECT_EQ(pf::hexString(pf::sha1("abc"), true), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(pf::md5HexString("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(pf::bytesFromHexString("00fFa1"), (pf::Bytes{0x00, 0xFF, 0xA1}));
    // Empty text is valid and decodes to zero bytes, which differs from the empty result that
    // refused text gives below.
    EXPECT_EQ(pf::bytesFromHexString(""), pf::Bytes{});
    for (const char* bad : {"abc", "0g", "0x12", " 12"}) EXPECT_FALSE(pf::bytesFromHexString(bad)) << bad;
}

TEST(Digest, HMACVectors) {
    const std::string key20(20, '\x0b');
    const std::string longMessage = "Test Using Larger Than Block-Size Key - Hash Key First";
    // RFC 2202
    EXPECT_EQ(pf::hexString(pf::hmacSHA1(key20, "Hi There")), "b617318655057264e28bc0b6fb378c8ef146be00");
    EXPECT_EQ(pf::hexString(pf::hmacSHA1("Jefe", "what do ya want for nothing?")),
              "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    // The 80-byte key is longer than the 64-byte block, so HMAC replaces it with its own digest
    // first; the 20-byte key above is just padded with zeros. The 131-byte key below does the same
    // for SHA-256.
    EXPECT_EQ(pf::hexString(pf::hmacSHA1(std::string(80, '\xaa'), longMessage)),
              "aa4ae5e15272d00e95705637ce8a3b55ed402112");
    // RFC 4231
    EXPECT_EQ(pf::hexString(pf::hmacSHA256(key20, "Hi There")),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(pf::hexString(pf::hmacSHA256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(pf::hexString(pf::hmacSHA256(std::string(131, '\xaa'), longMessage)),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
    EXPECT_EQ(pf::hmacSHA256("", "").size(), 32u);
}

TEST(Digest, FNV1a32KnownVectors) {
    struct Case {
        const char* text;
        uint32_t hash;
    };
    // With no bytes to fold in, the empty text must return the starting value unchanged.
    const Case cases[] = {
        {"", 2166136261u},
        {"a", 3826002220u},
        {"foobar", 0xbf9cf968u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pf::fnv1a32(std::string_view(c.text)), c.hash) << c.text;
        std::string text(c.text);
        // The byte-span overload must agree with the text overload for the same content.
        EXPECT_EQ(pf::fnv1a32(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())), c.hash);
    }
    // Bytes above 0x7f hash as unsigned bytes, the same whether char is signed or not.
    EXPECT_EQ(pf::fnv1a32(std::string_view("\xff")), (2166136261u ^ 0xffu) * 16777619u);
}
