#pragma once

// The binary encoding of the protocol messages (proto2 rules: presence for every singular field,
// unknown fields skipped, groups included, nesting limited to 100 levels below the outermost
// message). Written by hand so that decode failures carry the exact description and the path of
// (message, field) pairs they passed through.

#include "cockatrice/protocol/messages.hpp"

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::cockatrice {

/// One step of a decode error's path: the message and the field the error rose through.
struct DecodePathEntry {
    std::string_view message;  // e.g. "ServerMessage"
    std::string_view field;  // e.g. "session_event"
    friend bool operator==(const DecodePathEntry&, const DecodePathEntry&) = default;
};

/// Why a message did not decode, and where: the path runs from the innermost field outwards.
struct DecodeError {
    std::string description;
    std::vector<DecodePathEntry> path;

    /// "failed to decode Protobuf message: " then "Message.field: " per path entry, innermost
    /// first, then the description.
    [[nodiscard]] std::string text() const;
    friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

/// The encoding of a container; an empty container encodes to no bytes. Never fails.
std::vector<std::uint8_t> encode_command_container(const CommandContainer& container);

/// The encoding of a server message (used by the self-test's fixture server). Never fails.
std::vector<std::uint8_t> encode_server_message(const ServerMessage& message);

/// Decodes exactly one ServerMessage from the bytes; empty input is a message with every field
/// absent. Nothing of a partly decoded message survives an error.
std::expected<ServerMessage, DecodeError> decode_server_message(std::span<const std::uint8_t> bytes);

/// Decodes exactly one CommandContainer (used by the fixture server).
std::expected<CommandContainer, DecodeError> decode_command_container(std::span<const std::uint8_t> bytes);

}  // namespace quillmere::cockatrice
