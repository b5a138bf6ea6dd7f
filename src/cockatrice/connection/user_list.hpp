#pragma once

#include <boost/container/static_vector.hpp>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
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
    /// The most children an inner node holds. Narrow, so that the path a join copies takes few
    /// references to children it does not change.
    static constexpr std::size_t inner_width = 16;

    struct Node;
    struct Leaf;
    struct Inner;

    /// A counted reference to a node, the count kept in the node itself.
    class NodeRef {
    public:
        NodeRef() = default;
        /// Takes over the one reference a new node starts with.
        static NodeRef adopt(const Node* node) noexcept {
            NodeRef ref;
            ref.node_ = node;
            return ref;
        }
        NodeRef(const NodeRef& other) noexcept;
        NodeRef(NodeRef&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
        NodeRef& operator=(NodeRef other) noexcept {
            std::swap(node_, other.node_);
            return *this;
        }
        ~NodeRef();

        const Node* get() const noexcept { return node_; }
        const Node& operator*() const noexcept { return *node_; }
        const Node* operator->() const noexcept { return node_; }
        explicit operator bool() const noexcept { return node_ != nullptr; }

    private:
        static void destroy(const Node* node) noexcept;
        const Node* node_ = nullptr;
    };

    UserList() = default;

    /// The users in the server's order, the first max_room_users of them. Unless that order is
    /// already by name, the list comes with an index of the names, so that a leave, or a join the
    /// full room refuses, finds its users without reading the list.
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

    /// Without every user whose name is `name`, byte for byte. Many users of one name leave in one
    /// pass over the leaves.
    UserList without(std::string_view name) const;
    /// With the user added, the list then sorted by name ignoring ASCII letter case (users with equal
    /// keys keep their order, the added one last): the first addition sorts the server's order, later
    /// ones insert in place. The same list when it is full.
    UserList with(UserSummary user) const;

    /// The leaves, in order: their identity only, to tell which pieces two lists share.
    std::vector<const void*> pieces() const;

    friend bool operator==(const UserList& a, const UserList& b) { return a.to_vector() == b.to_vector(); }

    struct NameIndex;

private:
    UserList(NodeRef root, bool sorted, std::shared_ptr<NameIndex> index = {}, std::uint64_t generation = 0);

    template <class Fn>
    static void visit(const Node& node, Fn& fn);

    NodeRef root_;  // null when empty
    bool sorted_ = true;  // sorted by name since the first addition (or in order, or too short not to be)
    // While the list is in the server's order: where each name stands in it. The index follows one
    // line of lists, each made from the one before by a leave; it serves the list whose generation it
    // holds, and a list it no longer serves reads its users instead.
    std::shared_ptr<NameIndex> index_;
    std::uint64_t generation_ = 0;
};

/// The first 16 bytes of a name with ASCII letters lowered, zero-padded, as two big-endian words, and
/// the name's length: names whose words differ compare as the words do, so a search compares most
/// names without reading them.
struct NameKey {
    std::array<std::uint64_t, 2> words{};
    std::size_t size = 0;
};

struct UserList::Node {
    explicit Node(bool is_leaf) noexcept : leaf(is_leaf) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    mutable std::atomic<std::uint32_t> refs{1};  // the lists and inner nodes that hold it
    bool leaf;
    std::size_t count = 0;  // users under this node
    std::size_t bytes = 0;  // their bytes
};

struct UserList::Leaf : Node {
    Leaf() noexcept : Node(true) {}
    boost::container::static_vector<UserSummary, leaf_width> users;  // held in the node itself
};

struct UserList::Inner : Node {
    /// What the node knows of a child without reading it, so that a search or a join reads only the
    /// nodes on its path.
    struct Child {
        NodeRef node;
        std::size_t count = 0;  // users under the child
        std::size_t bytes = 0;  // their bytes
        NameKey first_key;  // the key of the child's first user
        const UserSummary* first = nullptr;  // that user, held by the child, read when keys tie
    };

    Inner() noexcept : Node(false) {}
    boost::container::static_vector<Child, inner_width> children;  // all at the same depth
};

inline UserList::NodeRef::NodeRef(const NodeRef& other) noexcept : node_(other.node_) {
    if (node_) node_->refs.fetch_add(1, std::memory_order_relaxed);
}

inline UserList::NodeRef::~NodeRef() {
    if (node_ && node_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(node_);
}

template <class Fn>
void UserList::visit(const Node& node, Fn& fn) {
    if (node.leaf) return fn(static_cast<const Leaf&>(node).users);
    const auto& children = static_cast<const Inner&>(node).children;
    for (std::size_t i = 0; i < children.size(); ++i) {
        // The pieces lie wherever they were made: the next is fetched while this one is read.
        if (i + 1 < children.size()) __builtin_prefetch(children[i + 1].node.get());
        visit(*children[i].node, fn);
    }
}

}  // namespace quillmere::cockatrice::connection
