#pragma once

#include <boost/container/static_vector.hpp>

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "cockatrice/connection/session_records.hpp"

namespace quillmere::cockatrice::connection {

/// The users of the joined room as published: an immutable tree of small pieces (a B-tree whose
/// leaves hold up to 128 users), shared by every list made from it. A join or a leave copies the
/// pieces on one path from the root to a leaf, a leaf and a few dozen pointers at any size, and shares
/// the rest; a list never changes once made. Holds at most max_room_users.
class UserList {
public:
    /// The most users a leaf holds.
    static constexpr std::size_t leaf_width = 128;

    UserList() = default;

    /// The users in the server's order, the first max_room_users of them.
    static UserList in_server_order(std::vector<UserSummary> users);

    std::size_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }
    /// The bytes the users take: the pieces that hold them and their texts.
    std::size_t bytes() const noexcept;

    /// Calls fn with the users of each leaf, in order (a contiguous range: begin() and end()).
    template <class Fn>
    void for_each_piece(Fn&& fn) const {
        if (root_) visit(*root_, fn);
    }
    /// Calls fn with each user, in order.
    template <class Fn>
    void for_each(Fn&& fn) const {
        for_each_piece([&](const auto& users) {
            for (const auto& user : users) fn(user);
        });
    }
    std::vector<UserSummary> to_vector() const;

    /// Without every user whose name is `name`, byte for byte.
    UserList without(std::string_view name) const;
    /// With the user added, the list then sorted by name ignoring ASCII letter case (users with equal
    /// keys keep their order, the added one last): the first addition sorts the server's order, later
    /// ones insert in place. The same list when it is full.
    UserList with(UserSummary user) const;

    /// The leaves, in order: their identity only, to tell which pieces two lists share.
    std::vector<const void*> pieces() const;

    friend bool operator==(const UserList& a, const UserList& b) { return a.to_vector() == b.to_vector(); }

    struct Node;

private:
    using NodePtr = std::shared_ptr<const Node>;
    UserList(NodePtr root, bool sorted) : root_(std::move(root)), sorted_(sorted) {}

    template <class Fn>
    static void visit(const Node& node, Fn& fn);

    NodePtr root_;  // null when empty
    bool sorted_ = true;  // sorted by name since the first addition (or too short to be out of order)
};

struct UserList::Node {
    std::size_t count = 0;  // users under this node
    std::size_t bytes = 0;  // their bytes
    boost::container::static_vector<UserSummary, leaf_width> users;  // a leaf's users, held in the node itself
    std::vector<NodePtr> children;  // an inner node's children, all at the same depth; empty in a leaf
    std::vector<const UserSummary*> firsts;  // each child's first user (held by that child), searched through
};

template <class Fn>
void UserList::visit(const Node& node, Fn& fn) {
    if (node.children.empty()) return fn(node.users);
    const auto& children = node.children;
    for (std::size_t i = 0; i < children.size(); ++i) {
        // The pieces lie wherever they were made: the next is fetched while this one is read.
        if (i + 1 < children.size()) __builtin_prefetch(children[i + 1].get());
        visit(*children[i], fn);
    }
}

}  // namespace quillmere::cockatrice::connection
