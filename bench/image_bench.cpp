// Decoding a 1920 x 1080 JPEG and scaling it for a poster; a cached data-server image against
// the cache's own lookup; a 500-movie trailer feed against a bare SAX pass over it.

#include "bench/Compare.h"
#include "media/images/GXImageManager.h"
#include "media/model/GXKRXDataImageProxy.h"
#include "media/trailers/GXMovieTrailersProvider.h"
#include "media/trailers/GXTrailerDelegate.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/XMLParser.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXImage.h"
#include "ui/core/foundation/GXResolution.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <stdlib.h>

#include <string>
#include <vector>

namespace {

const pf::Bytes& photo() {
    static const pf::Bytes data = [] {
        std::vector<uint32_t> pixels(size_t(1920) * 1080);
        for (int y = 0; y < 1080; ++y)
            for (int x = 0; x < 1920; ++x)
                pixels[size_t(y) * 1920 + x] = 0xff000000 | uint32_t((x * 255) / 1920) << 16 |
                                               uint32_t((y * 255) / 1080) << 8 | uint32_t((x ^ y) & 0xff);
        return *pf::Image::imageWithPixels(1920, 1080, pixels.data())->jpegData(0.85);
    }();
    return data;
}

void BM_DecodeJPEG1080(benchmark::State& state) {
    const pf::Bytes& data = photo();
    for (auto _ : state) benchmark::DoNotOptimize(pf::Image::imageWithData(data));
}
BENCHMARK(BM_DecodeJPEG1080)->Unit(benchmark::kMillisecond);

void BM_ScaleJPEG1080ToPoster(benchmark::State& state) {
    auto image = pf::Image::imageWithData(photo());
    for (auto _ : state) benchmark::DoNotOptimize(image->scaledToSize(480, 270));
}
BENCHMARK(BM_ScaleJPEG1080ToPoster)->Unit(benchmark::kMillisecond);

// The image cache lives under a temporary box root of the benchmark's own.
void useBenchRoot() {
    static const bool made = [] {
        char pattern[] = "/tmp/vimmera-image-bench-XXXXXX";
        pf::setBoxRoot(::mkdtemp(pattern) ? pattern : "/tmp");
        return true;
    }();
    (void)made;
}

// A view asking a data-server proxy for a picture already in the cache costs little more than the
// cache's own lookup.
void BM_CachedDataServerImage(benchmark::State& state) {
    useBenchRoot();
    pf::Ref<GXImageManager> manager = GXImageManager::generalPurposeManager();
    std::vector<uint32_t> pixels(size_t(300) * 300, 0xff3366cc);
    manager->writeImage(KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(300, 300, pixels.data()), false),
                        "A1_m", false);
    auto client = pf::make<KRXDataClient>("library", 2);
    client->connect();
    auto item = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(client));
    item->setValueWithoutTransactionForProperty("A1", kKRXDataPropertyArtworkIdentifier);
    auto proxy = GXKRXDataImageProxy::imageProxyWithMediaObject(item);
    constexpr int kLookups = 2000;
    vbench::compareRounds(
        state,
        [&] {
            for (int i = 0; i < kLookups; ++i) benchmark::DoNotOptimize(proxy->imageForImageSize(GXImageSizeMedium));
        },
        [&] {
            for (int i = 0; i < kLookups; ++i) benchmark::DoNotOptimize(manager->imageNamed("A1_m"));
        },
        1.5);
}
BENCHMARK(BM_CachedDataServerImage)->Iterations(20)->Unit(benchmark::kMillisecond);

const std::string& trailerFeed() {
    static const std::string feed = [] {
        std::string text = "<?xml version=\"1.0\"?><records>";
        for (int i = 0; i < 500; ++i) {
            const std::string id = std::to_string(i);
            text += "<movieinfo id=\"" + id + "\"><info><title>Movie " + id + "</title><runtime>1:5" + id.substr(0, 1) +
                    "</runtime><rating>PG</rating><studio>Studio</studio><postdate>2010-01-01</postdate>"
                    "<releasedate>2010-02-01</releasedate><copyright>2010</copyright><director>D. Rector</director>"
                    "<description>The story of movie " + id + ", told at some length for the benchmark.</description>"
                    "</info><cast><name>Ann</name><name>Bo</name><name>Cy</name></cast><genre><name>Drama</name>"
                    "<name>Comedy</name></genre><poster><location>http://p/" + id + ".jpg</location><xlarge>http://p/" + id +
                    "x.jpg</xlarge></poster><preview><large>http://m/" + id + ".m4v</large></preview></movieinfo>";
        }
        return text + "</records>";
    }();
    return feed;
}

void noStart(void*, const xmlChar*, const xmlChar**) {}
void noEnd(void*, const xmlChar*) {}
void noCharacters(void*, const xmlChar*, int) {}

// Reading a feed into trailers against libxml2's SAX pass over the same bytes with nothing done.
void BM_TrailerFeedOf500Movies(benchmark::State& state) {
    const std::string& feed = trailerFeed();
    const pf::Bytes bytes(feed.begin(), feed.end());
    vbench::compareRounds(
        state,
        [&] {
            auto provider = pf::make<GXMovieTrailersProvider>();
            provider->setStatus(kGXMediaProviderStatusLoading);
            auto parser = pf::XMLParser::initWithData(bytes);
            auto delegate = GXTrailerDelegate::initWithMediaProviderResolution(provider, GXResolution::typeForString("720p"));
            delegate->setWeakReferenceToParser(parser.get());
            parser->setDelegate(delegate.get());
            benchmark::DoNotOptimize(parser->parse());
        },
        [&] {
            xmlSAXHandler handler{};
            handler.startElement = noStart;
            handler.endElement = noEnd;
            handler.characters = noCharacters;
            benchmark::DoNotOptimize(xmlSAXUserParseMemory(&handler, nullptr, feed.data(), int(feed.size())));
        },
        // Every element becomes values of a trailer; the reference builds nothing at all.
        100.0);
}
BENCHMARK(BM_TrailerFeedOf500Movies)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
