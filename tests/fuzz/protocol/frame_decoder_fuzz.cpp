// The payloads split off a stream do not depend on how the stream is cut into reads: the input's
// first byte picks the piece size, the rest is the stream, and feeding it whole must agree.
#include "cockatrice/protocol/frame.hpp"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillmere::cockatrice;
    if (size == 0) return 0;
    std::size_t const piece = std::size_t{data[0]} + 1;
    std::span<const std::uint8_t> const stream(data + 1, size - 1);
    // A small maximum lets the fuzzer reach the limit check with short inputs.
    std::uint64_t const maximum = 4096;

    FrameDecoder whole(maximum);
    auto all = whole.decode_frames(stream);

    FrameDecoder pieces(maximum);
    std::vector<Payload> collected;
    bool failed = false;
    for (std::size_t at = 0; at < stream.size() && !failed; at += piece) {
        auto out = pieces.decode_frames(stream.subspan(at, std::min(piece, stream.size() - at)));
        if (!out) {
            failed = true;
            if (all) std::abort();  // pieces fail only where the whole stream fails
            if (!(out.error() == all.error())) std::abort();
            break;
        }
        for (auto& p : *out) {
            if (p.size() > maximum) std::abort();
            collected.push_back(std::move(p));
        }
    }
    if (!failed && all) {
        if (collected != *all) std::abort();
        if (pieces.buffered() != whole.buffered()) std::abort();
    }
    return 0;
}
