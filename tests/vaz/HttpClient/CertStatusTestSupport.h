#pragma once

#include "vaz/vurozu-partners/src/HttpClient/CertStatusLog.h"
#include "vaz/vurozu-partners/src/HttpClient/X509Cert.h"

#include "tests/support/LoopbackHTTPServer.h"

#include "platform/base/Date.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct x509_st X509;

namespace vaztest {

// One call of the revocation checks' log callback.
struct CertLogRecord {
    int kind;
    duzuraz::certstatus::CertStatusTags tags;
    std::string message;
};

// Records every call of the log callback, from whichever thread makes it.
class CertLogRecorder {
public:
    static int callback(duzuraz::certstatus::CertStatusTags tags, duzuraz::certstatus::CertStatusLogging kind,
                        const char* format, ...);
    static void clear();
    static std::vector<CertLogRecord> records();
    static std::vector<std::string> messages();
    // How many messages contain `text`.
    static int count(const std::string& text);
};

// The real date, a few seconds on, as the start of a manual clock: certificates and lists made
// at test time are valid then, and their revocation dates lie in its past.
pf::Date realNow();

// Runs a shell command line; true when it exits with 0.
bool run(const std::string& command);
std::string readText(const std::string& path);
X509* loadCertificate(const std::string& path);
duzuraz::certstatus::X509Cert loadX509Cert(const std::string& path);
// A self-signed certificate "/CN=Built" made in memory with the extensions of `extensions`
// (lines of an openssl configuration section, other sections may follow after a "[ name ]"
// line) and, when given, that not-after time ("20500101000000Z").
X509* buildCertificate(const std::string& extensions, const std::string& notAfter = "");

// A test CA made with the openssl command line in a temporary folder, once per process: a root,
// an intermediate (CRL at http://127.0.0.1:P/root.crl), the leaf 0x1001 "/CN=Leaf" (CRL at
// .../int.crl, OCSP at http://127.0.0.1:Q/), "/CN=TwoPoints" 0x1002 (CRLs at .../int.crl and
// .../second.crl), a delegated OCSP responder and two responders that need checking. P and Q are two
// loopback servers whose answers each test chooses.
class TestCA {
public:
    static TestCA& shared();

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    X509* root() const { return root_; }
    X509* intermediate() const { return intermediate_; }
    X509* leaf() const { return leaf_; }
    X509* responder() const { return responder_; }

    // The CRL server's answer to each request; by default it serves root.crl and int.crl from
    // `rootCrl` and `intCrl`.
    void setCrlHandler(vtest::LoopbackHTTPServer::Handler handler);
    void serveCrls(const std::string& rootCrl = "root.crl", const std::string& intCrl = "int.crl");
    // The responder answers with `openssl ocsp` over the index and signer given.
    void setOcspHandler(vtest::LoopbackHTTPServer::Handler handler);
    void serveOcsp(const std::string& index = "int_index.txt", const std::string& extra = "");
    vtest::HTTPReply ocspReply(const std::string& request, const std::string& index, const std::string& extra);
    vtest::LoopbackHTTPServer& crlServer() { return *crlServer_; }
    vtest::LoopbackHTTPServer& ocspServer() { return *ocspServer_; }
    // Requests each server got since the last resetServers.
    std::vector<vtest::HTTPRequestRecord> crlRequests() const;
    std::vector<vtest::HTTPRequestRecord> ocspRequests() const;
    void resetServers();

private:
    TestCA();
    std::string dir_;
    std::unique_ptr<vtest::LoopbackHTTPServer> crlServer_;
    std::unique_ptr<vtest::LoopbackHTTPServer> ocspServer_;
    mutable std::mutex mutex_;
    size_t crlBase_ = 0;
    size_t ocspBase_ = 0;
    vtest::LoopbackHTTPServer::Handler crlHandler_;
    vtest::LoopbackHTTPServer::Handler ocspHandler_;
    X509* root_ = nullptr;
    X509* intermediate_ = nullptr;
    X509* leaf_ = nullptr;
    X509* responder_ = nullptr;
};

}  // namespace vaztest
