/*
 * Makes real RSA keys, signatures and X.509 certificates for tests by running the openssl command
 * line tool in a temporary folder. Keys, authorities and leaves stay there as files and are reused
 * while the object lives, so results from separate calls belong together. The files message,
 * signature and converted.der are scratch, overwritten by the next call that needs them. A command
 * that fails is recorded as a failed expectation and the calling method still runs on to its
 * return.
 */
#include "tests/shell/TrustFixtures.h"

#include "tests/support/ChildProcesses.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vtest {

namespace {

// The command's output stays out of the test's log unless it fails.
bool succeeds(const std::string& commandLine) {
    // The command line is printed along with its output, so a failed step can be repeated by hand.
    const CommandRun run = runCommand(commandLine);
    if (run.status != 0) std::fprintf(stderr, "%s\n%s", commandLine.c_str(), run.output.c_str());
    return run.status == 0;
}

}  // namespace

// A file that cannot be opened gives empty bytes, since the iterator over a failed stream is at
// its end at once.
pf::Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return pf::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TrustFixtures::TrustFixtures() {
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // array. On failure _folder stays empty, which the destructor checks.
    char pattern[] = "/tmp/vimmera-trust-XXXXXX";
    if (mkdtemp(pattern)) _folder = pattern;
}

TrustFixtures::~TrustFixtures() {
    // The error_code overload reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    if (!_folder.empty()) std::filesystem::remove_all(_folder, ignored);
}

void TrustFixtures::makeKey(const std::string& name) {
    // Keeping the first key is what makes a public key match signatures asked for earlier or later
    // under the same name.
    if (std::filesystem::exists(path(name + ".pem"))) return;
    EXPECT_TRUE(succeeds("openssl genrsa -out " + path(name + ".pem") + " 2048"));
}

pf::Bytes TrustFixtures::sign(const std::string& keyName, const std::string& message) {
    // The unnamed stream closes at the end of this statement, so the message is on disk before
    // openssl reads it.
    std::ofstream(path("message"), std::ios::binary) << message;
    EXPECT_TRUE(succeeds("openssl dgst -sha1 -sign " + path(keyName + ".pem") + " -out " + path("signature") +
                           " " + path("message")));
    return readBytes(path("signature"));
}

pf::Bytes TrustFixtures::vendorBagPublicKey() {
    makeKey("vendor");
    // -RSAPublicKey_out writes the bare PKCS#1 key; -pubout would wrap it in a
    // SubjectPublicKeyInfo.
    EXPECT_TRUE(succeeds("openssl rsa -in " + path("vendor.pem") + " -RSAPublicKey_out -outform DER -out " +
                           path("vendor.der")));
    return readBytes(path("vendor.der"));
}

pf::Bytes TrustFixtures::signWithVendorBagKey(const std::string& message) {
    makeKey("vendor");
    return sign("vendor", message);
}

pf::Bytes TrustFixtures::signWithOtherKey(const std::string& message) {
    makeKey("other");
    return sign("other", message);
}

void TrustFixtures::makeAuthority(const std::string& name) {
    // A second certificate would come with a new key, and leaves issued before would no longer
    // chain to it.
    if (std::filesystem::exists(path(name + "-ca.crt"))) return;
    EXPECT_TRUE(succeeds("openssl req -x509 -newkey rsa:2048 -nodes -keyout " + path(name + "-ca.pem") +
                           " -out " + path(name + "-ca.crt") + " -days 30 -subj /CN=" + name +
                           " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign"));
}

void TrustFixtures::makeLeaf(const std::string& authority, bool allowedToSign) {
    // The two kinds have separate names, so "acme" can have both acme-leaf and acme-cipher-leaf.
    const std::string leaf = authority + (allowedToSign ? "-leaf" : "-cipher-leaf");
    if (std::filesystem::exists(path(leaf + ".crt"))) return;
    makeAuthority(authority);
    // The extension file must exist before the x509 command below reads it through -extfile; it
    // decides whether the leaf may sign.
    std::ofstream(path(leaf + ".ext")) << "keyUsage=critical," << (allowedToSign ? "digitalSignature" : "keyEncipherment")
                                        << "\nbasicConstraints=CA:FALSE\n";
    EXPECT_TRUE(succeeds("openssl req -newkey rsa:2048 -nodes -keyout " + path(leaf + ".pem") + " -out " +
                           path(leaf + ".csr") + " -subj /CN=bag-signer"));
    EXPECT_TRUE(succeeds("openssl x509 -req -in " + path(leaf + ".csr") + " -CA " + path(authority + "-ca.crt") +
                           " -CAkey " + path(authority + "-ca.pem") + " -CAcreateserial -days 30 -out " +
                           path(leaf + ".crt") + " -extfile " + path(leaf + ".ext")));
}

pf::Bytes TrustFixtures::authorityCertificate(const std::string& name) {
    makeAuthority(name);
    return derOfPEMCertificate(path(name + "-ca.crt"));
}

pf::Bytes TrustFixtures::leafCertificate(const std::string& authority, bool allowedToSign) {
    makeLeaf(authority, allowedToSign);
    // The name is built as in makeLeaf; the two must change together.
    return derOfPEMCertificate(path(authority + (allowedToSign ? "-leaf" : "-cipher-leaf") + ".crt"));
}

pf::Bytes TrustFixtures::signWithLeafKey(const std::string& authority, const std::string& message,
                                         bool allowedToSign) {
    makeLeaf(authority, allowedToSign);
    return sign(authority + (allowedToSign ? "-leaf" : "-cipher-leaf"), message);
}

pf::Bytes TrustFixtures::derOfPEMCertificate(const std::string& pemPath) {
    EXPECT_TRUE(succeeds("openssl x509 -in " + pemPath + " -outform DER -out " + path("converted.der")));
    return readBytes(path("converted.der"));
}

}  // namespace vtest
