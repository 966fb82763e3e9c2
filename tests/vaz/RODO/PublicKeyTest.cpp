/*
 * Exercises RSA signing, private-key loading and X.509 certificates with material made by the
 * openssl tool. Signatures made here are verified by the tool as well as by the code's own
 * verifier, and certificates are compared byte for byte with the tool's DER and PEM output.
 * Refusals take two forms, an empty or false result and an OpenSSLException, and the tests pin
 * down which one applies.
 */
#include "tests/support/TestRoot.h"
#include "tests/vaz/RODO/RodoTestSupport.h"

#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/RODO/Digest.h"
#include "vaz/vurozu-core/src/RODO/PublicKey.h"
#include "vaz/vurozu-core/src/RODO/RodoSupport.h"

using namespace rodotest;
using rodo::PKSignatureProcessor;

namespace {

class RodoKeys : public OpenSSLReady {
protected:
    std::string path(const std::string& name) const { return root.pathFor(name); }
    // The file is named by key size, such as rsa1024.pem, and stays under the root so that a test
    // can hand it to the tool again. A second key of the same size replaces it.
    std::string makeRsaKey(int bits) {
        const std::string file = path("rsa" + std::to_string(bits) + ".pem");
        run("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:" + std::to_string(bits) + " -out " + file +
            " 2>/dev/null");
        return readFile(file);
    }
    vtest::TestRoot root;
};

TEST_F(RodoKeys, SignaturesVerifyWithTheOpensslTool) {
    const std::string pem = makeRsaKey(1024);
    ASSERT_FALSE(pem.empty());
    std::shared_ptr<rodo::PrivKey> key = rodo::PrivKey::loadFromPEMStr(pem);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->algo(), rodo::PKAlgo::RSA());
    const Bytes data = bytesOf("GET /zado/controller?x=1");
    std::shared_ptr<rodo::PKSignature> signature = PKSignatureProcessor::sign(key, data);
    ASSERT_TRUE(signature);
    const Bytes wire = signature->encode();
    // One version byte, two length bytes and the 128 bytes of a 1024-bit signature make 131. The
    // length 128 is written as 80 80.
    ASSERT_EQ(wire.size(), 131u);
    EXPECT_EQ(toHex(Bytes(wire.begin(), wire.begin() + 3)), "018080");
    EXPECT_EQ(signature->encodeB64(), duzuraz::DURAdiroz::Base64::encode(wire));

    writeFile(path("data"), std::string(data.begin(), data.end()));
    // The tool expects the bare signature, so the three header bytes are left out.
    writeFile(path("sig"), std::string(wire.begin() + 3, wire.end()));
    run("openssl pkey -in " + path("rsa1024.pem") + " -pubout -out " + path("pub.pem"));
    EXPECT_EQ(run("openssl dgst -sha1 -verify " + path("pub.pem") + " -signature " + path("sig") + " " + path("data")),
              "Verified OK\n");

    auto publicKey = std::make_shared<rodo::PubKey>(key->key());
    // Makes a new processor for every message and keeps the required order: initVerify, then
    // update, then verify.
    auto check = [&](const Bytes& message) {
        auto processor = PKSignatureProcessor::create(rodo::PKSignatureAlgo::SHA1withRSA());
        EXPECT_TRUE(processor->initVerify(publicKey));
        processor->update(message);
        return processor->verify(signature);
    };
    Bytes changed = data;
    // Flipping the lowest bit turns the final '1' of the request into '0', the smallest change a
    // verifier has to notice.
    changed.back() ^= 1;
    EXPECT_TRUE(check(data));
    EXPECT_FALSE(check(changed));

    std::shared_ptr<rodo::PrivKey> big = rodo::PrivKey::loadFromPEMStr(makeRsaKey(2048));
    const Bytes wide = PKSignatureProcessor::sign(big, data)->encode();
    // A 2048-bit key gives 1 + 2 + 256 = 259 bytes, and the length 256 is written as 81 00: the
    // marker bit, then the value 1 in the high part.
    ASSERT_EQ(wide.size(), 259u);
    EXPECT_EQ(toHex(Bytes(wide.begin(), wide.begin() + 3)), "018100");
}

TEST_F(RodoKeys, RefusalsAndModes) {
    run("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + path("ec.pem"));
    // A readable key of another kind gives a null pointer, while text that holds no key throws.
    EXPECT_FALSE(rodo::PrivKey::loadFromPEMStr(readFile(path("ec.pem"))));
    EXPECT_THROW(rodo::PrivKey::loadFromPEMStr("no key here"), rodo::OpenSSLException);

    std::shared_ptr<rodo::PrivKey> key = rodo::PrivKey::loadFromPEMStr(makeRsaKey(1024));
    ASSERT_TRUE(key);
    auto publicKey = std::make_shared<rodo::PubKey>(key->key());

    auto fresh = PKSignatureProcessor::create(rodo::PKSignatureAlgo::SHA1withRSA());
    EXPECT_FALSE(fresh->sign());
    EXPECT_FALSE(fresh->initSign(nullptr));
    // A null key leaves the processor uninitialized when signing but already in VERIFY mode when
    // verifying. The mode therefore does not tell whether a key was set; the returned bool does.
    EXPECT_EQ(fresh->mode(), PKSignatureProcessor::UNINITIALIZED);
    EXPECT_FALSE(fresh->initVerify(nullptr));
    EXPECT_EQ(fresh->mode(), PKSignatureProcessor::VERIFY);

    auto verifying = PKSignatureProcessor::create(rodo::PKSignatureAlgo::SHA1withRSA());
    ASSERT_TRUE(verifying->initVerify(publicKey));
    // A processor set up for one direction refuses the other, even with a usable key or a
    // signature of the right length.
    EXPECT_FALSE(verifying->sign());
    auto signing = PKSignatureProcessor::create(rodo::PKSignatureAlgo::SHA1withRSA());
    ASSERT_TRUE(signing->initSign(key));
    EXPECT_FALSE(signing->verify(std::shared_ptr<rodo::PKSignature>(rodo::PKSignature01::create(Bytes(128, 1)))));

    const auto lookalike = std::make_shared<const rodo::PKSignatureAlgo>(rodo::DigestAlgo::SHA1(), rodo::PKAlgo::RSA());
    EXPECT_EQ(lookalike->name(), "SHA1withRSA");
    EXPECT_FALSE(rodo::PKSignature::create(Bytes(4, 0), lookalike));
    // A number outside the known modes still gets a text, so logging one cannot fail.
    EXPECT_EQ(PKSignatureProcessor::modeToString(3), "Unknown signature mode");

    // Diagnostics show the public half of a key, never its private exponent.
    const std::string printed = key->toString();
    EXPECT_NE(printed.find("Private-Key (RSA):"), std::string::npos);
    EXPECT_NE(printed.find("Modulus"), std::string::npos);
    // The heading names a private key although just the public half follows, so the check looks
    // for the exponent's label.
    EXPECT_EQ(printed.find("privateExponent"), std::string::npos);
}

TEST_F(RodoKeys, CertificatesTravelAsDerAndBase64) {
    run("openssl req -x509 -newkey rsa:1024 -nodes -subj /CN=device -days 1 -keyout " + path("k.pem") + " -out " +
        path("c.pem") + " 2>/dev/null");
    run("openssl req -x509 -newkey rsa:1024 -nodes -subj /CN=second -days 1 -keyout " + path("k2.pem") + " -out " +
        path("c2.pem") + " 2>/dev/null");
    run("openssl x509 -in " + path("c.pem") + " -outform DER -out " + path("c.der"));
    const std::string pem = readFile(path("c.pem"));
    ASSERT_FALSE(pem.empty());

    // With two certificates in one text the first is the one loaded, as the comparison with c.der
    // shows.
    auto certificate = rodo::X509Cert::loadFromPEMStr(pem + readFile(path("c2.pem")));
    EXPECT_EQ(certificate->encode(), bytesOf(readFile(path("c.der"))));
    std::string body = pem.substr(pem.find('\n') + 1);
    body = body.substr(0, body.find("-----END"));
    // PEM breaks its Base64 into lines, while encodeB64() gives one unbroken run, so the newlines
    // go before comparing.
    body.erase(std::remove(body.begin(), body.end(), '\n'), body.end());
    EXPECT_EQ(certificate->encodeB64(), bytesOf(body));

    // Empty text and a PEM block of another type fail alike, since neither holds a certificate
    // block.
    for (const std::string& bad : {std::string(), readFile(path("k.pem"))}) {
        try {
            rodo::X509Cert::loadFromPEMStr(bad);
            FAIL() << "no exception";
        } catch (const rodo::OpenSSLException& e) {
            EXPECT_STREQ(e.what(), "PEM_read_bio_X509()");
        }
    }
}

}  // namespace
