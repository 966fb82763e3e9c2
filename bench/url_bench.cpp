/*
 * Times URL parsing, relative resolution and building the cookie header, with the fixed base URL
 * and the filled cookie storage prepared outside the timed loops.
 */
#include "platform/foundation/HTTPCookie.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/URL.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_URLParse(benchmark::State& state) {
    for (auto _ : state) {
        pf::URL url = pf::URL::URLWithString("https://user:pw@store.example.com:8443/a/b/c;p?x=1&y=%20two#frag");
        benchmark::DoNotOptimize(url);
    }
}
BENCHMARK(BM_URLParse);

void BM_URLResolve(benchmark::State& state) {
    pf::URL base = pf::URL::URLWithString("http://a/b/c/d;p?q");
    for (auto _ : state) {
        pf::URL url = base.resolve("../../g/./h/../i?y#s");
        benchmark::DoNotOptimize(url);
    }
}
BENCHMARK(BM_URLResolve);

// A storage crowded with cookies of many hosts, asked for the header of one URL.
void BM_CookieHeaderForURL(benchmark::State& state) {
    auto storage = pf::make<pf::HTTPCookieStorage>();
    for (int host = 0; host < state.range(0); ++host)
        for (int i = 0; i < 10; ++i)
            storage->setCookie(pf::HTTPCookie::cookieWithSetCookieString(
                "c" + std::to_string(i) + "=v; Path=/", pf::URL::URLWithString("http://h" + std::to_string(host) + ".example.com/")));
    // Host 7 exists for both arguments, so its ten cookies match whether the storage holds 100 or
    // 2,000.
    pf::URL url = pf::URL::URLWithString("http://h7.example.com/page");
    for (auto _ : state) benchmark::DoNotOptimize(storage->cookieHeaderForURL(url));
}
BENCHMARK(BM_CookieHeaderForURL)->Arg(10)->Arg(200);

}  // namespace
