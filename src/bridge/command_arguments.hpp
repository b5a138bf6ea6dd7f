#pragma once

#include "bridge/argument_reader.hpp"
#include "bridge/command_request.hpp"

#include <string>
#include <string_view>

namespace quillmere::bridge {

/// The named arguments of one call, read one key at a time in the command's order. Each failure is
/// the whole text the page receives.
class CommandArguments {
public:
    CommandArguments(std::string_view command, CommandPayload& payload) noexcept : command_(command), payload_(payload) {}

    /// Reads the value under key with reader: fails when the payload is raw bytes, when the key is
    /// absent, or when the value does not read, each with its own text.
    template <class Reader>
    auto read(std::string_view key, Reader reader) -> decltype(reader(std::declval<nlohmann::json&>())) {
        auto* value = find(key);
        if (!value) return std::unexpected(missing_text(key));
        auto result = reader(*value);
        if (!result) return std::unexpected(invalid_text(key, result.error()));
        return result;
    }

private:
    nlohmann::json* find(std::string_view key) noexcept;
    std::string missing_text(std::string_view key) const;
    std::string invalid_text(std::string_view key, std::string_view reader_error) const;

    std::string_view command_;
    CommandPayload& payload_;
};

/// Overwrites every text in the payload (and its raw bytes) with zeros, so that an argument such as
/// a password is not left behind in freed memory once the arguments are read.
void wipe_payload(CommandPayload& payload);

}  // namespace quillmere::bridge
