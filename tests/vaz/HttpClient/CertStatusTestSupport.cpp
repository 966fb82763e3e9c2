/*
 * Supplies what the certificate status tests run on: certificates and revocation lists, two
 * loopback servers and a recorder for log calls. The first use of TestCA::shared starts the
 * servers, writes their ports into an openssl configuration, runs a shell script over it and loads
 * the results. Tests then choose the servers' answers through handlers guarded by the CA's mutex,
 * while log calls go to a process-wide list with a mutex of its own. resetServers brings back the
 * default answers and starts the request counts anew.
 */
#include "tests/vaz/HttpClient/CertStatusTestSupport.h"

#include <openssl/pem.h>
#include <openssl/conf.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace vaztest {

namespace {

std::mutex sLogMutex;
std::vector<CertLogRecord> sLog;

// @P@ and @Q@ stand for the ports of the CRL and the OCSP server and are filled in before the file
// is written. Each issuer has two [ ca ] sections with the same key but different databases, so it
// can sign a list with and one without revocations, and both verify against the same certificate.
const char* kConfig = R"([ req ]
distinguished_name = dn
prompt = no
[ dn ]
CN = unused
[ v3_root ]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[ v3_int ]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
crlDistributionPoints = URI:http://127.0.0.1:@P@/root.crl
[ v3_leaf ]
basicConstraints = CA:FALSE
keyUsage = digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1
crlDistributionPoints = URI:http://127.0.0.1:@P@/int.crl
authorityInfoAccess = OCSP;URI:http://127.0.0.1:@Q@/
[ v3_leaf_two_points ]
basicConstraints = CA:FALSE
crlDistributionPoints = URI:http://127.0.0.1:@P@/int.crl,URI:http://127.0.0.1:@P@/second.crl
[ v3_responder ]
basicConstraints = CA:FALSE
keyUsage = digitalSignature
extendedKeyUsage = OCSPSigning
noCheck = ignored
[ v3_responder_check ]
basicConstraints = CA:FALSE
keyUsage = digitalSignature
extendedKeyUsage = OCSPSigning
crlDistributionPoints = URI:http://127.0.0.1:@P@/int.crl
[ v3_responder_recursive ]
basicConstraints = CA:FALSE
keyUsage = digitalSignature
extendedKeyUsage = OCSPSigning
authorityInfoAccess = OCSP;URI:http://127.0.0.1:@Q@/
[ ca ]
default_ca = int_ca
[ root_ca ]
database = root_index.txt
certificate = root.pem
private_key = root.key
default_md = sha256
default_crl_days = 30
unique_subject = no
[ root_rev_ca ]
database = root_rev_index.txt
certificate = root.pem
private_key = root.key
default_md = sha256
default_crl_days = 30
unique_subject = no
[ int_ca ]
database = int_index.txt
certificate = int.pem
private_key = int.key
default_md = sha256
default_crl_days = 30
unique_subject = no
[ int_rev_ca ]
database = int_rev_index.txt
certificate = int.pem
private_key = int.key
default_md = sha256
default_crl_days = 30
unique_subject = no
)";

// The order follows the signatures: root, then intermediate, then the certificates the
// intermediate signs. The `ca` function passes its first argument as the section name and the rest
// as options. In the `rev` databases the intermediate, the leaf and TwoPoints are revoked; in the
// plain ones the certificates entered are valid. A certificate entered in neither way is unknown
// to a responder that reads that database.
const char* kScript = R"(set -e
key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }
sign() { openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -set_serial "$3" -days 30 \
  -extfile ca.cnf -extensions "$4" -out "$1.pem" 2>/dev/null; }
csr() { key "$1.key"; openssl req -new -key "$1.key" -subj "$2" -config ca.cnf -out "$1.csr"; }
key root.key
openssl req -x509 -new -key root.key -subj /CN=Root -days 30 -set_serial 0x100 -config ca.cnf \
  -extensions v3_root -out root.pem
csr int /CN=Intermediate && sign int root 0x200 v3_int
csr leaf /CN=Leaf && sign leaf int 0x1001 v3_leaf
csr twopoints /CN=TwoPoints && sign twopoints int 0x1002 v3_leaf_two_points
csr responder /CN=Responder && sign responder int 0x3001 v3_responder
csr checked /CN=CheckedResponder && sign checked int 0x3002 v3_responder_check
csr recursive /CN=RecursiveResponder && sign recursive int 0x3003 v3_responder_recursive
touch root_index.txt root_rev_index.txt int_index.txt int_rev_index.txt
ca() { openssl ca -config ca.cnf -name "$@" 2>/dev/null; }
ca int_ca -valid leaf.pem
ca int_ca -valid responder.pem
ca int_rev_ca -valid responder.pem
ca int_rev_ca -revoke leaf.pem
ca int_rev_ca -revoke twopoints.pem
ca root_ca -valid int.pem
ca root_rev_ca -revoke int.pem
ca root_ca -gencrl -out root.crl
ca root_rev_ca -gencrl -out root_revoked.crl
ca int_ca -gencrl -out int.crl
ca int_rev_ca -gencrl -out int_revoked.crl
ca int_ca -gencrl -crlhours 1 -out int_short.crl
for crl in *.crl; do openssl crl -in "$crl" -outform DER -out "$crl.der"; done
cat leaf.pem int.pem > chain.pem
)";

// The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: it would match at every position and the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

vtest::HTTPReply fileReply(const std::string& path) {
    vtest::HTTPReply reply;
    reply.body = readText(path);
    // readText gives an empty string for a missing file as well as an empty one, so both become
    // 404.
    if (reply.body.empty()) reply.status = 404;
    return reply;
}

}  // namespace

int CertLogRecorder::callback(duzuraz::certstatus::CertStatusTags tags, duzuraz::certstatus::CertStatusLogging kind,
                              const char* format, ...) {
    // Text beyond 2047 characters is cut off. The formatting is done before the lock is taken, so
    // threads that log together wait only for the append.
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard guard(sLogMutex);
    sLog.push_back({kind, std::move(tags), text});
    return 0;
}

void CertLogRecorder::clear() {
    std::lock_guard guard(sLogMutex);
    sLog.clear();
}

// Returns a copy, so a test can walk through it while other threads go on logging.
std::vector<CertLogRecord> CertLogRecorder::records() {
    std::lock_guard guard(sLogMutex);
    return sLog;
}

// Keeps the readable messages and drops success, failure and SSL error records. The lock is taken
// inside records(); holding it here too would deadlock, as std::mutex is not recursive.
std::vector<std::string> CertLogRecorder::messages() {
    std::vector<std::string> result;
    for (const auto& record : records())
        if (record.kind == duzuraz::certstatus::CertStatusLoggingMessage) result.push_back(record.message);
    return result;
}

int CertLogRecorder::count(const std::string& text) {
    int n = 0;
    // A message counts once, however often the text occurs in it.
    for (const auto& message : messages()) n += message.find(text) != std::string::npos;
    return n;
}

pf::Date realNow() {
    const double seconds = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    return pf::Date::dateWithTimeIntervalSince1970(seconds + 3);
}

// std::system returns a wait status, which is 0 only for a normal exit with code 0, so a command
// killed by a signal also counts as failed.
bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A file that cannot be opened reads as an empty string, with no error.
std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

X509* loadCertificate(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return nullptr;
    // The caller owns the result and frees it with X509_free; it is null when the file holds no
    // PEM certificate.
    X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    return certificate;
}

duzuraz::certstatus::X509Cert loadX509Cert(const std::string& path) {
    X509* certificate = loadCertificate(path);
    duzuraz::certstatus::X509Cert result(certificate);
    // Gives up the reference loadCertificate returned, which needs `result` to hold the
    // certificate on its own by now.
    X509_free(certificate);
    return result;
}

// Subject and issuer are the same name and the certificate is signed with its own fresh key. The
// caller frees the result. Bad extension text fails the running test, but a certificate is still
// returned.
X509* buildCertificate(const std::string& extensions, const std::string& notAfter) {
    X509* certificate = X509_new();
    EVP_PKEY* key = EVP_EC_gen("P-256");
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 0x42);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Built"), -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    // Starting an hour back makes the certificate valid at once; without `notAfter` it ends 30 *
    // 86400 = 2592000 s from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    if (notAfter.empty())
        X509_gmtime_adj(X509_getm_notAfter(certificate), 30 * 86400);
    else
        ASN1_TIME_set_string(X509_getm_notAfter(certificate), notAfter.c_str());
    // The key has to be in place before the extensions are made, since a key identifier given as
    // "hash" is computed from it.
    X509_set_pubkey(certificate, key);
    const std::string text = "[ ext ]\n" + extensions + "\n";
    CONF* conf = NCONF_new(nullptr);
    BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
    long line = 0;
    X509V3_CTX context;
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    if (NCONF_load_bio(conf, bio, &line) == 1) {
        // Lets an extension value refer to another section of the same text, as in "@name".
        X509V3_set_nconf(&context, conf);
        if (X509V3_EXT_add_nconf(conf, &context, "ext", certificate) != 1) ADD_FAILURE() << "bad extensions " << text;
    } else {
        ADD_FAILURE() << "bad configuration " << text;
    }
    BIO_free(bio);
    NCONF_free(conf);
    // Signed last, because the signature covers the names, dates, key and extensions set above.
    X509_sign(certificate, key, EVP_sha256());
    EVP_PKEY_free(key);
    return certificate;
}

// The object is never deleted, so its servers and certificates last until the process ends. The
// folder is removed by an exit handler instead of a destructor.
TestCA& TestCA::shared() {
    static TestCA* ca = new TestCA();
    return *ca;
}

namespace {
// Held outside the class because an atexit handler takes no argument.
std::string sCaFolder;
void removeCaFolder() {
    if (!sCaFolder.empty()) (void)run("rm -rf '" + sCaFolder + "'");  // nothing to do if it fails
}
}  // namespace

TestCA::TestCA() {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a literal.
    char pattern[] = "/tmp/certstatus-ca-XXXXXX";
    dir_ = mkdtemp(pattern);
    sCaFolder = dir_;
    std::atexit(removeCaFolder);
    // The handler is copied under the lock and called after it is released. A slow answer
    // therefore does not block a test that sets another handler, and a request in progress keeps
    // the handler it started with.
    crlServer_ = std::make_unique<vtest::LoopbackHTTPServer>([this](const vtest::HTTPRequestRecord& request) {
        vtest::LoopbackHTTPServer::Handler handler;
        {
            std::lock_guard guard(mutex_);
            handler = crlHandler_;
        }
        return handler ? handler(request) : vtest::HTTPReply{404, {}, "", false, std::nullopt};
    });
    ocspServer_ = std::make_unique<vtest::LoopbackHTTPServer>([this](const vtest::HTTPRequestRecord& request) {
        vtest::LoopbackHTTPServer::Handler handler;
        {
            std::lock_guard guard(mutex_);
            handler = ocspHandler_;
        }
        return handler ? handler(request) : vtest::HTTPReply{404, {}, "", false, std::nullopt};
    });
    // The servers must be running by now: their ports become part of the URLs inside the
    // certificates.
    std::string config = replaceAll(kConfig, "@P@", std::to_string(crlServer_->port()));
    config = replaceAll(config, "@Q@", std::to_string(ocspServer_->port()));
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // shell reads it.
    std::ofstream(path("ca.cnf")) << config;
    std::ofstream(path("make.sh")) << kScript;
    if (!run("cd " + dir_ + " && sh make.sh > make.log 2>&1")) ADD_FAILURE() << "the test CA could not be made";
    // The CA keeps these references for good. The accessors lend them out, so callers must not
    // free them.
    root_ = loadCertificate(path("root.pem"));
    intermediate_ = loadCertificate(path("int.pem"));
    leaf_ = loadCertificate(path("leaf.pem"));
    responder_ = loadCertificate(path("responder.pem"));
}

void TestCA::setCrlHandler(vtest::LoopbackHTTPServer::Handler handler) {
    std::lock_guard guard(mutex_);
    crlHandler_ = std::move(handler);
}

void TestCA::setOcspHandler(vtest::LoopbackHTTPServer::Handler handler) {
    std::lock_guard guard(mutex_);
    ocspHandler_ = std::move(handler);
}

// Names are given without the ".der" ending: "int_revoked.crl" answers /int.crl with
// int_revoked.crl.der. Other targets, such as /second.crl, get 404.
void TestCA::serveCrls(const std::string& rootCrl, const std::string& intCrl) {
    setCrlHandler([this, rootCrl, intCrl](const vtest::HTTPRequestRecord& request) {
        // Distribution points serve the DER form.
        if (request.target == "/root.crl") return fileReply(path(rootCrl + ".der"));
        if (request.target == "/int.crl") return fileReply(path(intCrl + ".der"));
        return vtest::HTTPReply{404, {}, "", false, std::nullopt};
    });
}

vtest::HTTPReply TestCA::ocspReply(const std::string& request, const std::string& index, const std::string& extra) {
    // Requests can overlap, so process id and counter give each its own pair of files, such as
    // ocsp-4242-1.req and ocsp-4242-1.resp.
    static std::atomic<int> sequence{0};
    const std::string name = path("ocsp-" + std::to_string(getpid()) + "-" + std::to_string(++sequence));
    std::ofstream(name + ".req", std::ios::binary) << request;
    vtest::HTTPReply reply;
    // `extra` follows the default signer options, so an -rsigner or -rkey in it replaces the
    // default one.
    const std::string command = "cd " + dir_ + " && openssl ocsp -index " + index +
                                " -CA int.pem -rsigner responder.pem -rkey responder.key -reqin " + name +
                                ".req -respout " + name + ".resp " + extra + " > /dev/null 2>&1";
    // A failed openssl run becomes a 500, so the client sees a server error and not an empty
    // answer.
    if (!run(command)) {
        reply.status = 500;
        return reply;
    }
    reply.headers = {{"Content-Type", "application/ocsp-response"}};
    reply.body = readText(name + ".resp");
    return reply;
}

void TestCA::serveOcsp(const std::string& index, const std::string& extra) {
    setOcspHandler([this, index, extra](const vtest::HTTPRequestRecord& request) {
        return ocspReply(request.body, index, extra);
    });
}

std::vector<vtest::HTTPRequestRecord> TestCA::crlRequests() const {
    auto all = crlServer_->requests();
    std::lock_guard guard(mutex_);
    // The server keeps its whole history; with a base of 5 and 7 requests the last two are
    // returned. The minimum keeps the start inside the copy, which was taken before the lock.
    return {all.begin() + static_cast<long>(std::min(crlBase_, all.size())), all.end()};
}

std::vector<vtest::HTTPRequestRecord> TestCA::ocspRequests() const {
    auto all = ocspServer_->requests();
    std::lock_guard guard(mutex_);
    return {all.begin() + static_cast<long>(std::min(ocspBase_, all.size())), all.end()};
}

void TestCA::resetServers() {
    serveCrls();
    serveOcsp();
    // Locked only now, because serveCrls and serveOcsp take the same mutex themselves.
    std::lock_guard guard(mutex_);
    crlBase_ = crlServer_->requests().size();
    ocspBase_ = ocspServer_->requests().size();
}

}  // namespace vaztest
