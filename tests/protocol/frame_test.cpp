/*
 * Tests the length-prefixed framing. encode_frame writes a four-byte big-endian length before the
 * payload. FrameDecoder turns any split of a byte stream back into whole payloads, keeping partial
 * frames buffered between calls. The decoder also skips a 60-byte greeting when one opens the
 * stream, and it refuses an oversized frame as soon as its length header arrives.
 */
#include "cockatrice/protocol/frame.hpp"
#include "wire_helpers.hpp"

#include <gtest/gtest.h>

namespace quillmere::cockatrice {
namespace {

using namespace test;

// Dereferences encode_frame's result without a check, so it is only for payloads within the
// outgoing limit.
Bytes frame(const Bytes& payload) { return *encode_frame(payload); }

// A decode failure is reported to the test and turned into an empty list, so later checks still
// run and show the effect.
std::vector<Payload> feed(FrameDecoder& decoder, const Bytes& bytes) {
    auto result = decoder.decode_frames(bytes);
    EXPECT_TRUE(result.has_value()) << result.error().text();
    return result.value_or(std::vector<Payload>{});
}

TEST(Frame, EncodesBigEndianLengthAndPayload) {
    EXPECT_EQ(frame({}), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(frame({1, 2, 3}), (Bytes{0, 0, 0, 3, 1, 2, 3}));
    // A length of 0x010203 shows the byte order: the header reads 0, 1, 2, 3, most significant
    // byte first.
    auto const big = frame(Bytes(0x010203, 7));
    EXPECT_EQ(big.size(), 0x010203u + 4);
    EXPECT_EQ(Bytes(big.begin(), big.begin() + 4), (Bytes{0, 1, 2, 3}));
}

TEST(Frame, EveryWayOfSplittingAStreamGivesTheSamePayloads) {
    Bytes const stream = cat({frame(text("hello")), frame({}), frame(text("x")), frame(Bytes(300, 9))});
    std::vector<Payload> const expected = {text("hello"), {}, text("x"), Bytes(300, 9)};

    FrameDecoder whole;
    EXPECT_EQ(feed(whole, stream), expected);

    FrameDecoder bytewise;
    std::vector<Payload> got;
    for (auto b : stream)
        for (auto& p : feed(bytewise, {b})) got.push_back(std::move(p));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(bytewise.buffered(), 0u);

    // Every cut from 0 to the full size, including an empty first or second half, must give the
    // same four payloads. The empty payload is among them.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        FrameDecoder split;
        auto first = feed(split, Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut)));
        auto second = feed(split, Bytes(stream.begin() + static_cast<std::ptrdiff_t>(cut), stream.end()));
        first.insert(first.end(), second.begin(), second.end());
        EXPECT_EQ(first, expected);
    }
}

TEST(Frame, KeepsThePartOfAThirdFrame) {
    FrameDecoder decoder;
    auto const out = feed(decoder, cat({frame(text("a")), frame(text("b")), {0x00}}));
    EXPECT_EQ(out, (std::vector<Payload>{text("a"), text("b")}));
    // The lone zero byte is the start of a third length header, and it stays buffered for the next
    // call.
    EXPECT_EQ(decoder.buffered(), 1u);
}

TEST(Frame, SkipsALegacyGreetingOfSixtyBytes) {
    Bytes greeting = text("<?xml version=\"1.0\"?><cockatrice_server_stream version=\"14\">");
    greeting.resize(60, ' ');
    Bytes const stream = cat({greeting, frame(text("one"))});
    FrameDecoder decoder;
    // Fifty-nine bytes are one short of the greeting, so nothing is decoded and the check stays
    // open. The last byte completes the greeting, and the frame after it then decodes.
    EXPECT_TRUE(feed(decoder, Bytes(stream.begin(), stream.begin() + 59)).empty());
    EXPECT_FALSE(decoder.greeting_checked());
    EXPECT_EQ(feed(decoder, Bytes(stream.begin() + 59, stream.end())), std::vector<Payload>{text("one")});
    EXPECT_TRUE(decoder.greeting_checked());
}

TEST(Frame, GreetingCheckIsMadeOnceAtTheStart) {
    // The first four bytes decide; three bytes are not enough to tell.
    FrameDecoder decoder;
    EXPECT_TRUE(feed(decoder, {0, 0, 0}).empty());
    EXPECT_FALSE(decoder.greeting_checked());
    // The header 0,0,0,4 does not begin like a greeting, so it is read as a length of 4. The next
    // four bytes become a payload, even though they spell the start of a greeting.
    EXPECT_EQ(feed(decoder, {4, '<', '?', 'x', 'm'}), std::vector<Payload>{text("<?xm")});
    EXPECT_TRUE(decoder.greeting_checked());
    // A later frame whose payload looks like a greeting is an ordinary frame.
    EXPECT_EQ(feed(decoder, frame(text("<?xml"))), std::vector<Payload>{text("<?xml")});
}

TEST(Frame, AcceptsTheMaximumAndRefusesOneByteMoreAtOnce) {
    FrameDecoder decoder;
    // The header announces 16777216 bytes, exactly the limit, and is accepted before any of the
    // body arrives.
    EXPECT_TRUE(feed(decoder, {0x01, 0x00, 0x00, 0x00}).empty());
    Bytes const body(16'777'216, 0x5A);
    auto out = feed(decoder, body);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 16'777'216u);

    FrameDecoder refusing;
    // The complete frame before the oversized header is not returned; the call yields only the
    // error.
    auto refused = refusing.decode_frames(cat({frame(text("dropped")), {0x01, 0x00, 0x00, 0x01}}));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), (FrameError{16'777'217, 16'777'216}));
    EXPECT_EQ(refused.error().text(), "incoming frame is 16777217 bytes; the configured maximum is 16777216");
}

TEST(Frame, OutgoingLimitText) {
    // This checks a size of 2^32 bytes against 4294967295, the largest value a four-byte length
    // can hold.
    FrameError const error{4'294'967'296ull, max_outgoing_frame};
    EXPECT_EQ(error.text(), "incoming frame is 4294967296 bytes; the configured maximum is 4294967295");
}

}  // namespace
}  // namespace quillmere::cockatrice
