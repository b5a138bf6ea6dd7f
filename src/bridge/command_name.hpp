#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillmere::bridge {

/// The fourteen native commands, in the order of the command table.
enum class Command : std::uint8_t {
    probe_cockatrice,
    login_cockatrice,
    connect_cockatrice,
    join_cockatrice_room,
    cockatrice_live_room,
    join_cockatrice_game,
    disconnect_cockatrice,
    list_cockatrice_rooms,
    leave_cockatrice_room,
    register_cockatrice_account,
    activate_cockatrice_account,
    cockatrice_connection_status,
    send_cockatrice_room_message,
    cockatrice_protocol_self_test,
};

inline constexpr std::size_t command_count = 14;

/// The command with exactly this name (bytes compared, case included), or nothing.
std::optional<Command> find_command(std::string_view name) noexcept;

/// The command's name as the page calls it.
std::string_view command_name(Command command) noexcept;

}  // namespace quillmere::bridge
