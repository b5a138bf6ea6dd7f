/*
 * Maps between the Command enumerators and the names the page calls them by. A constexpr table
 * indexed by the enumerator gives each name. find_command goes the other way: it switches on the
 * name's length to a small bucket of candidates and compares bytes with first_equal. Static
 * assertions check each bucket against the table's lengths at compile time, so a rename that
 * changes a name's length stops the build instead of making lookups fail quietly.
 */
#include "bridge/command_name.hpp"

#include <array>

namespace quillmere::bridge {
namespace {

// The entries must follow the order of the Command enumerators, because name_of indexes this array
// by the enumerator's value.
constexpr std::array<std::string_view, command_count> names = {
    "probe_cockatrice",
    "login_cockatrice",
    "connect_cockatrice",
    "join_cockatrice_room",
    "cockatrice_live_room",
    "join_cockatrice_game",
    "disconnect_cockatrice",
    "list_cockatrice_rooms",
    "leave_cockatrice_room",
    "register_cockatrice_account",
    "activate_cockatrice_account",
    "cockatrice_connection_status",
    "send_cockatrice_room_message",
    "cockatrice_protocol_self_test",
};

// Constexpr so that the static_asserts below can measure the names at compile time; there is no
// range check, so command must be one of the fourteen enumerators.
constexpr std::string_view name_of(Command command) { return names[static_cast<std::size_t>(command)]; }

// The buckets below rely on these lengths; a renamed command must move to its new bucket.
static_assert(name_of(Command::probe_cockatrice).size() == 16 && name_of(Command::login_cockatrice).size() == 16);
static_assert(name_of(Command::connect_cockatrice).size() == 18);
static_assert(name_of(Command::join_cockatrice_room).size() == 20 && name_of(Command::cockatrice_live_room).size() == 20 &&
              name_of(Command::join_cockatrice_game).size() == 20);
static_assert(name_of(Command::disconnect_cockatrice).size() == 21 && name_of(Command::list_cockatrice_rooms).size() == 21 &&
              name_of(Command::leave_cockatrice_room).size() == 21);
static_assert(name_of(Command::register_cockatrice_account).size() == 27 &&
              name_of(Command::activate_cockatrice_account).size() == 27);
static_assert(name_of(Command::cockatrice_connection_status).size() == 28 &&
              name_of(Command::send_cockatrice_room_message).size() == 28);
static_assert(name_of(Command::cockatrice_protocol_self_test).size() == 29);

// Returns the first candidate whose name equals name byte for byte. For example,
// "login_cockatrice" (16 bytes) is tried against probe_cockatrice, then matches login_cockatrice.
template <std::size_t N>
std::optional<Command> first_equal(std::string_view name, const Command (&candidates)[N]) noexcept {
    for (const Command candidate : candidates)
        if (name == name_of(candidate)) return candidate;
    return std::nullopt;
}

}  // namespace

// For example, "join_cockatrice_game" has 20 bytes and goes to case 20. It is compared with
// join_cockatrice_room and cockatrice_live_room, then matches the third candidate.
std::optional<Command> find_command(std::string_view name) noexcept {
    // The length picks the bucket, so an unknown name costs at most three comparisons of equal
    // length; within a bucket the table's order decides.
    switch (name.size()) {
    case 16: {
        constexpr Command bucket[] = {Command::probe_cockatrice, Command::login_cockatrice};
        return first_equal(name, bucket);
    }
    case 18: {
        constexpr Command bucket[] = {Command::connect_cockatrice};
        return first_equal(name, bucket);
    }
    case 20: {
        constexpr Command bucket[] = {Command::join_cockatrice_room, Command::cockatrice_live_room,
                                      Command::join_cockatrice_game};
        return first_equal(name, bucket);
    }
    case 21: {
        constexpr Command bucket[] = {Command::disconnect_cockatrice, Command::list_cockatrice_rooms,
                                      Command::leave_cockatrice_room};
        return first_equal(name, bucket);
    }
    case 27: {
        constexpr Command bucket[] = {Command::register_cockatrice_account, Command::activate_cockatrice_account};
        return first_equal(name, bucket);
    }
    case 28: {
        constexpr Command bucket[] = {Command::cockatrice_connection_status, Command::send_cockatrice_room_message};
        return first_equal(name, bucket);
    }
    case 29: {
        constexpr Command bucket[] = {Command::cockatrice_protocol_self_test};
        return first_equal(name, bucket);
    }
    default:  // below 16, above 29, and 17, 19, 22 to 26: no command has such a name
        return std::nullopt;
    }
}

// The view refers to a string literal in static storage, so it stays valid for the whole run of
// the program.
std::string_view command_name(Command command) noexcept { return name_of(command); }

}  // namespace quillmere::bridge
