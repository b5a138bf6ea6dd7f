// One permission decision, and the building of the whole context. The decision must not allocate:
// the global allocation functions are replaced here to count every allocation made while the
// decision runs, and the figure is reported next to the time.

#include "app/context_assembly.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// One counter for every replaced allocation function below; relaxed order is enough because only
// before-and-after totals are read.
std::atomic<std::size_t> allocations{0};

// A zero-byte request asks for one byte, so malloc(0) returning null is never mistaken for failure
// and thrown as bad_alloc.
void* counted_allocation(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* counted_aligned_allocation(std::size_t size, std::align_val_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(alignment);
    // aligned_alloc needs the size to be a multiple of the alignment, so it is rounded up: size 10
    // at alignment 64 gives (10 + 63) / 64 * 64 = 64.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void* operator new(std::size_t size, std::align_val_t a) { return counted_aligned_allocation(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return counted_aligned_allocation(size, a); }
// The nothrow forms count like the others and turn the bad_alloc of a failed malloc into a null
// return.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted_allocation(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted_allocation(size);
    } catch (...) {
        return nullptr;
    }
}
// Every form frees with std::free, since both malloc and aligned_alloc blocks are released that
// way.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using quillmere::ApplicationContext;
using quillmere::PageOrigin;

const quillmere::EmbeddedAssetTable& empty_assets() {
    static const quillmere::EmbeddedAssetData data{};
    static const quillmere::EmbeddedAssetTable table(data);
    return table;
}

const ApplicationContext& context() {
    // Built once on first use. Its allocations happen before decide reads its baseline, so they
    // never count against the decision.
    static const ApplicationContext built = std::move(quillmere::generated_context(empty_assets()).value());
    return built;
}

void decide(benchmark::State& state, std::string_view key, std::string_view window, bool expect_allowed) {
    const auto& authority = context().permissionAuthority;
    // One untimed decision first: a wrong answer skips the case before any timing. This call also
    // comes before the baseline, so its allocations are not counted.
    if (authority.findGrants(key, window, window, PageOrigin::local()).has_value() != expect_allowed) {
        state.SkipWithError("unexpected decision");
        return;
    }
    const std::size_t before = allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(key);
        benchmark::DoNotOptimize(window);
        auto grants = authority.findGrants(key, window, window, PageOrigin::local());
        benchmark::DoNotOptimize(grants);
    }
    const std::size_t made = allocations.load() - before;
    state.counters["allocations"] = static_cast<double>(made);
    // The total is over every iteration, so a single allocation in any run fails the case.
    if (made != 0) state.SkipWithError("the decision allocated");
}

void BM_Decision_Hit(benchmark::State& state) { decide(state, "plugin:window|set_fullscreen", "main", true); }
void BM_Decision_MissingKey(benchmark::State& state) { decide(state, "plugin:window|close", "main", false); }
void BM_Decision_WrongLabel(benchmark::State& state) { decide(state, "plugin:window|is_fullscreen", "other", false); }
BENCHMARK(BM_Decision_Hit);
BENCHMARK(BM_Decision_MissingKey);
BENCHMARK(BM_Decision_WrongLabel);

void BM_GeneratedContext(benchmark::State& state) {
    const std::size_t before = allocations.load();
    for (auto _ : state) {
        auto built = quillmere::generated_context(empty_assets());
        benchmark::DoNotOptimize(built);
    }
    // kAvgIterations divides the total by the iteration count, so 500 allocations over 10 builds
    // reports 50 per build.
    state.counters["allocations_per_build"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GeneratedContext)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
