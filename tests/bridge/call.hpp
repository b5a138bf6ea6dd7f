#pragma once

// Runs one command through dispatch_command on a private io_context and returns its answer.

#include "bridge/dispatch_command.hpp"

#include <boost/asio/io_context.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillmere::bridge::test {

using cockatrice::connection::CockatriceConnectionState;

/// What a session command answers while no server session is open.
inline constexpr std::string_view no_session = "no active server session; connect before logging in";

/// The answer of one call, or nothing when the name is not a command.
inline std::optional<CommandAnswer> call_payload(const CockatriceConnectionState& connection, std::string name,
                                                 CommandPayload payload) {
    boost::asio::io_context io;
    std::optional<CommandAnswer> answer;
    int replies = 0;
    CommandRequest request{std::move(name), std::move(payload), [&](CommandAnswer a) {
                               answer = std::move(a);
                               ++replies;
                           }};
    if (!dispatch_command(request, connection, io.get_executor())) return std::nullopt;
    io.run();
    EXPECT_EQ(replies, 1);
    return answer;
}

/// The same with the arguments given as JSON text, parsed as the shell parses a message.
inline std::optional<CommandAnswer> call(const CockatriceConnectionState& connection, std::string name,
                                         std::string_view args_json) {
    return call_payload(connection, std::move(name), CommandPayload(nlohmann::json::parse(args_json)));
}

/// The error text of an answer, or a marker that makes a comparison fail visibly.
inline std::string error_of(const std::optional<CommandAnswer>& answer) {
    if (!answer) return "<not a command>";
    if (*answer) return "<answered " + **answer + ">";
    return answer->error();
}

}  // namespace quillmere::bridge::test
