/*
 * Makes the throwaway certificates, loopback servers and canned replies that HTTP client tests run
 * against. The first call of shared() creates a temporary folder, starts a plain server for the
 * revocation list and runs a shell script that has openssl make the keys, leaves and list. The
 * server must start first, because its port is written into the certificates. server() then
 * presents a leaf from that folder, and the reply helpers build what its handler answers.
 */
#include "tests/vaz/HttpClient/HttpTestSupport.h"

#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace vaztest {

namespace {

// "@P@" stands for the list server's port and is filled in before the file is written: with port
// 40000, ":@P@/root.crl" becomes ":40000/root.crl". The v3_ sections are chosen by name in the
// script.
const char* kConfig = R"([ req ]
distinguished_name = dn
prompt = no
[ dn ]
CN = unused
[ v3_root ]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[ v3_ip ]
basicConstraints = CA:FALSE
keyUsage = digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1
crlDistributionPoints = URI:http://127.0.0.1:@P@/root.crl
[ v3_two_ips ]
basicConstraints = CA:FALSE
keyUsage = digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1,IP:127.0.0.2
crlDistributionPoints = URI:http://127.0.0.1:@P@/root.crl
[ v3_name ]
basicConstraints = CA:FALSE
keyUsage = digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost
crlDistributionPoints = URI:http://127.0.0.1:@P@/root.crl
[ root_ca ]
database = index.txt
certificate = root.pem
private_key = root.key
default_md = sha256
default_crl_days = 30
unique_subject = no
)";

// Uses relative names, so it must run inside the folder; set -e makes a failing step fail the
// whole run. The leaves are signed without the CA database, so index.txt starts empty and -valid
// and -revoke enter them afterwards. The list then names only serial 0x2002.
const char* kScript = R"(set -e
key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }
root() { key "$1.key"; openssl req -x509 -new -key "$1.key" -subj "/CN=$2" -days 30 -set_serial "$3" \
  -config ca.cnf -extensions v3_root -out "$1.pem"; }
leaf() { key "$1.key"; openssl req -new -key "$1.key" -subj "/CN=$1" -config ca.cnf -out "$1.csr"
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -set_serial "$3" -days 30 \
    -extfile ca.cnf -extensions "$4" -out "$1.pem" 2>/dev/null
  cat "$1.pem" "$2.pem" > "$1.chain"; }
root root "Http Test Root" 0x100
root other "Untrusted Root" 0x101
leaf good root 0x2001 v3_ip
leaf revoked root 0x2002 v3_ip
leaf localhost root 0x2003 v3_name
leaf stranger other 0x2004 v3_ip
leaf twoips root 0x2005 v3_two_ips
touch index.txt
openssl ca -config ca.cnf -name root_ca -valid good.pem 2>/dev/null
openssl ca -config ca.cnf -name root_ca -valid twoips.pem 2>/dev/null
openssl ca -config ca.cnf -name root_ca -revoke revoked.pem 2>/dev/null
openssl ca -config ca.cnf -name root_ca -gencrl -out root.crl 2>/dev/null
openssl crl -in root.crl -outform DER -out root.crl.der
)";

// Gives an empty string when the file cannot be opened.
std::string readAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Kept outside the object because an atexit handler takes no argument.
std::string sFolder;
void removeFolder() {
    if (!sFolder.empty()) (void)!std::system(("rm -rf '" + sFolder + "'").c_str());
}

}  // namespace

HttpTestCA& HttpTestCA::shared() {
    // Never deleted, so the list server and the `this` its handler captures last until the process
    // ends.
    static HttpTestCA* ca = new HttpTestCA();
    return *ca;
}

HttpTestCA::HttpTestCA() {
    char pattern[] = "/tmp/http-test-ca-XXXXXX";
    // mkdtemp writes the final name over the X's, hence the writable array.
    dir_ = mkdtemp(pattern);
    sFolder = dir_;
    std::atexit(removeFolder);
    std::string crl;
    crlServer_ = std::make_unique<vtest::LoopbackHTTPServer>([this](const vtest::HTTPRequestRecord& request) {
        if (listUnavailable_) return reply(503, "");
        if (request.target != "/root.crl") return reply(404, "");
        // Read at each request, since the file does not exist until the script below has run.
        return reply(200, readAll(path("root.crl.der")), {{"Content-Type", "application/pkix-crl"}});
    });
    std::string config = kConfig;
    const std::string marker = "@P@";
    for (size_t at = config.find(marker); at != std::string::npos; at = config.find(marker))
        config.replace(at, marker.size(), std::to_string(crlServer_->port()));
    // Both temporary streams close at the end of their statement, so the files are complete before
    // the shell reads them.
    std::ofstream(path("ca.cnf")) << config;
    std::ofstream(path("make.sh")) << kScript;
    if (std::system(("cd " + dir_ + " && sh make.sh > make.log 2>&1").c_str()) != 0)
        ADD_FAILURE() << "the test certificates could not be made";
}

std::unique_ptr<vtest::LoopbackHTTPServer> HttpTestCA::server(const std::string& leaf,
                                                              vtest::LoopbackHTTPServer::Handler handler) const {
    return std::make_unique<vtest::LoopbackHTTPServer>(std::move(handler), path(leaf + ".chain"), path(leaf + ".key"));
}

vtest::HTTPReply reply(int status, const std::string& body, std::vector<std::pair<std::string, std::string>> headers) {
    vtest::HTTPReply answer;
    answer.status = status;
    answer.body = body;
    answer.headers = std::move(headers);
    return answer;
}

vtest::HTTPReply rawReply(const std::string& raw, bool hang) {
    vtest::HTTPReply answer;
    answer.raw = raw;
    answer.hang = hang;
    return answer;
}

std::string patternBody(size_t size) {
    std::string body(size, '\0');
    // i * 7 alone would repeat every 256 bytes; i / 251 breaks that. Offset 0 gives 0, offset 256
    // gives 1793 & 0xFF = 1.
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return body;
}

vtest::HTTPReply rangeReply(const vtest::HTTPRequestRecord& request, const std::string& body) {
    std::optional<std::string> range = request.header("Range");
    if (!range || range->rfind("bytes=", 0) != 0) return reply(200, body);
    std::string spec = range->substr(6);
    size_t dash = spec.find('-');
    size_t first = std::stoul(spec.substr(0, dash));
    size_t last = dash + 1 < spec.size() ? std::stoul(spec.substr(dash + 1)) : body.size() - 1;
    // An end past the body is cut back: "bytes=4-99" on 10 bytes sends six bytes as "bytes
    // 4-9/10". The start must lie inside a non-empty body.
    last = std::min(last, body.size() - 1);
    std::string contentRange = "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                               std::to_string(body.size());
    return reply(206, body.substr(first, last - first + 1), {{"Content-Range", contentRange}});
}

HttpLibFixture::HttpLibFixture() { startSystemData(); }

HttpLibFixture::~HttpLibFixture() { duzuraz::http::HttpLib::cleanup(); }

void HttpLibFixture::startHttp(const std::string& caFile) {
    // ASSERT_EQ leaves only this function; the calling test carries on after a failed start.
    ASSERT_EQ(duzuraz::http::HttpLib::init(caFile), duzuraz::DZErr_OK);
}

}  // namespace vaztest
