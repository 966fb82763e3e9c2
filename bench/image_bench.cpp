// Decoding a 1920 x 1080 JPEG and scaling it for a poster.

#include "platform/graphics/Image.h"

#include <benchmark/benchmark.h>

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

}  // namespace
