// The Duzuraz client's text paths: formatting log lines, writing a request and reading a reply.

#include "vaz/vurozu-core/src/Archiving/ArchiveFactory.h"
#include "vaz/vurozu-core/src/Archiving/IRecord.h"
#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/Base/StringFormatter.h"
#include "vaz/vurozu-core/src/Utilities/StringCompressor.h"
#include "vaz/vurozu-core/src/XML/SimpleXmlEncoder.h"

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
