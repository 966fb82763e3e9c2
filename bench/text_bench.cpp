// Laying out 1,000 labels of a list: wrapped paragraphs and single truncated lines.

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/TextLine.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times two list workloads that share one set of font attributes: a paragraph layout for each of a
// thousand labels, and an end truncation for each of a thousand lines. Building the strings is
// part of the timing in both, as every pass makes them again.
pf::Value attributes(int64_t lineBreakMode) {
    return pf::Value::dictionary({{pf::kTextFontNameAttribute, "HelveticaNeue-Medium"},
                                  {pf::kTextFontSizeAttribute, 27.0},
                                  {pf::kTextLineBreakModeAttribute, lineBreakMode}});
}

void BM_LayOutThousandLabels(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            // Odd labels get line break mode 4 and even ones 0, so a pass covers both modes
            // equally; the number makes each string different.
            auto text = pf::AttributedString::withString("Episode " + std::to_string(i) +
                                                         ": a long title that needs more room than a row gives it",
                                                         attributes(i % 2 ? 4 : 0));
            auto layout = pf::make<pf::ParagraphLayout>(text, 400, 0, 2);
            benchmark::DoNotOptimize(layout->size());
        }
    }
}
BENCHMARK(BM_LayOutThousandLabels)->Unit(benchmark::kMillisecond);

void BM_TruncateThousandLines(benchmark::State& state) {
    // The ellipsis is made once, outside the timing, with the same attributes as the lines it
    // ends.
    auto token = pf::TextLine::lineWithAttributedString(pf::AttributedString::withString("\u2026", attributes(4)));
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            auto line = pf::TextLine::lineWithAttributedString(pf::AttributedString::withString(
                "Track " + std::to_string(i) + " from an album with a very long name indeed", attributes(4)));
            benchmark::DoNotOptimize(line->truncatedLine(300, pf::TruncationType::End, token.get()));
        }
    }
}
BENCHMARK(BM_TruncateThousandLines)->Unit(benchmark::kMillisecond);

}  // namespace
