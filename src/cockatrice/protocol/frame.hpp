#pragma once

// TCP framing: every message travels as a 4-byte big-endian payload length and the payload.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace quillmere::cockatrice {

/// Largest payload accepted from a server (a length of exactly this is accepted).
inline constexpr std::uint64_t max_incoming_frame = 16'777'216;
/// Largest payload the 4-byte length prefix can announce.
inline constexpr std::uint64_t max_outgoing_frame = 4'294'967'295;

/// A frame length beyond a limit.
struct FrameError {
    std::uint64_t length = 0;
    std::uint64_t maximum = 0;

    /// "incoming frame is <length> bytes; the configured maximum is <maximum>" (the same text
    /// serves for outgoing frames).
    [[nodiscard]] std::string text() const;
    friend bool operator==(const FrameError&, const FrameError&) = default;
};

using Payload = std::vector<std::uint8_t>;

/// The receiving state of one TCP connection: bytes not yet consumed, the largest accepted
/// payload, and whether the start of the stream (a legacy XML greeting) has been examined.
class FrameDecoder {
public:
    explicit FrameDecoder(std::uint64_t maximum = max_incoming_frame) noexcept : maximum_(maximum) {}

    /// Takes the bytes just received and returns the payloads completed by them, in order. After
    /// an error the decoder must not be used again.
    std::expected<std::vector<Payload>, FrameError> decode_frames(std::span<const std::uint8_t> received);

    [[nodiscard]] std::uint64_t maximum() const noexcept { return maximum_; }
    [[nodiscard]] bool greeting_checked() const noexcept { return greeting_checked_; }
    /// Bytes waiting for the rest of their frame.
    [[nodiscard]] std::size_t buffered() const noexcept { return buffer_.size() - start_; }

private:
    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0;  // consumed bytes at the front, dropped when the buffer is compacted
    std::uint64_t maximum_;
    bool greeting_checked_ = false;
};

/// Free-function form of FrameDecoder::decode_frames.
inline std::expected<std::vector<Payload>, FrameError> decode_frames(FrameDecoder& decoder,
                                                                     std::span<const std::uint8_t> received) {
    return decoder.decode_frames(received);
}

/// The frame for one payload; a payload of 2^32 bytes or more cannot be announced.
std::expected<std::vector<std::uint8_t>, FrameError> encode_frame(std::span<const std::uint8_t> payload);

}  // namespace quillmere::cockatrice
