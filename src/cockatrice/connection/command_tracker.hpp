#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace quillmere::cockatrice::connection {

/// What was sent under a command id, so that the server's response can be routed by kind.
enum class PendingCommandKind : std::uint8_t {
    Ping = 0,
    Login = 1,
    ListRooms = 2,
    JoinRoom = 3,
    LeaveRoom = 4,
    RoomSay = 5,
    JoinGame = 6,
    Register = 7,
    Activate = 8,
    PasswordSalt = 9,
};

/// A session's command ids (1, 2, …, 2^64-1, then 1 again; never 0) and the kind sent under each
/// id that has not been answered yet.
class CommandTracker {
public:
    CommandTracker() = default;
    /// Starts the counter elsewhere; tests use it to show the wrap.
    explicit CommandTracker(std::uint64_t next_id) : next_id_(next_id == 0 ? 1 : next_id) {}

    /// Takes the next id and records the kind under it, replacing an older entry with that id.
    std::uint64_t issue(PendingCommandKind kind);
    /// Removes the entry of a response's id and returns its kind, if there was one.
    std::optional<PendingCommandKind> resolve(std::uint64_t id);

    [[nodiscard]] std::uint64_t next_id() const noexcept { return next_id_; }
    [[nodiscard]] std::size_t pending_count() const noexcept { return pending_.size(); }
    [[nodiscard]] std::optional<PendingCommandKind> kind_of(std::uint64_t id) const;

private:
    std::uint64_t next_id_ = 1;
    std::map<std::uint64_t, PendingCommandKind> pending_;
};

}  // namespace quillmere::cockatrice::connection
