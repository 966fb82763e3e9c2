#pragma once

#include "tests/support/LoopbackHTTPServer.h"
#include "tests/vaz/support/LibraryFixture.h"

#include <atomic>
#include <memory>
#include <string>

namespace vaztest {

// Certificates for the HTTPS tests, made once per process with the openssl command line: a root
// the client trusts through its CA file; leaves for IP 127.0.0.1 ("good", and "revoked" in the
// root's CRL) whose CRL lies on a plain loopback server; "twoips", a leaf for 127.0.0.1 and
// 127.0.0.2; "localhost", a leaf for that name only; and "stranger", a leaf for 127.0.0.1 under a
// second root nobody trusts. Each leaf's files
// are "<name>.key" and "<name>.chain" (leaf, then its root).
class HttpTestCA {
public:
    static HttpTestCA& shared();
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string rootFile() const { return path("root.pem"); }
    // An HTTPS server on 127.0.0.1 presenting that leaf.
    std::unique_ptr<vtest::LoopbackHTTPServer> server(const std::string& leaf,
                                                      vtest::LoopbackHTTPServer::Handler handler) const;
    // While set, the revocation list is answered with 503: no status can be determined.
    void setListUnavailable(bool unavailable) { listUnavailable_ = unavailable; }

private:
    HttpTestCA();
    std::string dir_;
    std::unique_ptr<vtest::LoopbackHTTPServer> crlServer_;
    std::atomic<bool> listUnavailable_{false};
};

// A reply built from its status, body and header fields.
vtest::HTTPReply reply(int status, const std::string& body,
                       std::vector<std::pair<std::string, std::string>> headers = {});
// A reply sent as it stands; with `hang` the connection then stays open.
vtest::HTTPReply rawReply(const std::string& raw, bool hang = false);

// `size` bytes that differ from one offset to the next, so a misplaced range shows.
std::string patternBody(size_t size);

// Serves `body` and answers a "Range: bytes=a-b" (b optional) with 206 and its Content-Range.
vtest::HTTPReply rangeReply(const vtest::HTTPRequestRecord& request, const std::string& body);

// The library's system data and the HTTP client started with `caFile`, stopped afterwards.
class HttpLibFixture : public LibraryFixture {
protected:
    HttpLibFixture();
    ~HttpLibFixture() override;
    void startHttp(const std::string& caFile);
};

}  // namespace vaztest
