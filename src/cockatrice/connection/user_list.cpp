#include "cockatrice/connection/user_list.hpp"

#include <algorithm>
#include <type_traits>

#include "cockatrice/connection/kept_text.hpp"
#include "cockatrice/connection/record_builders.hpp"

namespace quillmere::cockatrice::connection {

namespace {

using Node = UserList::Node;
using NodePtr = std::shared_ptr<const Node>;

// A leaf holds at most 128 users and an inner node 64 children (`widest`); every node but the root at
// least a quarter of that (`narrowest`), so the tree stays shallow (three levels at 100,000 users) whatever
// order users come and go in.
template <class Item>
constexpr std::size_t widest = std::is_same_v<Item, UserSummary> ? UserList::leaf_width : 64;

bool is_leaf(const Node& node) { return node.children.empty(); }
std::size_t width(const Node& node) { return is_leaf(node) ? node.users.size() : node.children.size(); }
std::size_t narrowest(const Node& node) { return (is_leaf(node) ? widest<UserSummary> : widest<NodePtr>) / 4; }

// The bytes of a user's texts, beside the record its leaf holds.
std::size_t text_bytes(const UserSummary& user) noexcept { return user.name.size() + user.country.size(); }

NodePtr make_leaf(std::vector<UserSummary> users) {
    auto node = std::make_shared<Node>();
    node->count = users.size();
    node->bytes = sizeof(Node);
    for (const auto& user : users) node->bytes += text_bytes(user);
    node->users.assign(std::make_move_iterator(users.begin()), std::make_move_iterator(users.end()));
    return node;
}

const UserSummary* first_of(const Node& node) { return is_leaf(node) ? &node.users.front() : node.firsts.front(); }

NodePtr make_inner(std::vector<NodePtr> children) {
    auto node = std::make_shared<Node>();
    node->bytes = sizeof(Node) + children.size() * (sizeof(NodePtr) + sizeof(const UserSummary*));
    node->firsts.reserve(children.size());
    for (const auto& child : children) {
        node->count += child->count;
        node->bytes += child->bytes;
        node->firsts.push_back(first_of(*child));
    }
    node->children = std::move(children);
    return node;
}

NodePtr make_node(std::vector<UserSummary> users) { return make_leaf(std::move(users)); }
NodePtr make_node(std::vector<NodePtr> children) { return make_inner(std::move(children)); }

// The items as nodes of `widest` or fewer, as evenly filled as can be (each then holds at least
// widest / 2 when there is more than one).
template <class Item>
std::vector<NodePtr> pack_evenly(std::vector<Item> items) {
    std::vector<NodePtr> nodes;
    if (items.empty()) return nodes;
    const std::size_t parts = (items.size() + widest<Item> - 1) / widest<Item>;
    nodes.reserve(parts);
    auto first = std::make_move_iterator(items.begin());
    for (std::size_t i = 0; i < parts; ++i) {
        const std::size_t take = items.size() / parts + (i < items.size() % parts ? 1 : 0);
        nodes.push_back(make_node(std::vector<Item>(first, first + static_cast<std::ptrdiff_t>(take))));
        first += static_cast<std::ptrdiff_t>(take);
    }
    return nodes;
}

NodePtr build(std::vector<UserSummary> users) {
    auto level = pack_evenly(std::move(users));
    while (level.size() > 1) level = pack_evenly(std::move(level));
    return level.empty() ? nullptr : level.front();
}

// The child holding position `index` of an inner node, and the position of that child's first user.
std::pair<std::size_t, std::size_t> child_at(const Node& node, std::size_t index, bool at_end_allowed) {
    std::size_t offset = 0;
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        const std::size_t count = node.children[i]->count;
        if (index < offset + count || (at_end_allowed && index == offset + count)) return {i, offset};
        offset += count;
    }
    return {node.children.size() - 1, offset - node.children.back()->count};
}

// A node's items and the nodes made of them: one node, or two halves when they are too many.
template <class Item>
std::vector<NodePtr> repack(std::vector<Item> items) {
    if (items.size() <= widest<Item>) {
        std::vector<NodePtr> one;
        one.push_back(make_node(std::move(items)));
        return one;
    }
    return pack_evenly(std::move(items));
}

// The node with the user inserted before position `index`: one node, or two when it split.
std::vector<NodePtr> insert_at(const NodePtr& node, std::size_t index, UserSummary user) {
    if (is_leaf(*node)) {
        std::vector<UserSummary> users(node->users.begin(), node->users.end());
        users.insert(users.begin() + static_cast<std::ptrdiff_t>(index), std::move(user));
        return repack(std::move(users));
    }
    const auto [at, offset] = child_at(*node, index, true);
    auto replaced = insert_at(node->children[at], index - offset, std::move(user));
    auto children = node->children;
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(at));
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), replaced.begin(), replaced.end());
    return repack(std::move(children));
}

// Two neighbouring nodes of one depth as one, or as two even halves when that would be too wide.
std::vector<NodePtr> merge(const NodePtr& left, const NodePtr& right) {
    if (is_leaf(*left)) {
        std::vector<UserSummary> users(left->users.begin(), left->users.end());
        users.insert(users.end(), right->users.begin(), right->users.end());
        return repack(std::move(users));
    }
    auto children = left->children;
    children.insert(children.end(), right->children.begin(), right->children.end());
    return repack(std::move(children));
}

// The node without the user at position `index`; null when nothing is left. A child left narrower than
// `narrowest` is merged with a neighbour.
NodePtr erase_at(const NodePtr& node, std::size_t index) {
    if (is_leaf(*node)) {
        if (node->users.size() == 1) return nullptr;
        std::vector<UserSummary> users(node->users.begin(), node->users.end());
        users.erase(users.begin() + static_cast<std::ptrdiff_t>(index));
        return make_leaf(std::move(users));
    }
    const auto [at, offset] = child_at(*node, index, false);
    auto children = node->children;
    auto child = erase_at(children[at], index - offset);
    if (!child) {
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(at));
    } else {
        children[at] = std::move(child);
        if (width(*children[at]) < narrowest(*children[at]) && children.size() > 1) {
            const std::size_t left = at + 1 < children.size() ? at : at - 1;
            auto merged = merge(children[left], children[left + 1]);
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(left),
                           children.begin() + static_cast<std::ptrdiff_t>(left + 2));
            children.insert(children.begin() + static_cast<std::ptrdiff_t>(left), merged.begin(), merged.end());
        }
    }
    return children.empty() ? nullptr : make_inner(std::move(children));
}

const UserSummary& user_at(const Node* node, std::size_t index) {
    while (!is_leaf(*node)) {
        const auto [at, offset] = child_at(*node, index, false);
        node = node->children[at].get();
        index -= offset;
    }
    return node->users[index];
}

// The first position whose user is not before `key` (lower) or is after it (upper), in a list sorted by
// name without ASCII letter case.
std::size_t bound(const Node* node, std::string_view key, bool upper) {
    // True while the name comes before the position sought.
    auto before = [&](std::string_view name) { return upper ? !name_key_less(key, name) : name_key_less(name, key); };
    std::size_t offset = 0;
    while (!is_leaf(*node)) {
        const auto& firsts = node->firsts;
        // The last child whose first user comes before the position: the position is in it or just past it.
        const auto past =
            std::partition_point(firsts.begin(), firsts.end(), [&](const UserSummary* first) { return before(first->name); });
        const std::size_t at = past == firsts.begin() ? 0 : static_cast<std::size_t>(past - firsts.begin()) - 1;
        for (std::size_t i = 0; i < at; ++i) offset += node->children[i]->count;
        node = node->children[at].get();
    }
    const auto past =
        std::partition_point(node->users.begin(), node->users.end(), [&](const UserSummary& user) { return before(user.name); });
    return offset + static_cast<std::size_t>(past - node->users.begin());
}

NodePtr without_position(NodePtr root, std::size_t index) {
    root = erase_at(root, index);
    while (root && !is_leaf(*root) && root->children.size() == 1) root = root->children.front();
    return root;
}

template <class Fn>
void collect_leaves(const Node& node, Fn& fn) {
    if (is_leaf(node)) return fn(&node);
    for (const auto& child : node.children) collect_leaves(*child, fn);
}

}  // namespace

UserList UserList::in_server_order(std::vector<UserSummary> users) {
    if (users.size() > max_room_users) users.resize(max_room_users);
    const bool sorted = users.size() < 2;
    return UserList(build(std::move(users)), sorted);
}

std::size_t UserList::size() const noexcept { return root_ ? root_->count : 0; }
std::size_t UserList::bytes() const noexcept { return root_ ? root_->bytes : 0; }

std::vector<UserSummary> UserList::to_vector() const {
    std::vector<UserSummary> users;
    users.reserve(size());
    for_each_piece([&](const auto& piece) { users.insert(users.end(), piece.begin(), piece.end()); });
    return users;
}

UserList UserList::without(std::string_view name) const {
    if (!root_) return *this;
    std::vector<std::size_t> found;
    if (sorted_) {
        // Equal names have equal keys, so they lie among the users whose key equals the name's.
        for (std::size_t i = bound(root_.get(), name, false); i < size(); ++i) {
            const auto& user = user_at(root_.get(), i);
            if (name_key_less(name, user.name)) break;
            if (user.name == name) found.push_back(i);
        }
    } else {
        std::size_t i = 0;
        for_each([&](const UserSummary& user) {
            if (user.name == name) found.push_back(i);
            ++i;
        });
    }
    if (found.empty()) return *this;
    NodePtr root = root_;
    for (auto at = found.rbegin(); at != found.rend(); ++at) root = without_position(std::move(root), *at);
    const bool sorted = sorted_ || !root || root->count < 2;
    return UserList(std::move(root), sorted);
}

UserList UserList::with(UserSummary user) const {
    if (size() >= max_room_users) return *this;
    if (!root_) return UserList(build({std::move(user)}), true);
    if (!sorted_) {
        // The first addition sorts the server's order: the only time the whole list is rebuilt.
        auto users = to_vector();
        users.push_back(std::move(user));
        sort_users_by_name(users);
        return UserList(build(std::move(users)), true);
    }
    const std::size_t at = bound(root_.get(), user.name, true);
    auto replaced = insert_at(root_, at, std::move(user));
    return UserList(replaced.size() == 1 ? replaced.front() : make_inner(std::move(replaced)), true);
}

std::vector<const void*> UserList::pieces() const {
    std::vector<const void*> leaves;
    auto add = [&](const Node* leaf) { leaves.push_back(leaf); };
    if (root_) collect_leaves(*root_, add);
    return leaves;
}

}  // namespace quillmere::cockatrice::connection
