/*
 * Splits a received TCP byte stream into length-prefixed payloads, and builds outgoing frames.
 * FrameDecoder keeps one buffer plus a count of consumed bytes at its front. Each call appends the
 * new bytes, skips a legacy greeting once at the stream start, then cuts every complete frame,
 * leaving a partial one for the next call.
 */
#include "cockatrice/protocol/frame.hpp"

#include <algorithm>
#include <cstring>

namespace quillmere::cockatrice {

std::string FrameError::text() const {
    return "incoming frame is " + std::to_string(length) + " bytes; the configured maximum is " + std::to_string(maximum);
}

namespace {

// Old servers open the stream with a fixed-size XML greeting before any frame.
constexpr std::uint8_t greeting_magic[4] = {0x3C, 0x3F, 0x78, 0x6D};  // "<?xm"
// The greeting is skipped only when its first four bytes match; otherwise the stream is read as
// frames from its first byte.
constexpr std::size_t greeting_size = 60;

// Big-endian: bytes 00 00 01 02 give 258. The caller must have at least four bytes at p.
std::uint32_t read_length(const std::uint8_t* p) noexcept {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

}  // namespace

std::expected<std::vector<Payload>, FrameError> FrameDecoder::decode_frames(std::span<const std::uint8_t> received) {
    // Compact before growing, so the buffer never holds more than one partial frame plus a read.
    if (start_ > 0 && (start_ == buffer_.size() || start_ >= buffer_.size() / 2)) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), received.begin(), received.end());

    std::vector<Payload> payloads;
    if (!greeting_checked_) {
        // Fewer than four bytes cannot be compared with the magic, so the check is retried on the
        // next call.
        if (buffered() <= 3) return payloads;
        if (std::equal(std::begin(greeting_magic), std::end(greeting_magic),
                       buffer_.begin() + static_cast<std::ptrdiff_t>(start_))) {
            // An incomplete greeting leaves greeting_checked_ false, so the next call compares
            // again from the same start.
            if (buffered() < greeting_size) return payloads;
            start_ += greeting_size;
        }
        greeting_checked_ = true;
    }
    while (buffered() >= 4) {
        std::uint64_t const length = read_length(buffer_.data() + start_);
        if (length > maximum_) return std::unexpected(FrameError{length, maximum_});
        // Example: 10 bytes buffered with a length of 8 gives 6 < 8, so the frame waits for more
        // bytes.
        if (buffered() - 4 < length) {
            // Make room for the whole frame at once rather than growing piece by piece.
            if (buffer_.capacity() - start_ < length + 4) {
                buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
                start_ = 0;
                buffer_.reserve(static_cast<std::size_t>(length) + 4);
            }
            break;
        }
        auto const* body = buffer_.data() + start_ + 4;
        payloads.emplace_back(body, body + length);
        start_ += static_cast<std::size_t>(length) + 4;
    }
    // When everything is consumed, clearing keeps the capacity but drops the consumed bytes.
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return payloads;
}

std::expected<std::vector<std::uint8_t>, FrameError> encode_frame(std::span<const std::uint8_t> payload) {
    if (payload.size() > max_outgoing_frame)
        return std::unexpected(FrameError{static_cast<std::uint64_t>(payload.size()), max_outgoing_frame});
    // The check above bounds the size by 2^32 - 1, so this narrowing cast loses nothing.
    auto const n = static_cast<std::uint32_t>(payload.size());
    std::vector<std::uint8_t> frame(payload.size() + 4);
    frame[0] = static_cast<std::uint8_t>(n >> 24);
    frame[1] = static_cast<std::uint8_t>(n >> 16);
    frame[2] = static_cast<std::uint8_t>(n >> 8);
    frame[3] = static_cast<std::uint8_t>(n);
    if (!payload.empty()) std::memcpy(frame.data() + 4, payload.data(), payload.size());
    return frame;
}

}  // namespace quillmere::cockatrice
