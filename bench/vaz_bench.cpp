// The Duzuraz client's text paths: formatting log lines, writing a request and reading a reply.

#include "vaz/vurozu-core/src/Archiving/ArchiveFactory.h"
#include "vaz/vurozu-core/src/Archiving/IRecord.h"
#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/Base/StringFormatter.h"
#include "vaz/vurozu-core/src/Utilities/StringCompressor.h"
#include "vaz/vurozu-core/src/XML/SimpleXmlEncoder.h"
#include "vaz/vurozu-partners/src/HttpClient/CertCache.h"
#include "vaz/vurozu-partners/src/HttpClient/CertStatusLog.h"
#include "vaz/vurozu-partners/src/HttpClient/CertStatusVerify.h"
#include "vaz/vurozu-partners/src/HttpClient/X509Cert.h"

#include "bench/Compare.h"

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <benchmark/benchmark.h>

using namespace duzuraz;
using namespace duzuraz::archiving;

namespace {

class Field : public Entity {
public:
    Field(const std::string& name, std::string value = {}) : Entity(name), value(std::move(value)) {}
    void writeValue(OutputArchive& out) const override { out << value; }
    bool readValue(InputArchive& in) override { return in >> value; }
    std::string value;
};

class Request : public Entity {
public:
    Request() : Entity("request") {}
    void writeValue(OutputArchive& out) const override {
        for (const Field& field : fields) out << field;
    }
    bool readValue(InputArchive& in) override {
        Field field("field");
        while (in >> field) fields.push_back(field);
        return true;
    }
    std::vector<Field> fields;
};

std::string requestText(int fields) {
    Request request;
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
    for (auto _ : state) benchmark::DoNotOptimize(requestText(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_WriteRequest)->Arg(10)->Arg(200);

static void BM_ReadReply(benchmark::State& state) {
    const std::string text = requestText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Request reply;
        auto archive = ArchiveFactory::getInputArchive(text);
        *archive >> reply;
        benchmark::DoNotOptimize(reply.fields.size());
    }
}
BENCHMARK(BM_ReadReply)->Arg(10)->Arg(200);

static void BM_EncodeText(benchmark::State& state) {
    const std::string text = "Caf\xC3\xA9 & cr\xC3\xA8me <br\xC3\xBBl\xC3\xA9" "e> \xE2\x82\xAC 12";
    for (auto _ : state) benchmark::DoNotOptimize(xml::SimpleXmlEncoder::encode(text));
}
BENCHMARK(BM_EncodeText);

static void BM_DeflateBase64TrustStore(benchmark::State& state) {
    std::string store;
    for (int i = 0; i < 200; ++i) store += "-----BEGIN CERTIFICATE-----MIIB" + std::to_string(i) + "\n";
    for (auto _ : state) {
        std::string packed;
        (void)util::StringCompressor::deflateB64(packed, store);
        benchmark::DoNotOptimize(packed);
    }
}
BENCHMARK(BM_DeflateBase64TrustStore);

namespace {

// A certificate signed by `issuer` (itself when null), valid for 30 days.
X509* makeCertificate(const char* name, int serial, bool ca, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey) {
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    X509_NAME* subject = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : subject);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 30 * 86400);
    X509_set_pubkey(certificate, key);
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer ? issuer : certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* constraints =
        X509V3_EXT_conf_nid(nullptr, &context, NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE");
    X509_add_ext(certificate, constraints, -1);
    X509_EXTENSION_free(constraints);
    X509_sign(certificate, issuer ? issuerKey : key, EVP_sha256());
    return certificate;
}

// Root, intermediate and leaf, made once.
struct Chain {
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
    static Chain* shared = new Chain();
    return *shared;
}

certstatus::CertStatusVerify_ sWarmRecord;

int revocationHook(int preverified, X509_STORE_CTX* context) {
    return certstatus::CertStatusVerify(preverified, context, &sWarmRecord);
}

bool verifyChain(bool withHook) {
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, chain().root);
    if (withHook) X509_STORE_set_verify_cb(store, revocationHook);
    STACK_OF(X509)* untrusted = sk_X509_new_null();
    sk_X509_push(untrusted, chain().intermediate);
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    X509_STORE_CTX_init(context, store, chain().leaf, untrusted);
    const bool verified = X509_verify_cert(context) == 1;
    X509_STORE_CTX_free(context);
    sk_X509_free(untrusted);
    X509_STORE_free(store);
    return verified;
}

certstatus::CertCacheBytes sStoredCache;
void keepCache(certstatus::CertCacheBytes& bytes) {
    std::string packed;
    (void)util::StringCompressor::deflateB64(packed, std::string(bytes.begin(), bytes.end()));
    sStoredCache = bytes;
}
certstatus::CertCacheBytes noStoredCache() { return {}; }

}  // namespace

// The revocation check's cost per handshake once both certificates are confirmed, against the
// same verification without it.
static void BM_ChainVerifyRevocationCheckWarm(benchmark::State& state) {
    sWarmRecord.validCertCache = certstatus::CertCacheFactory::createValidCertCache(nullptr, nullptr);
    sWarmRecord.certErrorCache = certstatus::CertCacheFactory::createCertErrorCache(nullptr, nullptr);
    for (X509* certificate : {chain().intermediate, chain().leaf}) {
        certstatus::CertEntry entry = certstatus::X509Cert(certificate).createCertEntry();
        sWarmRecord.validCertCache->insert(entry);
    }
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
        X509* certificate = makeCertificate(("Leaf " + std::to_string(i)).c_str(), 100 + i, false, key, nullptr, nullptr);
        certstatus::CertEntry entry = certstatus::X509Cert(certificate).createCertEntry();
        cache->insert(entry);
        X509_free(certificate);
    }
    EVP_PKEY_free(key);
    const std::string bytes(sStoredCache.begin(), sStoredCache.end());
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
