// The Duzuraz client's text paths: formatting log lines, writing a request, reading a reply and
// turning a title's authorization answer into its manifest.

#include "vaz/vurozu-core/src/Archiving/ArchiveFactory.h"
#include "vaz/vurozu-core/src/Archiving/IRecord.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloader.h"
#include "vaz/vurozu-core/src/MediaControl/ListenerEvent.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControlInternal.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Atom.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Feed.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Parser.h"
#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/Base/StringFormatter.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/PlaybackReporting/PlaybackReporter.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUtilities.h"
#include "vaz/vurozu-partners/src/Kernel/Time.h"
#include "vaz/vurozu-core/src/RODO/OpenSSLLib.h"
#include "vaz/vurozu-core/src/RODO/RODOLib.h"
#include "vaz/vurozu-core/src/RODO/RodoContext.h"
#include "vaz/vurozu-core/src/Utilities/StringCompressor.h"
#include "vaz/vurozu-core/src/XML/SimpleXmlEncoder.h"
#include "vaz/vurozu-partners/src/HttpClient/CertCache.h"
#include "vaz/vurozu-partners/src/HttpClient/CertStatusLog.h"
#include "vaz/vurozu-partners/src/HttpClient/CertStatusVerify.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpStream.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpStreamReader.h"
#include "vaz/vurozu-partners/src/HttpClient/X509Cert.h"

#include "bench/Compare.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include "vaz/app/zud/DzObject.h"
#include "vaz/app/zud/EventConnection.h"
#include "vaz/app/zud/Response.h"
#include "vaz/app/zud/ZUD.h"
#include "vaz/app/zud/bridge/MediaBridge.h"
#include "vaz/app/zud/formatters/Formatter.h"
#include "vaz/app/zud/formatters/JSONFormatter.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/vaz/support/ManifestBuilder.h"
#include "tests/vaz/support/NginxCdns.h"
#include "tests/vaz/support/RecordingListener.h"
#include "tests/vaz/support/RecordingMediaControl.h"
#include "tests/vaz/support/TestPlaylistHost.h"
#include "tests/vaz/support/ReplyStream.h"
#include "tests/support/TestRoot.h"
#include "tests/vaz/support/ZadoStub.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/RODO/RodoCryptoFactory.h"
#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"
#include "vaz/vurozu-core/src/ZADO/IZadoHandler.h"
#include "vaz/vurozu-core/src/ZADO/AuthHelpers.h"
#include "vaz/vurozu-core/src/ZADO/AuthorizationManifest.h"
#include "vaz/vurozu-core/src/ZADO/AuthorizationMessages.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/ZADO/AuthRenewRequest.h"
#include "vaz/vurozu-core/src/ZADO/PingRequest.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"
#include "vaz/vurozu-core/src/ZADO/ZadoLogSink.h"
#include "vaz/vurozu-core/src/Logging/ConsoleSink.h"
#include "vaz/vurozu-device/velorn/DeviceLib.h"

#include <curl/curl.h>
#include <expat.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <fstream>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <benchmark/benchmark.h>

using namespace duzuraz;
using namespace duzuraz::archiving;

namespace {

// A leaf entity: the name goes to the Entity base, while writeValue and readValue carry only the
// text. Request streams these objects to write its children and reads them back through one reused
// instance.
class Field : public Entity {
public:
    // The parameter hides the member of the same name: in value(std::move(value)) the outer name
    // is the member and the inner one the by-value parameter, which is moved in.
    Field(const std::string& name, std::string value = {}) : Entity(name), value(std::move(value)) {}
    void writeValue(OutputArchive& out) const override { out << value; }
    bool readValue(InputArchive& in) override { return in >> value; }
    std::string value;
};

// A list of Field entities under one "request" element. Writing streams the fields in vector
// order; reading appends to the vector, so an object read twice keeps the fields of both reads.
class Request : public Entity {
public:
    Request() : Entity("request") {}
    void writeValue(OutputArchive& out) const override {
        for (const Field& field : fields) out << field;
    }
    bool readValue(InputArchive& in) override {
        // One Field is the target of each read and is copied into the vector after it. Its name is
        // the one requestText gives its fields, and the loop ends at the first read that yields no
        // further field.
        Field field("field");
        while (in >> field) fields.push_back(field);
        // Running out of fields is the normal end, not an error, so a request without fields reads
        // successfully as an empty vector.
        return true;
    }
    std::vector<Field> fields;
};

std::string requestText(int fields) {
    Request request;
    // Each value holds markup characters, for example "value <0> & more". XML text cannot carry a
    // bare < or &, so both writing and reading have escapes to deal with in each field.
    for (int i = 0; i < fields; ++i) request.fields.emplace_back("field", "value <" + std::to_string(i) + "> & more");
    auto archive = ArchiveFactory::getBufferedOutputArchive();
    *archive << request;
    return archive->getBuffer();
}

}  // namespace

static void BM_ShortLogLineFormat(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(DURAdiroz::StringFormatter::sformat("renew failed after %d s: %s", 5, "timeout"));
}
BENCHMARK(BM_ShortLogLineFormat);

static void BM_WriteRequest(benchmark::State& state) {
    // The timed call includes filling the Request and creating the archive as well as the write,
    // because requestText does all three.
    for (auto _ : state) benchmark::DoNotOptimize(requestText(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_WriteRequest)->Arg(10)->Arg(200);

static void BM_ReadReply(benchmark::State& state) {
    // Made once, outside the timed loop, by the same function BM_WriteRequest times, so both
    // benchmarks work on the same documents for 10 and 200 fields.
    const std::string text = requestText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new Request for each pass: readValue appends, so a reused object would grow by 10 or
        // 200 fields every time and the growing vector would enter the timing.
        Request reply;
        auto archive = ArchiveFactory::getInputArchive(text);
        *archive >> reply;
        benchmark::DoNotOptimize(reply.fields.size());
    }
}
BENCHMARK(BM_ReadReply)->Arg(10)->Arg(200);

static void BM_EncodeText(benchmark::State& state) {
    // UTF-8 text with two-byte letters (C3 A9), a three-byte sign (E2 82 AC) and the characters &,
    // < and >. The literal is split after the last \xA9 because a hex escape takes every hex digit
    // that follows: unbroken, \xA9e would be read as one escape.
    const std::string text = "Caf\xC3\xA9 & cr\xC3\xA8me <br\xC3\xBBl\xC3\xA9" "e> \xE2\x82\xAC 12";
    for (auto _ : state) benchmark::DoNotOptimize(xml::SimpleXmlEncoder::encode(text));
}
BENCHMARK(BM_EncodeText);

static void BM_DeflateBase64TrustStore(benchmark::State& state) {
    std::string store;
    // The 200 entries differ only in their number, so deflate finds long repeats and the input
    // shrinks far more than real certificate bodies would.
    for (int i = 0; i < 200; ++i) store += "-----BEGIN CERTIFICATE-----MIIB" + std::to_string(i) + "\n";
    for (auto _ : state) {
        std::string packed;
        (void)util::StringCompressor::deflateB64(packed, store);
        benchmark::DoNotOptimize(packed);
    }
}
BENCHMARK(BM_DeflateBase64TrustStore);

namespace {

// Formats each response as the facade's connection does and keeps only its length.
class FormattingConnection final : public zud::EventConnection {
public:
    bool writeResponse(const zud::Response& response) override {
        // Adding up the lengths makes the whole conversion, from Response through Variant to JSON
        // text, feed a result that outlives the string. The text itself is dropped at the end of
        // the statement.
        bytes += zud::JSONFormatter().format(zud::Variant(zud::Formatter::createVariant(response))).size();
        return true;
    }
    size_t bytes = 0;
};

zud::Variant messageEvent(int i) {
    return zud::Variant(zud::Variant::VariantMap{{"logLevel", zud::Variant(int32_t{40})},
                                                 {"msg", zud::Variant("line " + std::to_string(i))},
                                                 {"time", zud::Variant("0:0:0:1:23")},
                                                 {"traceArea", zud::Variant(int32_t{8})},
                                                 {"type", zud::Variant("debug")}});
}

}  // namespace

// Events from sendEvent through the core to 1 or 3 connections, against formatting the same
// messages alone (what each connection must do in any case); the counter is events per second.
static void BM_BridgeSendEvent(benchmark::State& state) {
    const int connections = static_cast<int>(state.range(0));
    constexpr int kEvents = 2000;
    zud::ZUD core;
    auto* object = new zud::DzObject(zud::DzObject::Log, "log", core.root(), nullptr, nullptr);
    // Owns the connections, while core is handed raw pointers. The vector is declared after core
    // and so destroyed before it, which is why the last loop of the function removes each
    // connection first.
    std::vector<std::unique_ptr<FormattingConnection>> attached;
    for (int i = 0; i < connections; ++i) {
        attached.push_back(std::make_unique<FormattingConnection>());
        core.addEventConnection(attached.back().get());
    }
    // Built before the rounds, so neither side is timed for making the values and both work on the
    // same 2,000 objects.
    std::vector<zud::Variant> values;
    for (int i = 0; i < kEvents; ++i) values.push_back(messageEvent(i));
    double oursSeconds = 0;
    vbench::compareRounds(
        state,
        [&] {
            oursSeconds += vbench::secondsOf([&] {
                for (const zud::Variant& value : values) (void)object->sendEvent("message", value);
            });
        },
        [&] {
            size_t bytes = 0;
            // Formats once per connection, as each FormattingConnection does for itself on the
            // other side: with 3 connections that is 6,000 JSON texts a round.
            for (const zud::Variant& value : values)
                for (int i = 0; i < connections; ++i)
                    bytes += zud::JSONFormatter()
                                 .format(zud::Variant(zud::Formatter::createVariant(zud::Response::createEvent("message", object, value))))
                                 .size();
            benchmark::DoNotOptimize(bytes);
        },
        1.3);
    // oursSeconds sums the sending time over the rounds, so the event count is multiplied by the
    // iterations: 20 iterations taking 0.5 s together give 2000 * 20 / 0.5 = 80,000 events per
    // second. The test for zero avoids a division by zero when no round ran.
    state.counters["events_per_s"] = oursSeconds > 0 ? kEvents * static_cast<double>(state.iterations()) / oursSeconds : 0;
    for (auto& connection : attached) core.removeEventConnection(connection.get());
}
BENCHMARK(BM_BridgeSendEvent)->Arg(1)->Arg(3)->Iterations(20);

// The media object's position notices once un-throttled, from the listener call to the
// connection's write, against the bare sendEvent of the same values; events per second.
static void BM_MediaBridgeUpdatePts(benchmark::State& state) {
    constexpr int kEvents = 2000;
    zud::ZUD core;
    auto* vizo = new zud::DzObject(zud::DzObject::Vizo, "vizo", core.root(), nullptr, nullptr);
    vaztest::RecordingMediaControl engine;
    auto* media = new zud::MediaBridge(vizo, nullptr, &engine);
    (void)media->setProperty(zud::MediaBridge::Throttled, zud::Variant(false));
    FormattingConnection connection;
    core.addEventConnection(&connection);
    std::vector<zud::Variant> values;
    // Value i says i * 40 milliseconds to match the i * 3600 ticks at 90 kHz sent by the other
    // side. For i = 25 that is 90,000 ticks, one second, and the value 1000. Change both factors
    // together, or the two sides format different positions.
    for (int i = 0; i < kEvents; ++i)
        values.push_back(zud::Variant(zud::Variant::VariantMap{{"pts", zud::Variant(int32_t{i * 40})},
                                                               {"type", zud::Variant("updatepts")}}));
    double oursSeconds = 0;
    vbench::compareRounds(
        state,
        [&] {
            oursSeconds += vbench::secondsOf([&] {
                for (int i = 0; i < kEvents; ++i) media->updatePts(Ticks(true, uint64_t(i) * 3600, Ticks::kUnit90kHz));
            });
        },
        [&] {
            // Sent through media itself, so the object and the attached connection are the same as
            // for updatePts. What remains between the two sides is the listener call and the
            // making of the value.
            for (const zud::Variant& value : values) (void)media->sendEvent("IMediaControl", value);
        },
        1.3);
    state.counters["events_per_s"] = oursSeconds > 0 ? kEvents * static_cast<double>(state.iterations()) / oursSeconds : 0;
    core.removeEventConnection(&connection);
    // media was given pointers to vizo and engine, so it is deleted here, while the locals engine
    // and core still exist and after the connection has been taken off.
    delete media;
}
BENCHMARK(BM_MediaBridgeUpdatePts)->Iterations(20);

namespace {

// A certificate signed by `issuer` (itself when null), valid for 30 days.
X509* makeCertificate(const char* name, int serial, bool ca, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey) {
    X509* certificate = X509_new();
    // X.509 versions count from zero: 2 means version 3, the first that may carry extensions such
    // as the basic constraints added below.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    X509_NAME* subject = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    // With a null issuer the certificate names itself as issuer here and is signed with its own
    // key below. The two choices have to agree: a name from one certificate with a signature from
    // another's key fails verification.
    X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : subject);
    // Starting an hour in the past makes the certificate valid at once, even for a clock that runs
    // a little behind.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 30 * 86400);
    X509_set_pubkey(certificate, key);
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer ? issuer : certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* constraints =
        X509V3_EXT_conf_nid(nullptr, &context, NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE");
    // X509_add_ext stores a copy, so the extension made here still belongs to this function and is
    // freed straight after. The signature covers the extensions, so this has to come before
    // X509_sign.
    X509_add_ext(certificate, constraints, -1);
    X509_EXTENSION_free(constraints);
    X509_sign(certificate, issuer ? issuerKey : key, EVP_sha256());
    return certificate;
}

// Root, intermediate and leaf, made once.
struct Chain {
    // The order follows the signatures: root signs itself, root's key signs the intermediate, and
    // the intermediate's key signs the leaf. An issuer must be finished before the next call,
    // which copies its subject name.
    Chain() {
        rootKey = EVP_EC_gen("P-256");
        intKey = EVP_EC_gen("P-256");
        leafKey = EVP_EC_gen("P-256");
        root = makeCertificate("Root", 1, true, rootKey, nullptr, nullptr);
        intermediate = makeCertificate("Intermediate", 2, true, intKey, root, rootKey);
        leaf = makeCertificate("Leaf", 3, false, leafKey, intermediate, intKey);
    }
    EVP_PKEY *rootKey, *intKey, *leafKey;
    X509 *root, *intermediate, *leaf;
};

Chain& chain() {
    // Held through a pointer that is never deleted, so the keys and certificates stay valid until
    // the process ends and no destructor calls into OpenSSL during exit.
    static Chain* shared = new Chain();
    return *shared;
}

// The caches revocationHook works with. OpenSSL takes a plain function pointer as its verify
// callback, which cannot capture anything, so the record lives at namespace scope. Both caches
// have to be set before the first verifyChain(true).
certstatus::CertStatusVerify_ sWarmRecord;

int revocationHook(int preverified, X509_STORE_CTX* context) {
    return certstatus::CertStatusVerify(preverified, context, &sWarmRecord);
}

// Verifies the leaf against the root with a new store and context for each call, so both settings
// of withHook pay the same set-up and differ by the callback alone. The store takes its own
// reference to the root, so freeing the store leaves the shared certificate alive.
bool verifyChain(bool withHook) {
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, chain().root);
    if (withHook) X509_STORE_set_verify_cb(store, revocationHook);
    // The intermediate is offered as untrusted: it may link the leaf to the root, but trust comes
    // from the store. The push takes no reference, so sk_X509_free, which releases the stack and
    // not its elements, is the right match. sk_X509_pop_free with X509_free would destroy the
    // shared certificate.
    STACK_OF(X509)* untrusted = sk_X509_new_null();
    sk_X509_push(untrusted, chain().intermediate);
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    X509_STORE_CTX_init(context, store, chain().leaf, untrusted);
    // X509_verify_cert returns 1 for a verified chain, 0 for a refused one and may return a
    // negative value on an error, so comparing with 1 counts errors as failures. A plain truth
    // test would not.
    const bool verified = X509_verify_cert(context) == 1;
    X509_STORE_CTX_free(context);
    sk_X509_free(untrusted);
    X509_STORE_free(store);
    return verified;
}

// The bytes the store callback last received. keepCache writes them, and BM_CertCacheStoreFull
// reads them to give its reference the same input.
certstatus::CertCacheBytes sStoredCache;
// Compresses as a real store would and drops the text, then keeps the raw bytes. The reference
// needs the uncompressed form, because it runs the same deflateB64 over it.
void keepCache(certstatus::CertCacheBytes& bytes) {
    std::string packed;
    (void)util::StringCompressor::deflateB64(packed, std::string(bytes.begin(), bytes.end()));
    sStoredCache = bytes;
}
// The load counterpart of keepCache. It returns no bytes, so the cache's content is what the
// benchmark inserts.
certstatus::CertCacheBytes noStoredCache() { return {}; }

}  // namespace

// The revocation check's cost per handshake once both certificates are confirmed, against the
// same verification without it.
static void BM_ChainVerifyRevocationCheckWarm(benchmark::State& state) {
    sWarmRecord.validCertCache = certstatus::CertCacheFactory::createValidCertCache(nullptr, nullptr);
    sWarmRecord.certErrorCache = certstatus::CertCacheFactory::createCertErrorCache(nullptr, nullptr);
    // Enters the two certificates below the root as valid before anything is verified, which is
    // what makes the check a warm one. The root is not entered; it is trusted through the store.
    for (X509* certificate : {chain().intermediate, chain().leaf}) {
        certstatus::CertEntry entry = certstatus::X509Cert(certificate).createCertEntry();
        sWarmRecord.validCertCache->insert(entry);
    }
    // Checked once before the rounds: otherwise a refused chain would be timed as if it were a
    // successful verification.
    if (!verifyChain(true)) state.SkipWithError("the chain does not verify");
    vbench::compareRounds(
        state, [] { benchmark::DoNotOptimize(verifyChain(true)); },
        [] { benchmark::DoNotOptimize(verifyChain(false)); }, 2.0);
}
BENCHMARK(BM_ChainVerifyRevocationCheckWarm);

// A store of a full cache (94 entries: flush, serialise, deflate and Base64 through the store
// callback) against deflate and Base64 of the same bytes alone.
static void BM_CertCacheStoreFull(benchmark::State& state) {
    auto cache = certstatus::CertCacheFactory::createValidCertCache(keepCache, noStoredCache);
    EVP_PKEY* key = EVP_EC_gen("P-256");
    for (int i = 0; i < 94; ++i) {
        // One key serves all 94 self-signed certificates, so a key pair is generated once. The
        // names "Leaf 0" to "Leaf 93" and the serial numbers 100 to 193 keep the entries distinct.
        X509* certificate = makeCertificate(("Leaf " + std::to_string(i)).c_str(), 100 + i, false, key, nullptr, nullptr);
        certstatus::CertEntry entry = certstatus::X509Cert(certificate).createCertEntry();
        cache->insert(entry);
        X509_free(certificate);
    }
    EVP_PKEY_free(key);
    // Copied after the last insert, so it holds what the callback last kept; taken earlier, the
    // reference would compress fewer entries. The copy also stays fixed while the rounds overwrite
    // sStoredCache.
    const std::string bytes(sStoredCache.begin(), sStoredCache.end());
    // Removing a name that was never inserted leaves the 94 entries as they are, so each round
    // stores the same content. The "entries" counter lets a reader confirm that the count held.
    vbench::compareRounds(
        state, [&] { cache->remove("absent"); },
        [&] {
            std::string packed;
            (void)util::StringCompressor::deflateB64(packed, bytes);
            benchmark::DoNotOptimize(packed);
        },
        1.5);
    state.counters["entries"] = static_cast<double>(cache->size());
}
BENCHMARK(BM_CertCacheStoreFull);

// ---- The HTTP client against a bare libcurl transfer of the same bytes.

namespace {

const char* kCertScript = R"(set -e
cat > ca.cnf <<CNF
[ req ]
distinguished_name = dn
prompt = no
[ dn ]
CN = unused
[ v3_root ]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
[ v3_leaf ]
basicConstraints = CA:FALSE
subjectAltName = IP:127.0.0.1
crlDistributionPoints = URI:http://127.0.0.1:$1/root.crl
[ root_ca ]
database = index.txt
certificate = root.pem
private_key = root.key
default_md = sha256
default_crl_days = 30
CNF
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out root.key 2>/dev/null
openssl req -x509 -new -key root.key -subj /CN=BenchRoot -days 2 -config ca.cnf -extensions v3_root -out root.pem
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out leaf.key 2>/dev/null
openssl req -new -key leaf.key -subj /CN=leaf -config ca.cnf -out leaf.csr
openssl x509 -req -in leaf.csr -CA root.pem -CAkey root.key -set_serial 7 -days 2 -extfile ca.cnf \
  -extensions v3_leaf -out leaf.pem 2>/dev/null
cat leaf.pem root.pem > leaf.chain
touch index.txt
openssl ca -config ca.cnf -name root_ca -gencrl -out root.crl 2>/dev/null
openssl crl -in root.crl -outform DER -out root.crl.der
)";

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// an error.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Answers with the whole body, or with status 206 and one slice when the request has a Range
// header. The range has to name its first byte; its last byte may be left out.
vtest::HTTPReply bodyReply(const vtest::HTTPRequestRecord& request, const std::string& body) {
    vtest::HTTPReply reply;
    std::optional<std::string> range = request.header("Range");
    if (!range) {
        reply.body = body;
        return reply;
    }
    size_t dash = range->find('-');
    // The offset 6 skips "bytes=". For "bytes=0-4095" the dash is at 7, so the first number is the
    // one character "0" and the second is 4095. In "bytes=100-" nothing follows the dash, and the
    // slice runs to the end of the body.
    size_t first = std::stoul(range->substr(6, dash - 6));
    size_t last = dash + 1 < range->size() ? std::stoul(range->substr(dash + 1)) : body.size() - 1;
    reply.status = 206;
    reply.headers = {{"Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                           std::to_string(body.size())}};
    // Both ends of a range are inclusive, hence the + 1: 0 to 4095 is 4,096 bytes.
    reply.body = body.substr(first, last - first + 1);
    return reply;
}

// The servers and the library, set up once for every HTTP benchmark.
struct HttpBench {
    // Made on first use and never destroyed. The server handlers capture this and read body and
    // dir, so the object has to stay alive as long as the servers can be asked for anything.
    static HttpBench& shared() {
        static HttpBench* bench = new HttpBench();
        return *bench;
    }
    // The order follows the dependencies: the CRL server comes first because its port goes into
    // the leaf certificate, then the script makes the files, then the TLS server loads leaf.chain
    // and leaf.key, and HttpLib takes root.pem. The body has 64 << 20 = 67,108,864 bytes.
    HttpBench() : body(64u << 20, 'b') {
        for (size_t i = 0; i < body.size(); i += 4093) body[i] = static_cast<char>(i);
        // mkdtemp writes the directory's name over the X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/vaz-bench-XXXXXX";
        dir = mkdtemp(pattern);
        crl = std::make_unique<vtest::LoopbackHTTPServer>([this](const vtest::HTTPRequestRecord&) {
            vtest::HTTPReply reply;
            // Read when a request arrives, not when the server is made: at that moment the script
            // has not run and root.crl.der does not exist.
            reply.body = readFile(dir + "/root.crl.der");
            return reply;
        });
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the script before the shell is started on it.
        std::ofstream(dir + "/make.sh") << kCertScript;
        if (std::system(("cd " + dir + " && sh make.sh " + std::to_string(crl->port()) + " >make.log 2>&1").c_str()) != 0)
            std::abort();
        auto handler = [this](const vtest::HTTPRequestRecord& request) { return bodyReply(request, body); };
        plain = std::make_unique<vtest::LoopbackHTTPServer>(handler);
        tls = std::make_unique<vtest::LoopbackHTTPServer>(handler, dir + "/leaf.chain", dir + "/leaf.key");
        duzuraz::http::HttpLib::init(dir + "/root.pem");
    }
    std::string body;
    std::string dir;
    std::unique_ptr<vtest::LoopbackHTTPServer> crl, plain, tls;
};

// libcurl treats a return value other than the number of bytes it passed as a write error and ends
// the transfer, so the full size is returned although nothing is stored.
size_t discard(char*, size_t size, size_t count, void* total) {
    *static_cast<size_t*>(total) += size * count;
    return size * count;
}

// The reference: one plain easy transfer into a callback that drops the bytes.
size_t bareTransfer(const std::string& url, const std::string& caFile, const char* range = nullptr) {
    size_t total = 0;
    // libcurl keeps reusable connections in the easy handle, and this one lives for a single call.
    // Each transfer therefore opens its own connection and, over TLS, makes its own handshake.
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &total);
    curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    // Without a range the option stays unset and the whole body is fetched. The text is the bare
    // form "0-4095"; libcurl puts "bytes=" before it in the header, which bodyReply skips again.
    if (range) curl_easy_setopt(easy, CURLOPT_RANGE, range);
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    return total;
}

size_t streamRead(const std::string& url) {
    duzuraz::http::HttpStream stream;
    duzuraz::http::IHttpStream::Request request;
    request.url = url;
    request.rangeStart = -1;
    stream.open(request);
    std::vector<char> block(1 << 20);
    size_t total = 0;
    // The final read can report failure and still have delivered a short block, so gcount() > 0
    // keeps the loop going for those bytes. The next read delivers none and ends it.
    while (stream.read(block.data(), static_cast<std::streamsize>(block.size())) || stream.gcount() > 0)
        total += static_cast<size_t>(stream.gcount());
    return total;
}

void bulkRead(benchmark::State& state, vtest::LoopbackHTTPServer& server) {
    HttpBench& bench = HttpBench::shared();
    std::string url = server.url("/movie");
    vbench::compareRounds(
        state, [&] { benchmark::DoNotOptimize(streamRead(url)); },
        [&] { benchmark::DoNotOptimize(bareTransfer(url, bench.dir + "/root.pem")); }, 1.25);
    // Doubled because one iteration moves the body twice, once through the stream and once through
    // libcurl: 134,217,728 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bench.body.size()) * 2);
}

}  // namespace

static void BM_HttpStreamBulkRead(benchmark::State& state) { bulkRead(state, *HttpBench::shared().plain); }
BENCHMARK(BM_HttpStreamBulkRead)->Iterations(5)->Unit(benchmark::kMillisecond);

static void BM_HttpStreamBulkReadTls(benchmark::State& state) { bulkRead(state, *HttpBench::shared().tls); }
BENCHMARK(BM_HttpStreamBulkReadTls)->Iterations(5)->Unit(benchmark::kMillisecond);

static void BM_HttpStreamReaderSmallRanges(benchmark::State& state) {
    HttpBench& bench = HttpBench::shared();
    std::string url = bench.plain->url("/movie");
    constexpr int kRanges = 500;
    vbench::compareRounds(
        state,
        [&] {
            std::vector<char> block(4096);
            for (int i = 0; i < kRanges; ++i) {
                // A new reader for each range, matching the new easy handle that bareTransfer
                // makes for each range on the other side.
                duzuraz::http::HttpStreamReader reader;
                // The starts lie 64 KiB apart and the bounds are inclusive, so each range has
                // 4,096 bytes. The last one starts at 499 * 65536 = 32,702,464, well inside the 64
                // MiB body. The cast comes before the multiplication, so the product is computed
                // in 64 bits.
                int64_t start = static_cast<int64_t>(i) * 65536;
                reader.open(1, "video", "b", url, start, start + 4095);
                reader.read(block.data(), 4096);
                benchmark::DoNotOptimize(reader.gcount());
            }
        },
        [&] {
            for (int i = 0; i < kRanges; ++i) {
                size_t start = static_cast<size_t>(i) * 65536;
                std::string range = std::to_string(start) + "-" + std::to_string(start + 4095);
                benchmark::DoNotOptimize(bareTransfer(url, bench.dir + "/root.pem", range.c_str()));
            }
        },
        2.0);
}
BENCHMARK(BM_HttpStreamReaderSmallRanges)->Iterations(5)->Unit(benchmark::kMillisecond);

// One exchange's protection: a context from the ticket and keys, the request payload encrypted,
// the request signed, the reply verified and its payload decrypted; against the bare EVP calls
// on the same bytes (AES-128-CBC both ways, the payload's Base64 both ways, HMAC-SHA-256 twice).
static void BM_ExchangeProtection(benchmark::State& state) {
    (void)duzuraz::crypto::OpenSSLLib::init(std::vector<uint8_t>(64, 0x2A));
    rodo::RODOLib::init();
    const std::vector<uint8_t> ticket(200, 'T'), key(16, 0x11), hmacKey(32, 0x22);
    const std::vector<uint8_t> payload(4096, 0x5C);
    const std::string body(4096, 'x');
    // The signature the reply has to carry for verify: HMAC-SHA-256 of the same body under the
    // same key as the context's, in Base64. It is computed once, outside the rounds, because the
    // signing side of the service is not part of the measurement.
    const std::string replyHmac = [&] {
        unsigned char mac[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        ::HMAC(EVP_sha256(), hmacKey.data(), static_cast<int>(hmacKey.size()),
               reinterpret_cast<const unsigned char*>(body.data()), body.size(), mac, &length);
        return duzuraz::DURAdiroz::Base64::encode(std::string(reinterpret_cast<char*>(mac), length));
    }();
    vaztest::ReplyStream reply("https://127.0.0.1/zado", {{"X-HMAC", {replyHmac}}});

    // One AES-128-CBC pass in either direction. The output has room for one block more than the
    // input, because padding always adds between 1 and 16 bytes: 4,096 bytes are already whole
    // blocks and still grow to 4,112.
    auto bareCipher = [&](bool encrypt, const unsigned char* iv, const std::vector<uint8_t>& in) {
        std::vector<uint8_t> out(in.size() + 16);
        int length = 0, last = 0;
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        EVP_CipherInit_ex(context, EVP_aes_128_cbc(), nullptr, key.data(), iv, encrypt ? 1 : 0);
        EVP_CipherUpdate(context, out.data(), &length, in.data(), static_cast<int>(in.size()));
        EVP_CipherFinal_ex(context, out.data() + length, &last);
        EVP_CIPHER_CTX_free(context);
        // CipherUpdate may hold back the last block and CipherFinal writes it after adding or
        // removing the padding, so the true size is the sum of the two lengths. Decrypting the
        // 4,112 bytes gives 4,096 again.
        out.resize(static_cast<size_t>(length + last));
        return out;
    };
    vbench::compareRounds(
        state,
        [&] {
            // Built anew in each round, so whatever the context prepares from ticket and keys is
            // part of the measured cost.
            rodo::RodoContext context(ticket, key, hmacKey);
            const std::vector<uint8_t> text = context.encrypt(payload);
            duzuraz::http::IHttpStream::Request request;
            benchmark::DoNotOptimize(context.sign(body, request));
            benchmark::DoNotOptimize(context.verify(body, reply));
            benchmark::DoNotOptimize(context.decrypt(text));
        },
        [&] {
            unsigned char iv[16];
            RAND_bytes(iv, sizeof iv);
            const std::vector<uint8_t> ciphertext = bareCipher(true, iv, payload);
            // The payload travels as Base64 text whichever library protects it.
            std::vector<uint8_t> text(4 * ((ciphertext.size() + 2) / 3) + 1);
            // The 4,112 bytes become 4 * 1371 = 5,484 characters. EVP_EncodeBlock also writes a
            // terminating zero, for which text has one extra byte; textLength does not count it.
            const int textLength = EVP_EncodeBlock(text.data(), ciphertext.data(), static_cast<int>(ciphertext.size()));
            unsigned char mac[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            // Two passes over the same body, one for the sign call and one for the verify call of
            // the other side.
            for (int i = 0; i < 2; ++i)
                ::HMAC(EVP_sha256(), hmacKey.data(), static_cast<int>(hmacKey.size()),
                       reinterpret_cast<const unsigned char*>(body.data()), body.size(), mac, &length);
            std::vector<uint8_t> decoded(text.size());
            const int decodedLength = EVP_DecodeBlock(decoded.data(), text.data(), textLength);
            // EVP_DecodeBlock counts the bytes that stand for "=" padding, so they are taken off
            // here. 5,484 characters decode to 4,113 bytes; 4112 % 3 is 2, so one byte goes and
            // 4,112 are left. Without this the length would not be a multiple of 16 and decryption
            // would fail.
            decoded.resize(static_cast<size_t>(decodedLength) - (ciphertext.size() % 3 ? 3 - ciphertext.size() % 3 : 0));
            benchmark::DoNotOptimize(bareCipher(false, iv, decoded));
        },
        2.0);
    rodo::RODOLib::cleanup();
}
BENCHMARK(BM_ExchangeProtection)->Iterations(2000);

// ---- A ping through the transaction engine against a bare stream POST of the same bytes.

namespace {

// Satisfies the engine's handler interface with empty bodies, so no work in callbacks is added to
// the timed transactions.
struct QuietHandler : zado::IZadoHandler {
    void startTransaction(zado::IZado*) override {}
    void stopTransaction(uint32_t, uint32_t, const std::string&, const std::string&) override {}
    int handleActionId(zado::IZado*, uint32_t, uint32_t, const std::string&, const std::string&, uint32_t,
                       uint32_t) override {
        return 0;
    }
    void reportNetworkingError() override {}
};

// The client library's services in a box root of their own, pointed at the service's stand-in,
// which presents the HTTP benchmarks' leaf under their root.
struct PingBench {
    static PingBench& shared() {
        static PingBench* bench = new PingBench();
        return *bench;
    }
    // Building the stub calls HttpBench::shared(), which makes the certificate files and sets up
    // HttpLib with their root before anything here uses either. The members root and stub exist
    // before the body runs. In the body, SystemData has to be registered before the last line asks
    // the registry for it.
    PingBench() : stub(HttpBench::shared().dir + "/leaf.chain", HttpBench::shared().dir + "/leaf.key") {
        (void)crypto::OpenSSLLib::init(std::vector<uint8_t>(64, 0x2A));
        device::DeviceLib::init();
        systemcontrol::SystemControlRegistry::setSystemControl(std::make_shared<systemcontrol::SystemControl>());
        config::SystemDataRegistry::instance().reset(std::make_unique<config::SystemData>());
        (void)crypto::RodoCryptoFactory::init();
        rodo::RODOLib::init();
        config::SystemDataRegistry::instance().get()->setZadoUrl(stub.url("/zado/controller"));
    }
    vtest::TestRoot root;
    vaztest::ZadoStub stub;
};

// The answer read to its end, as the engine reads it.
size_t postAndRead(http::IHttpStream& stream, const http::IHttpStream::Request& request) {
    // The same stream is used again for each round, and reading an answer to its end leaves the
    // end state set, so it is cleared before the next open.
    stream.clear();
    stream.open(request);
    char block[16384];
    size_t total = 0;
    while (stream.read(block, sizeof block) || stream.gcount() > 0) total += static_cast<size_t>(stream.gcount());
    stream.close();
    return total;
}

}  // namespace

// The engine writes, signs and compresses the document, posts it and checks, parses and installs
// the answer; the reference posts the document it sent once, as it stands, on a stream of its own
// (in Release the engine takes about 1.5 times as long: compressing, the logged copy and parsing).
static void BM_PingRoundTrip(benchmark::State& state) {
    PingBench& bench = PingBench::shared();
    zado::Zado zado(std::make_shared<QuietHandler>(), 0);
    // Run once before the rounds for two reasons: it shows that the stub answers, and it leaves a
    // record of the request that the reference can repeat.
    if (!zado::PingRequest::execute(zado)->isSuccess()) {
        state.SkipWithError("the stand-in does not answer the ping");
        return;
    }
    const vaztest::ZadoStub::Record posted = bench.stub.records().back();
    http::IHttpStream::Request request;
    request.method = 1;
    request.url = bench.stub.url(posted.path);
    // Copies the headers the engine itself adds to the document. Others, such as Host or
    // Content-Length, are left to the stream, which posts to its own connection.
    for (const auto& [name, value] : posted.headers)
        if (name.rfind("X-", 0) == 0 || name == "UserAgent" || name == "Content-Encoding")
            request.headers.push_back(name + ": " + value);
    std::string compressed;
    (void)util::StringCompressor::deflateGzip(compressed, posted.body);
    // The recorded document is compressed again before it is posted, in keeping with the copied
    // Content-Encoding header. This happens once, so the reference's rounds contain no
    // compression.
    request.body.assign(compressed.begin(), compressed.end());
    std::shared_ptr<http::IHttpStream> bare = http::HttpLib::getStream(false);
    vbench::compareRounds(
        state, [&] { benchmark::DoNotOptimize(zado::PingRequest::execute(zado)); },
        [&] { benchmark::DoNotOptimize(postAndRead(*bare, request)); }, 2.0);
}
BENCHMARK(BM_PingRoundTrip)->Iterations(300)->Unit(benchmark::kMillisecond);

// ---- A renewal of the current account's credentials against the key exchange alone.

namespace {

// One key pair each side in the service's group, the shared secret and its SHA-384, with
// OpenSSL's own calls and nothing else.
struct BareKeyExchange {
    // Reads only the group parameters from the PEM text; the length -1 makes OpenSSL take the text
    // up to its terminating zero. The parameters belong to the BareKeyExchange object and serve
    // each key pair until the destructor frees them.
    BareKeyExchange() {
        BIO* bio = BIO_new_mem_buf(util::AuthHelpers::kDiffieHellmanParams, -1);
        params = PEM_read_bio_Parameters(bio, nullptr);
        BIO_free(bio);
    }
    ~BareKeyExchange() { EVP_PKEY_free(params); }
    // Generates a key pair in the group of params. The caller owns the result, which stays null
    // when a step fails; EVP_PKEY_free accepts null, so run can release it either way.
    EVP_PKEY* keyPair() const {
        EVP_PKEY* key = nullptr;
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(params, nullptr);
        if (context && EVP_PKEY_keygen_init(context) == 1) (void)EVP_PKEY_keygen(context, &key);
        EVP_PKEY_CTX_free(context);
        return key;
    }
    // Makes both key pairs, because the renewal also involves one for each side, but derives the
    // secret once, from our private key and their public one.
    size_t run() const {
        EVP_PKEY* ours = keyPair();
        EVP_PKEY* theirs = keyPair();
        // 256 bytes hold the shared secret of a group of up to 2,048 bits. length goes in as the
        // size of the buffer and comes back as the size of the secret; any failure sets it to 0,
        // and then the hash covers no bytes.
        unsigned char secret[256];
        size_t length = sizeof secret;
        EVP_PKEY_CTX* derive = EVP_PKEY_CTX_new(ours, nullptr);
        if (!derive || EVP_PKEY_derive_init(derive) != 1 || EVP_PKEY_derive_set_peer(derive, theirs) != 1 ||
            EVP_PKEY_derive(derive, secret, &length) != 1)
            length = 0;
        unsigned char digest[SHA384_DIGEST_LENGTH];
        SHA384(secret, length, digest);
        EVP_PKEY_CTX_free(derive);
        EVP_PKEY_free(ours);
        EVP_PKEY_free(theirs);
        // Combines the secret's length with a byte of its hash, so the returned value depends on
        // both the derivation and the SHA-384.
        return length + digest[0];
    }
    EVP_PKEY* params = nullptr;
};

}  // namespace

// The renewal makes a key pair, seals its body under the account's keys, posts it, opens the
// answer, derives the new keys and stores ticket and keys; the reference is the key exchange and
// key derivation by themselves (the stand-in's half of the exchange, in Python, and the loopback
// round trip make most of the difference).
static void BM_RenewalRoundTrip(benchmark::State& state) {
    PingBench& bench = PingBench::shared();
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    // The stub is given the same group text from which BareKeyExchange reads its parameters, so
    // both sides of the comparison compute in the same group.
    bench.stub.setGroup(util::AuthHelpers::kDiffieHellmanParams);
    bench.stub.script("authenticationrenewal", {vaztest::ZadoStub::renewed("TICKET", 4000000000u)});
    const std::vector<uint8_t> encryptionKey(16, 0x11), hmacKey(32, 0x22);
    data->setCurrentDeviceAccount("1");
    data->setAuthData({'T'}, {"zid", "szid"}, 4000000000u);
    data->setDuzurazID({"zid", "szid"});
    // The client and the stub receive the same key pair, in this line and the next. The first
    // renewal is sealed under these keys, and a stub with other keys could not open it.
    crypto::RodoCryptoFactory::setKeys(encryptionKey, hmacKey);
    bench.stub.addCredentials(encryptionKey, hmacKey);
    zado::Zado zado(std::make_shared<QuietHandler>(), 0);
    // An unmeasured renewal that proves the exchange works and that the new credentials were
    // stored. Each renewal in the rounds then starts from what the one before it left behind, not
    // from the fixed keys above.
    std::shared_ptr<zado::AuthRenewResponse> first = zado::AuthRenewRequest::renewAuthentication(zado, std::string());
    if (!first || !first->stored()) {
        state.SkipWithError("the stand-in does not renew");
        return;
    }
    const BareKeyExchange bare;
    vbench::compareRounds(
        state, [&] { benchmark::DoNotOptimize(zado::AuthRenewRequest::renewAuthentication(zado, std::string())); },
        [&] { benchmark::DoNotOptimize(bare.run()); }, 25.0);
}
BENCHMARK(BM_RenewalRoundTrip)->Iterations(100)->Unit(benchmark::kMillisecond);

namespace {

// Appends the low `bytes` bytes of value, highest first: the value 16 with 4 bytes gives 00 00 00
// 10. Higher bits are dropped silently, so the caller chooses a width that holds the value.
void putBigEndian(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The reverse for four bytes, which must all be readable. Each byte is widened to uint32_t before
// the shift, since a byte of 0x80 or more shifted left by 24 as a signed int would not fit.
uint32_t bigEndianAt(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// A stream header: a small moov, then a version-1 sidx of `references` entries, then a moof.
std::vector<uint8_t> headerWithSidx(uint32_t references) {
    std::vector<uint8_t> out;
    putBigEndian(out, 16, 4);
    putBigEndian(out, mediacontrol::kMP4BoxMoov, 4);
    putBigEndian(out, 8, 4);
    putBigEndian(out, 0x66726565, 4);  // an empty free box inside
    // The size counts the box's own 8-byte header, then version and flags, the reference ID, the
    // timescale, two 64-bit fields, the word with the count, and 12 bytes per reference. For
    // 65,535 references that is 40 + 786,420 = 786,460 bytes.
    const uint64_t sidxSize = 8 + 4 + 4 + 4 + 16 + 4 + uint64_t(references) * 12;
    putBigEndian(out, sidxSize, 4);
    putBigEndian(out, mediacontrol::kMP4BoxSidx, 4);
    putBigEndian(out, 0x01000000, 4);
    putBigEndian(out, 1, 4);
    putBigEndian(out, 90000, 4);
    putBigEndian(out, 0, 8);
    putBigEndian(out, 0, 8);
    // In the format this word is 16 reserved bits followed by a 16-bit count. Written as one
    // number it keeps the reserved half zero as long as references is at most 65,535.
    putBigEndian(out, references, 4);
    for (uint32_t i = 0; i < references; ++i) {
        // The top bit of the first word marks a reference to another index. Sizes from 1,000 to
        // 1,976 leave it clear, so each entry refers to media. The duration of 90,000 is one
        // second in the timescale written above.
        putBigEndian(out, 1000 + i % 977, 4);
        putBigEndian(out, 90000, 4);
        putBigEndian(out, 0x90000000u, 4);
    }
    putBigEndian(out, 8, 4);
    putBigEndian(out, mediacontrol::kMP4BoxMoof, 4);
    return out;
}

}  // namespace

// The largest sidx a header can hold (65,535 references) parsed through the memory feed, against
// a bare loop that reads the same big-endian words of the references and nothing else.
static void BM_MP4ParseLargestSidx(benchmark::State& state) {
    const std::vector<uint8_t> header = headerWithSidx(65535);
    // Offset of the first reference: 16 bytes of moov, then 40 bytes of sidx before its entries,
    // 56 in all. It must follow any change to the layout in headerWithSidx.
    const size_t referencesAt = 16 + 8 + 4 + 4 + 4 + 16 + 4;
    vbench::compareRounds(
        state,
        [&] {
            mediacontrol::MP4Parser parser(mediacontrol::kMP4BoxSidx);
            parser.Init(mediacontrol::MP4FeedType_memory, header.data(), header.size());
            benchmark::DoNotOptimize(parser.Parse());
            benchmark::DoNotOptimize(parser.getInfo()._sidx_index_table.data());
        },
        [&] {
            std::vector<mediacontrol::SidxIndexTableEntry_tag> table;
            table.reserve(65535);
            // The last 8 bytes are the moof and are left out: (786,484 - 8 - 56) / 12 gives
            // exactly the 65,535 references.
            for (size_t at = referencesAt; at + 12 <= header.size() - 8; at += 12) {
                uint32_t reference = bigEndianAt(&header[at]);
                uint32_t sap = bigEndianAt(&header[at + 8]);
                // Splits the packed words into their fields. The third word 0x90000000 gives 1
                // from the top bit, 1 from the next three bits and 0 from the low 28.
                table.push_back({reference >> 31, reference & 0x7FFFFFFF, bigEndianAt(&header[at + 4]), sap >> 31,
                                 (sap >> 28) & 7, sap & 0x0FFFFFFF});
            }
            benchmark::DoNotOptimize(table.data());
        },
        2.0);
}
BENCHMARK(BM_MP4ParseLargestSidx)->Iterations(40)->Unit(benchmark::kMillisecond);

// scanForBox over a 768 KiB header of 16-byte boxes that ends in the sidx, against a bare hop
// over the same size words.
static void BM_MP4ScanForBox(benchmark::State& state) {
    std::vector<uint8_t> header;
    // Adds 16-byte boxes until 786,416 bytes are reached, which makes 49,151 of them. The sidx
    // that follows fills the last 16 bytes, so a scan has to pass every other box before it finds
    // the match.
    while (header.size() < 768 * 1024 - 16) {
        putBigEndian(header, 16, 4);
        putBigEndian(header, 0x66726565, 4);
        putBigEndian(header, 0, 8);
    }
    putBigEndian(header, 16, 4);
    putBigEndian(header, mediacontrol::kMP4BoxSidx, 4);
    putBigEndian(header, 0, 8);
    vbench::compareRounds(
        state,
        [&] {
            for (int i = 0; i < 10; ++i)
                benchmark::DoNotOptimize(mediacontrol::MP4Parser::scanForBox(header.data(), header.size(), mediacontrol::kMP4BoxSidx));
        },
        [&] {
            for (int i = 0; i < 10; ++i) {
                size_t at = 0;
                // Each hop adds the size word of the current box. The loop ends because the header
                // above contains no size of zero, and the bound at + 8 keeps both words of a box
                // inside the buffer.
                while (at + 8 <= header.size() && bigEndianAt(&header[at + 4]) != mediacontrol::kMP4BoxSidx)
                    at += bigEndianAt(&header[at]);
                benchmark::DoNotOptimize(at);
            }
        },
        1.5);
}
BENCHMARK(BM_MP4ScanForBox)->Iterations(40)->Unit(benchmark::kMillisecond);

// ---- playback reporting

namespace {

// 20 video and 10 audio streams on 3 CDNs, each played for a while on every CDN.
std::shared_ptr<duzuraz::ase::Manifest> thirtyStreams() {
    vaztest::ManifestSpec spec;
    spec.cdnIds = {"20", "10", "30"};
    // Both tracks have to be added before the loops, which reach them by index. Index 0 gets the
    // 20 video streams and index 1 the 10 audio streams, an order the end report's streamSelected
    // calls rely on.
    spec.tracks.push_back({1, {}});
    spec.tracks.push_back({0, {}});
    for (int i = 0; i < 20; ++i) spec.tracks[0].streams.push_back({"11 video_" + std::to_string(i), 500 + 250 * i});
    for (int i = 0; i < 10; ++i) spec.tracks[1].streams.push_back({"24585 audio_" + std::to_string(i), 64 + 32 * i});
    return vaztest::buildManifest(spec);
}

}  // namespace

// One position update while playing (no record due) against the least a thread-safe stall check
// does per update: take a lock, read the box's monotonic clock and store the position.
static void BM_PlaybackReporterPtsUpdate(benchmark::State& state) {
    DURAdiroz::Log::PlaybackReporter reporter(1, false);
    reporter.setManifest(thirtyStreams());
    // Play and two advancing positions bring the reporter into the playing state before the
    // rounds, so the timed calls measure the ordinary update and not the start.
    reporter.userPlay(duzuraz::ase::AseTimeStamp(0, 1000));
    reporter.updatePlaybackPts(duzuraz::ase::AseTimeStamp(0, 1000), false, false);
    reporter.updatePlaybackPts(duzuraz::ase::AseTimeStamp(1, 1000), false, false);
    constexpr int kCalls = 10000;
    // Shared by both lambdas and only ever increased, so the reporter never sees a position go
    // back. It starts at the last position reported above, and the first timed update is therefore
    // a new one.
    uint64_t position = 1;
    std::mutex mutex;
    duzuraz::ase::AseTimeStamp stored;
    vbench::compareRounds(
        state,
        [&] {
            for (int i = 0; i < kCalls; ++i)
                reporter.updatePlaybackPts(duzuraz::ase::AseTimeStamp(++position, 1000), false, false);
        },
        [&] {
            for (int i = 0; i < kCalls; ++i) {
                std::lock_guard guard(mutex);
                const duzuraz::ase::AseTimeStamp next(++position, 1000);
                benchmark::DoNotOptimize(DURAdiroz::Time::mono());
                if (stored < next) stored = next;
                benchmark::DoNotOptimize(stored);
            }
        },
        3.0);
    state.counters["calls_per_round"] = kCalls;
}
BENCHMARK(BM_PlaybackReporterPtsUpdate)->Iterations(20);

// The end report over 30 downloadables on 3 CDNs (the totals, the three arrays and the record)
// against building and sending a bare message with the same tags. It runs once a playback: the
// ratio says what working out 90 play times costs beside handing on their result.
static void BM_PlaybackReporterEndReport(benchmark::State& state) {
    using namespace duzuraz::DURAdiroz::Log;
    for (uint32_t cdn : {20u, 10u, 30u}) util::ManifestUtilities::setCdnName(cdn, "cdn");
    PlaybackReporter reporter(1, false);
    reporter.setManifest(thirtyStreams());
    // Selects each CDN in turn and gives each of the 30 streams a play time on it, which makes the
    // 90 times the report has to sort out. The stream indices match thirtyStreams: 20 in track 0
    // and 10 in track 1.
    for (const char* cdn : {"20", "10", "30"}) {
        reporter.domainSelected(cdn, 1, 1, "", "", "", 0, 4);
        for (int i = 0; i < 20; ++i) {
            reporter.streamSelected(0, i, duzuraz::ase::AseTimeStamp(0, 1000), 1, 0);
            reporter.addCdnPlayDuration(1000 + i, false);
        }
        for (int i = 0; i < 10; ++i) {
            reporter.streamSelected(1, i, duzuraz::ase::AseTimeStamp(0, 1000), 1, 0);
            reporter.addCdnPlayDuration(1000 + i, true);
        }
    }
    reporter.userPlay(duzuraz::ase::AseTimeStamp(0, 1000));
    reporter.playbackStopped(DZErr_EndOfStream, duzuraz::ase::AseTimeStamp(60000, 1000));  // the start record

    // The same tags, made once.
    struct Capture : Sink {
        // Registers itself for the life of the object, so the block below decides which messages
        // it sees. Of those it keeps the tags of the end record alone.
        Capture() { add(this); }
        ~Capture() override { remove(this); }
        void receive(const Message& message) override {
            if (message.type == Message::EndPlay) tags = message.tags;
        }
        std::map<std::string, std::string> tags;
    };
    std::map<std::string, std::string> tags;
    {
        // Lives for this block only, so the timed rounds run without the extra sink. The tags are
        // copied out before its destructor removes it.
        Capture capture;
        reporter.playbackStopped(DZErr_EndOfStream, duzuraz::ase::AseTimeStamp(60000, 1000));
        tags = capture.tags;
    }
    constexpr int kReports = 200;
    vbench::compareRounds(
        state,
        [&] {
            for (int i = 0; i < kReports; ++i)
                reporter.playbackStopped(DZErr_EndOfStream, duzuraz::ase::AseTimeStamp(60000, 1000));
        },
        [&] {
            for (int i = 0; i < kReports; ++i) {
                // Built again for each report, because filling in the tags is part of the cost
                // being compared. The tag texts themselves are ready, so nothing is worked out
                // here.
                Message message(DURAdiroz::TRACE_MEDIACONTROL, Info, Message::EndPlay);
                for (const auto& [key, value] : tags) message.setTag(key, value);
                message.send();
            }
        },
        100.0);
    // If the captured record had no such tag, operator[] would insert an empty one and the counter
    // would show 0.
    state.counters["cdndldist_bytes"] = static_cast<double>(tags["cdndldist"].size());
}
BENCHMARK(BM_PlaybackReporterEndReport)->Iterations(10);

namespace {

// Wraps text in one element: ("cdnid", "10") gives <zado:cdnid>10</zado:cdnid>. The text goes in
// unescaped, which is what lets calls nest, so plain text passed here must not contain < or &.
std::string element(const std::string& name, const std::string& text) {
    return "<zado:" + name + ">" + text + "</zado:" + name + ">";
}

std::string answerLanguage(int i) {
    const std::string code = "l" + std::to_string(i);
    return element("language", element("displayname", element("bcp47", code) + element("text", "Language " + code)) +
                                   element("bcp47", code) + element("iso639-1", code));
}

// One downloadable of `kind` ("video", "audio", "timedtext") on every CDN of the answer.
std::string answerDownloadable(const std::string& kind, const std::string& id, int bitrate, const std::string& profile,
                               int cdns) {
    std::string urls;
    // Adds one URL for each CDN, with the IDs 10, 20 and so on that authorizationAnswer gives its
    // cdn elements; the two have to agree for a URL to find its CDN.
    for (int cdn = 1; cdn <= cdns; ++cdn)
        urls += element("downloadurl", element("expiration", "0") + element("cdnid", std::to_string(cdn * 10)) +
                                           element("url", "http://c" + std::to_string(cdn * 10) + ".example/" + id +
                                                              "?token=secret"));
    std::string inner = element("downloadableid", id) + element("size", "1000000") + element("downloadurls", urls);
    // kind also forms the element names, such as videoprofile and videodownloadable. Timed text
    // gets no bitrate element, so the 0 its caller passes is never written.
    if (kind != "timedtext") inner += element("bitrate", std::to_string(bitrate));
    inner += element(kind + "profile", profile);
    if (kind == "video")
        inner += element("resolution", element("width", "1920") + element("height", "1080")) +
                 element("pixelaspect", element("width", "1") + element("height", "1"));
    return element(kind + "downloadable", inner);
}

// A title's authorization answer as the service sends it: 8 video downloadables, 12 audio tracks
// of 3 downloadables each, 30 timed-text tracks, every downloadable on 5 CDNs.
std::string authorizationAnswer() {
    // The whole answer has 8 + 12 * 3 + 30 = 74 downloadables and, with 5 CDNs, 370 download URLs,
    // which make up much of its text. The ranks run against the listing order: the first CDN has
    // rank 5 and the last rank 1.
    constexpr int kCdns = 5;
    std::string cdns;
    for (int cdn = 1; cdn <= kCdns; ++cdn)
        cdns += element("cdn", element("cdnid", std::to_string(cdn * 10)) + element("name", "cdn" + std::to_string(cdn)) +
                                   element("rank", std::to_string(kCdns - cdn + 1)) + element("weight", "0"));
    std::string video;
    for (int i = 0; i < 8; ++i)
        video += answerDownloadable("video", "v" + std::to_string(i), 500 + 500 * i, "profile-7", kCdns);
    std::string audio;
    for (int t = 0; t < 12; ++t) {
        std::string downloadables;
        // Even tracks are stereo and odd ones 5.1, here for the profile and below for the
        // channels; both tests use t % 2 and have to stay in step.
        const char* profile = t % 2 ? "dd-5.1-dash" : "heaac-2-dash";
        for (int d = 0; d < 3; ++d)
            downloadables += answerDownloadable("audio", "a" + std::to_string(t) + "_" + std::to_string(d), 64 + 64 * d,
                                                profile, kCdns);
        audio += element("audiotrack", answerLanguage(t) + element("audiotrackid", "a" + std::to_string(t)) +
                                           element("channels", t % 2 ? "5.1" : "2.0") +
                                           element("audiodownloadables", downloadables));
    }
    std::string text;
    for (int t = 0; t < 30; ++t)
        text += element("timedtexttrack",
                        element("timedtexttype", "subtitles") + answerLanguage(t) +
                            element("timedtexttrackid", "t" + std::to_string(t)) +
                            element("timedtextdownloadables",
                                    answerDownloadable("timedtext", "s" + std::to_string(t), 0, "dfxp", kCdns)));
    const std::string authorization =
        "<zado:authorization movie_id=\"42\"><zado:mticket expiration=\"2000000000\">MT</zado:mticket>" +
        element("cdns", cdns) +
        element("videotracks", element("videotrack", element("videodownloadables", video) +
                                                         element("burnedinsubtitles", ""))) +
        element("audiogroups",
                element("audiogroup",
                        element("audiotype", element("audiotypeid", "primary") +
                                                 element("displayname", element("bcp47", "en") + element("text", "x"))) +
                            element("audiotracks", audio))) +
        element("timedtexttracks", text) + "</zado:authorization>";
    // This part travels as Base64 inside the response header's payload element, marked as not
    // encrypted, so reading it takes a second, nested decode but no key.
    const std::string times = "<zado:clientservertimes><zado:clienttime>6</zado:clienttime>"
                              "<zado:servertime>1388534400</zado:servertime></zado:clientservertimes>";
    return "<zado:response>" +
           element("result", element("status", element("success", "true")) + authorization) +
           element("responseheader", "<zado:payload encrypted=\"false\">" + DURAdiroz::Base64::encode(times) +
                                         "</zado:payload>") +
           "</zado:response>";
}

}  // namespace

// Reading a title's authorization answer and building its streaming manifest, against expat
// parsing the same text into nothing: the ratio is what the records and the CDN ranking cost
// beside the XML itself ("read_only_ms" is the archive's reading without the manifest). It runs once a playback start (the cache spares a second one).
static void BM_AuthorizationAnswerToManifest(benchmark::State& state) {
    (void)crypto::OpenSSLLib::init(std::vector<uint8_t>(64, 0x2A));
    rodo::RODOLib::init();
    // The answer is read under the keys of a registered device, as on the box.
    const auto context = std::make_shared<rodo::RodoContext>(std::vector<uint8_t>{'t'}, std::vector<uint8_t>(16, 0x11),
                                                             std::vector<uint8_t>(32, 0x22));
    const std::string text = authorizationAnswer();
    size_t tracks = 0;
    size_t elements = 0;
    vbench::compareRounds(
        state,
        [&] {
            zado::AuthorizationResponse response;
            // Set before the archive is read into the response, since the keys have to be in place
            // by the time the content is processed.
            response.setRodoContext(context);
            auto archive = ArchiveFactory::getInputArchive(text);
            *archive >> response;
            std::shared_ptr<ase::Manifest> manifest;
            if (zado::buildManifest(manifest, response) != DZErr_OK) state.SkipWithError("the answer built no manifest");
            tracks = manifest->getTracks().size();
        },
        [&] {
            // A parser without namespace handling: the "zado:" prefix is never declared in the
            // text, and here it simply counts as part of the element's name. A namespace-aware
            // expat parser would refuse it.
            XML_Parser parser = XML_ParserCreate(nullptr);
            XML_SetUserData(parser, &elements);
            // Reset in each round, so the counter at the end is the number of elements in one
            // answer and not a sum over the rounds.
            elements = 0;
            XML_SetElementHandler(
                parser, [](void* count, const XML_Char*, const XML_Char**) { ++*static_cast<size_t*>(count); },
                [](void*, const XML_Char*) {});
            // An empty handler still makes expat pass on the character data, so the reference
            // includes that delivery and not just the tags.
            XML_SetCharacterDataHandler(parser, [](void*, const XML_Char*, int) {});
            if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_OK)
                state.SkipWithError("expat refused the answer");
            XML_ParserFree(parser);
        },
        5.0);
    // The archive's reading alone, so the ratio splits into reading and building.
    constexpr int kReads = 50;
    // Seconds for 50 reads, turned into milliseconds for one: 0.1 s would give 0.1 * 1000 / 50 = 2
    // ms.
    state.counters["read_only_ms"] = vbench::secondsOf([&] {
                                         for (int i = 0; i < kReads; ++i) {
                                             zado::AuthorizationResponse response;
                                             response.setRodoContext(context);
                                             auto archive = ArchiveFactory::getInputArchive(text);
                                             *archive >> response;
                                             benchmark::DoNotOptimize(response.getCdns()->size());
                                         }
                                     }) * 1e3 / kReads;
    state.counters["tracks"] = static_cast<double>(tracks);
    state.counters["elements"] = static_cast<double>(elements);
    state.counters["answer_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_AuthorizationAnswerToManifest)->Iterations(200);

namespace {

// A fragmented MP4 made by ffmpeg with a "free" box of `padding` bytes before its segment index,
// so that its header takes several sections; empty when ffmpeg failed.
std::string paddedMedia(const std::string& folder, size_t padding) {
    const std::string made = folder + "/made.mp4";
    const std::string command = "ffmpeg -y -loglevel error -f lavfi -i testsrc=duration=6:size=320x240:rate=25 "
                                "-c:v mpeg4 -b:v 400k -g 25 -movflags +frag_keyframe+empty_moov+global_sidx+skip_trailer "
                                "-f mp4 '" + made + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return std::string();
    std::ifstream in(made, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    size_t at = 0;
    // Hops over the top-level boxes by their 32-bit sizes until the one named sidx. The bound at +
    // 8 keeps size and name inside the file.
    while (at + 8 <= file.size() && std::memcmp(&file[at + 4], "sidx", 4) != 0) {
        const uint32_t size = uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 |
                              file[at + 3];
        // A size below 8 cannot cover the box's own header. Zero would leave the loop at the same
        // place for ever, and 1 announces a 64-bit size that this walk does not read, so both give
        // up with an empty path.
        if (size < 8) return std::string();
        at += size;
    }
    if (at + 8 > file.size()) return std::string();
    // The new box goes directly before the sidx. The index counts its offsets from its own end, so
    // moving it together with the media behind it leaves those offsets correct.
    std::vector<uint8_t> out(file.begin(), file.begin() + static_cast<long>(at));
    // Writes the box size as four big-endian bytes; 200,000 becomes 00 03 0D 40. The size includes
    // the 8 header bytes, so 199,992 zeros follow, and padding must be at least 8 and fit in 32
    // bits.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(padding >> shift));
    out.insert(out.end(), {'f', 'r', 'e', 'e'});
    out.resize(out.size() + padding - 8, 0);
    out.insert(out.end(), file.begin() + static_cast<long>(at), file.end());
    const std::string path = folder + "/padded.mp4";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                                 static_cast<std::streamsize>(out.size()));
    return path;
}

}  // namespace

// The header and index download of one video stream from a loopback nginx CDN (a header of four
// 64 KiB sections, so four range requests, then the index parsed), against curl fetching the same
// four ranges into nothing: the ratio is what the reader's records, the box scans and the index
// cost beside the transfers. It runs once per stream of a playback start.
static void BM_HeaderDownloadFromLoopbackCdn(benchmark::State& state) {
    vtest::TestRoot root;
    // 200,000 bytes of padding put the index beyond the first three 64 KiB sections, which end at
    // 196,608, so the downloader cannot reach it before the fourth request.
    const std::string media = paddedMedia(root.path(), 200000);
    if (media.empty()) return state.SkipWithError("ffmpeg made no media file");
    vaztest::NginxCdns cdns(root.path(), {{"file.mp4", media}}, {"0"});
    if (!cdns.running()) return state.SkipWithError("nginx did not start");
    // Takes down any earlier set-up, such as the one HttpBench makes with its own root, and starts
    // again with the CDN's CA file. HttpBench sets the library up only once, so the benchmarks
    // that use its servers are registered above this one.
    duzuraz::http::HttpLib::cleanup();
    duzuraz::http::HttpLib::init(cdns.caFile());
    auto playlist = std::make_shared<vaztest::TestPlaylistHost>();
    duzuraz::DuzurazPlaylistHost::setSharedInstance(playlist);

    // Builds the smallest manifest the downloader can work on: one video track with one stream and
    // one URL. Each object is constructed with its parent and then also has to be added to the
    // parent's list.
    auto manifest = std::make_shared<ase::Manifest>();
    auto track = std::make_shared<ase::ManifestTrack>(manifest);
    track->setMediaType(1);
    auto stream = std::make_shared<ase::ManifestStream>(track);
    stream->setStreamKey("11 201");
    ase::MimeType mime;
    if (!mime.parse("video/mp4")) return state.SkipWithError("no MIME type");
    stream->setMimeType(mime);
    std::shared_ptr<const ase::ManifestUrl> url;
    ase::ManifestUrl::construct(stream, ase::AseUrl(cdns.url(0, "/file.mp4")), "1", url);
    stream->getUrls().push_back(url);
    track->getStreams().push_back(stream);
    manifest->getTracks().push_back(track);

    // Written by the first lambda and read by the second, so the reference fetches as many
    // sections as the downloader really asked for. Until the downloader has run once it is 0 and
    // the reference would fetch nothing.
    size_t requests = 0;
    size_t entries = 0;
    vbench::compareRounds(
        state,
        [&] {
            duzuraz::mediacontrol::ContentHeaderDownloader downloader(stream, 0, false);
            downloader.setFastestCdnId(1, 1, 0);
            downloader.startDownloading();
            if (!downloader.waitForFinishing(60) || !downloader.isDownloadingSucceeded())
                state.SkipWithError("the download failed");
            requests = downloader.dlreqs().size();
            entries = downloader.dashIndexData().size();
        },
        [&] {
            for (size_t section = 0; section < requests; ++section) {
                // Inclusive bounds of one section: section 1 is "65536-131071". The range is part
                // of the path here, so bareTransfer is called without its range argument.
                const std::string range = std::to_string(section * 65536) + "-" + std::to_string(section * 65536 + 65535);
                bareTransfer(cdns.url(0, "/file.mp4/range/" + range), cdns.caFile());
            }
        },
        3.0);
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["index_entries"] = static_cast<double>(entries);
    // Undoes the global settings made above, because the playlist host and the library's CA file
    // belong to this benchmark's temporary CDN.
    duzuraz::DuzurazPlaylistHost::setSharedInstance(nullptr);
    duzuraz::http::HttpLib::cleanup();
}
BENCHMARK(BM_HeaderDownloadFromLoopbackCdn)->Iterations(30);

namespace {

// The console sink as the box has it when the host does not want console lines: it still
// formats every line from its level on.
struct QuietConsoleSink : DURAdiroz::Log::ConsoleSink {
    // The finished line ends here without output. Handing its data to DoNotOptimize keeps the
    // formatting from being removed as unused work.
    void writeLine(const std::string& line) override { benchmark::DoNotOptimize(line.data()); }
};

}  // namespace

// Every message reaches the upload's sink as well: at level info it copies each one into the
// waiting batch. The reference is the console sink alone, formatting the same messages at info.
static void BM_LogUploadSinkReceive(benchmark::State& state) {
    // Called for its side effect: it registers the SystemData whose log level the next line sets.
    PingBench::shared();
    config::SystemDataRegistry::instance().get()->setLogLevel(DURAdiroz::Log::Info);
    constexpr int kMessages = 10000;
    std::vector<DURAdiroz::Log::Message> messages;
    for (int i = 0; i < kMessages; ++i) {
        // Of every ten messages one is a typed report with a tag, four are info lines and five are
        // debug lines. Over 10,000 messages that is 1,000, 4,000 and 5,000, the same for both
        // sinks.
        if (i % 10 == 9) {
            DURAdiroz::Log::Message typed(DURAdiroz::TRACE_PLAYDATA, DURAdiroz::Log::Info,
                                          DURAdiroz::Log::Message::Report);
            typed.setTag("position", static_cast<long long>(i));
            messages.push_back(typed);
        } else {
            messages.emplace_back(DURAdiroz::TRACE_ZADO, i % 2 ? DURAdiroz::Log::Info : DURAdiroz::Log::Debug,
                                  "renewal " + std::to_string(i) + " answered after 120 ms: next in 3600 s");
        }
    }
    // This variant takes the seconds each lambda returns, so making and destroying the sinks stays
    // outside the timing and only the receive calls count.
    vbench::compareMeasuredRounds(
        state,
        [&] {
            zado::ZadoLogSink sink;
            return vbench::secondsOf([&] {
                for (const auto& message : messages) sink.receive(message);
            });
        },
        [&] {
            QuietConsoleSink console;
            console.setLogLevel(DURAdiroz::Log::Info);
            return vbench::secondsOf([&] {
                for (const auto& message : messages) console.receive(message);
            });
        },
        1.5);
    // Reads the counter the comparison has just set, so it must come after it. If 10,000 messages
    // take 5 ms, the rate is 10000 / 0.005 = 2,000,000 per second.
    const double ours = state.counters["ours_ms"].value;
    state.counters["messages_per_s"] = ours > 0 ? kMessages / (ours / 1e3) : 0;
    config::SystemDataRegistry::instance().get()->setLogLevel(0);
}
BENCHMARK(BM_LogUploadSinkReceive)->Iterations(20);

namespace {

// Counts the buffering events it is given, for a poster that waits for each one to arrive.
struct CountingListener final : vaztest::RecordingListener {
    // The release here pairs with the acquire in waitFor: a poster that sees the new count also
    // sees what the delivering thread did before raising it.
    void buffering(uint32_t) override { delivered.fetch_add(1, std::memory_order_release); }
    void waitFor(uint32_t count) const {
        while (delivered.load(std::memory_order_acquire) < count) std::this_thread::yield();
    }
    std::atomic<uint32_t> delivered{0};
};

// The hand-off one would write by hand: a deque under a mutex, a condition and a thread that
// delivers what it takes.
class DequeHandOff {
public:
    explicit DequeHandOff(mediacontrol::IMediaControl::Listener& listener)
        : mListener(listener), mThread([this] { run(); }) {}
    // Sets the flag under the mutex, so the thread cannot test its condition, miss the change and
    // then sleep through the notification. The join afterwards waits until run has delivered what
    // was still queued.
    ~DequeHandOff() {
        {
            std::lock_guard guard(mMutex);
            mStopping = true;
        }
        mChanged.notify_one();
        mThread.join();
    }
    void post(std::shared_ptr<mediacontrol::ListenerEvent> event) {
        {
            std::lock_guard guard(mMutex);
            mEvents.push_back(std::move(event));
        }
        // Notifies after the lock is released, so the woken thread does not run straight into a
        // mutex the poster still holds.
        mChanged.notify_one();
    }

private:
    void run() {
        std::unique_lock lock(mMutex);
        for (;;) {
            mChanged.wait(lock, [&] { return mStopping || !mEvents.empty(); });
            // The wait ends for an event or for stopping, so an empty queue here means stopping.
            // Testing the queue and not the flag makes the thread deliver the remaining events
            // before it returns.
            if (mEvents.empty()) return;
            std::shared_ptr<mediacontrol::ListenerEvent> event = std::move(mEvents.front());
            mEvents.pop_front();
            // The event has been moved out of the queue, so it can be delivered without the lock.
            // Holding it would block post for as long as the listener takes, and a listener that
            // posts again would deadlock.
            lock.unlock();
            event->deliver(mListener);
            lock.lock();
        }
    }

    mediacontrol::IMediaControl::Listener& mListener;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<std::shared_ptr<mediacontrol::ListenerEvent>> mEvents;
    bool mStopping = false;
    // Declared last on purpose of order: members are initialised in declaration order, and the
    // thread starts using the mutex, the condition and the queue as soon as it is constructed.
    std::thread mThread;
};

}  // namespace

// 10,000 listener events, each posted and waited for until its listener has it (the latency a
// playback's notifications see), through the media control's queue and event thread against the
// mutex-and-deque hand-off.
static void BM_ListenerEventPostToDelivery(benchmark::State& state) {
    constexpr uint32_t kEvents = 10000;
    mediacontrol::MediaControlInternal engine;
    // Both listeners are declared after engine and so are destroyed before it, which is why ours
    // is removed at the end of the function. handOff comes after reference, so its thread is
    // joined while its listener still exists.
    CountingListener ours, reference;
    (void)engine.addListener(ours);
    DequeHandOff handOff(reference);
    vbench::compareMeasuredRounds(
        state,
        [&] {
            // The count is never reset, so each round waits relative to where it began: with
            // 20,000 events already delivered, the first post waits for 20,001.
            const uint32_t base = ours.delivered;
            return vbench::secondsOf([&] {
                // Posting waits for the previous delivery, so at most one event is under way and
                // the time is that of 10,000 separate wake-ups, not of a queue emptied in bulk.
                // Both sides allocate a new event for each post.
                for (uint32_t i = 1; i <= kEvents; ++i) {
                    (void)engine.postListenerEvent(std::make_shared<mediacontrol::BufferingEvent>(i % 101));
                    ours.waitFor(base + i);
                }
            });
        },
        [&] {
            const uint32_t base = reference.delivered;
            return vbench::secondsOf([&] {
                for (uint32_t i = 1; i <= kEvents; ++i) {
                    handOff.post(std::make_shared<mediacontrol::BufferingEvent>(i % 101));
                    reference.waitFor(base + i);
                }
            });
        },
        1.5);
    // Milliseconds for one round of 10,000 events: 50 ms would give 10000 / 0.05 = 200,000 events
    // per second.
    const double oursMs = state.counters["ours_ms"].value;
    state.counters["events_per_s"] = oursMs > 0 ? kEvents / (oursMs / 1e3) : 0;
    (void)engine.removeListener(ours);
}
BENCHMARK(BM_ListenerEventPostToDelivery)->Iterations(10)->Unit(benchmark::kMillisecond);
