// get(key) for every embedded file beside a bare brotli decode of the same compressed bytes.
// The lookup and the exact-size allocation should cost next to nothing over the decode itself.
#include "assets/embedded_asset_table.hpp"

#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <string>
#include <vector>

using namespace quillmere;

namespace {

void bench_get(benchmark::State& state, const EmbeddedAsset* entry) {
    const auto& table = embedded_web_assets();
    for (auto _ : state) {
        auto bytes = table.get(entry->key);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * entry->size));
    state.counters["bytes"] = static_cast<double>(entry->size);
    state.counters["brotli_bytes"] = static_cast<double>(entry->brotli.size());
}

void bench_bare_decode(benchmark::State& state, const EmbeddedAsset* entry) {
    for (auto _ : state) {
        // Streaming decode into a growing buffer: what a reader without the stored size would do.
        BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
        std::vector<std::uint8_t> out;
        const std::uint8_t* next_in = entry->brotli.data();
        std::size_t available_in = entry->brotli.size();
        BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
        while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
            std::size_t size = 0;
            const std::uint8_t* chunk = nullptr;
            result = BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &size, nullptr, nullptr);
            while (BrotliDecoderHasMoreOutput(decoder)) {
                chunk = BrotliDecoderTakeOutput(decoder, &size);
                out.insert(out.end(), chunk, chunk + size);
            }
        }
        BrotliDecoderDestroyInstance(decoder);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * entry->size));
    state.counters["bytes"] = static_cast<double>(entry->size);
}

const int registered = [] {
    for (const EmbeddedAsset& entry : embedded_web_assets().entries()) {
        const std::string key(entry.key);
        benchmark::RegisterBenchmark(("get" + key).c_str(), bench_get, &entry)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("bare_decode" + key).c_str(), bench_bare_decode, &entry)
            ->Unit(benchmark::kMicrosecond);
    }
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
