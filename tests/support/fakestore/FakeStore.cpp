#include "tests/support/fakestore/FakeStore.h"

#include "platform/foundation/JSON.h"
#include "platform/foundation/PropertyList.h"
#include "platform/store/QVStoreConfiguration.h"
#include "platform/store/QVURLBag.h"
#include "tests/support/ChildProcesses.h"
#include "VimmeraBuildPaths.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vtest {

namespace {

// EVP_DecodeBlock writes three bytes for every four characters and counts padding as zero bytes,
// so the '=' signs are taken off the length: "aGk=" gives 3 bytes, less one, which leaves "hi".
// Text it cannot decode gives an empty string.
std::string decodeBase64(const std::string& text) {
    std::string out(text.size(), '\0');
    int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                 reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (length < 0) return {};
    size_t padding = 0;
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) ++padding;
    out.resize(size_t(length) - padding);
    return out;
}

}  // namespace

FakeStore::FakeStore() {
    char pattern[] = "/tmp/vimmera-fakestore-XXXXXX";
    // Without a folder nothing is started or configured; the port stays 0, so isRunning() is
    // false.
    if (!mkdtemp(pattern)) return;
    _folder = pattern;
    _caPath = _folder + "/ca.pem";
    _pid = startStandIn(VIMMERA_FAKESTORE_SCRIPT, _folder);
    std::vector<int> ports = waitForStandInPorts(_pid, _folder);
    // The https port comes first, the plain http port second. With fewer than two, both stay 0 and
    // isRunning() tells the test.
    if (ports.size() >= 2) {
        _port = ports[0];
        _plainPort = ports[1];
    }
    QVStoreConfiguration::setBagURL(pf::URL::URLWithString(url("/bag")));
    QVStoreConfiguration::setExtraTrustAnchorFile(_caPath);
}

FakeStore::~FakeStore() {
    QVStoreConfiguration::setBagURL({});
    QVStoreConfiguration::setExtraTrustAnchorFile({});
    QVURLBag::resetAllForTesting();
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        // The child is reaped before its folder goes, so it cannot write there during the removal.
        waitpid(_pid, nullptr, 0);
    }
    if (!_folder.empty()) std::filesystem::remove_all(_folder);
}

std::string FakeStore::url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(_port) + path; }

std::string FakeStore::plainURL(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_plainPort) + path;
}

void FakeStore::setScript(const pf::Value& script) {
    auto text = pf::JSONStringWithObject(script);
    std::string temporary = _folder + "/script.json.tmp";
    std::ofstream(temporary) << (text ? *text : "{}");
    // The rename swaps the script in whole, so a reader finds the old one or the new one and not a
    // half-written file. The stream above is a temporary and has closed the file by now.
    std::filesystem::rename(temporary, _folder + "/script.json");
}

void FakeStore::release(const std::string& name) { std::ofstream(_folder + "/released-" + name) << name; }

std::string FakeStore::Request::header(const std::string& name) const {
    // Names are kept as sent, so they are compared without regard to case.
    for (const auto& key : headers.allKeys())
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return headers[key].stringValue();
    return {};
}

std::vector<FakeStore::Request> FakeStore::requests() const {
    std::vector<Request> result;
    for (const pf::Value& entry : standInJournal(_folder))
        result.push_back({entry["method"].stringValue(), entry["path"].stringValue(), entry["headers"],
                          decodeBase64(entry["body"].stringValue())});
    return result;
}

// The prefix is plain text, not a path segment: "/bag" also takes "/bags".
std::vector<FakeStore::Request> FakeStore::requestsTo(const std::string& pathPrefix) const {
    std::vector<Request> result;
    for (auto& request : requests())
        if (request.path.rfind(pathPrefix, 0) == 0) result.push_back(request);
    return result;
}

size_t FakeStore::answersTo(const std::string& pathPrefix) const {
    size_t count = 0;
    for (const pf::Value& entry : standInJournal(_folder, "answers.log"))
        count += entry["path"].stringValue().rfind(pathPrefix, 0) == 0;
    return count;
}

pf::Value TestBagVerifier::urlBagFromStoreBag(const pf::Value& signedBag) {
    // Counted before any check, so refused bags count too.
    ++calls;
    const pf::Bytes& bag = signedBag["bag"].dataValue();
    const pf::Bytes& signature = signedBag["signature"].dataValue();
    const pf::Bytes& der = signedBag["certs"][0].dataValue();
    if (bag.empty() || signature.empty() || der.empty()) return {};

    FILE* file = fopen(_caPath.c_str(), "r");
    if (!file) return {};
    X509* ca = PEM_read_X509(file, nullptr, nullptr, nullptr);
    fclose(file);
    // d2i_X509 moves the pointer it is given, hence a copy.
    const unsigned char* cursor = der.data();
    X509* signer = d2i_X509(nullptr, &cursor, long(der.size()));
    bool ok = false;
    if (ca && signer) {
        EVP_PKEY* caKey = X509_get0_pubkey(ca);
        EVP_PKEY* key = X509_get0_pubkey(signer);
        // The CA's key must vouch for the signer before the signer's key is tried on the bag. Both
        // keys belong to their certificates and are not freed here.
        if (caKey && key && X509_verify(signer, caKey) == 1) {
            EVP_MD_CTX* context = EVP_MD_CTX_new();
            ok = EVP_DigestVerifyInit(context, nullptr, EVP_sha1(), nullptr, key) == 1 &&
                 EVP_DigestVerify(context, signature.data(), signature.size(), bag.data(), bag.size()) == 1;
            EVP_MD_CTX_free(context);
        }
    }
    X509_free(signer);
    X509_free(ca);
    if (!ok) return {};
    // Parsed only once the signature holds; anything but a dictionary is refused with a null
    // value.
    pf::Value plist = pf::propertyListWithData(bag);
    return plist.isDictionary() ? plist : pf::Value();
}

}  // namespace vtest
