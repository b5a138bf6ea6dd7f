/*
 * Hands out command ids in a sequence that wraps and skips 0, and keeps each unanswered id's kind
 * in an ordered map until a response resolves it.
 */
#include "cockatrice/connection/command_tracker.hpp"

#include <limits>

namespace quillmere::cockatrice::connection {

std::uint64_t CommandTracker::issue(PendingCommandKind kind) {
    const std::uint64_t id = next_id_;
    // After 2^64-1 comes 1, so 0 is never issued.
    next_id_ = id == std::numeric_limits<std::uint64_t>::max() ? 1 : id + 1;
    // After a wrap, a reused id overwrites the older entry.
    pending_[id] = kind;
    return id;
}

std::optional<PendingCommandKind> CommandTracker::resolve(std::uint64_t id) {
    auto it = pending_.find(id);
    // An unknown or already-resolved id yields nothing.
    if (it == pending_.end()) return std::nullopt;
    const PendingCommandKind kind = it->second;
    pending_.erase(it);
    return kind;
}

std::optional<PendingCommandKind> CommandTracker::kind_of(std::uint64_t id) const {
    auto it = pending_.find(id);
    if (it == pending_.end()) return std::nullopt;
    return it->second;
}

}  // namespace quillmere::cockatrice::connection
