#include "cockatrice/connection/user_list.hpp"

#include <algorithm>
#include <memory>
#include <type_traits>

#include "cockatrice/connection/kept_text.hpp"
#include "cockatrice/connection/record_builders.hpp"

namespace quillmere::cockatrice::connection {

namespace {

using Node = UserList::Node;
using Leaf = UserList::Leaf;
using Inner = UserList::Inner;
using Child = Inner::Child;
using NodeRef = UserList::NodeRef;

// The nodes a change makes in place of one: none (it emptied), one, or two halves (it split).
using Parts = boost::container::static_vector<Child, 2>;

// Every node but the root holds at least a quarter of its width, so the tree stays shallow (four
// levels at 100,000 users) whatever order users come and go in.
template <class NodeType>
constexpr std::size_t widest = std::is_same_v<NodeType, Leaf> ? UserList::leaf_width : UserList::inner_width;

std::size_t width(const Node& node) {
    return node.leaf ? static_cast<const Leaf&>(node).users.size() : static_cast<const Inner&>(node).children.size();
}
std::size_t narrowest(const Node& node) { return (node.leaf ? widest<Leaf> : widest<Inner>) / 4; }

const auto& users_of(const Node& node) { return static_cast<const Leaf&>(node).users; }

// A leaf about to be searched: each of its lines is requested at once, so the search's reads, each
// depending on the one before, find them arriving together rather than waiting for one at a time.
const auto& fetched_users_of(const Node& node) {
    const auto& users = users_of(node);
    // The count beside the node's header, not the vector's size, which lies past its last user.
    const char* const begin = reinterpret_cast<const char*>(users.data());
    const char* const end = reinterpret_cast<const char*>(users.data() + node.count);
    for (const char* line = begin; line < end; line += 64) __builtin_prefetch(line);
    return users;
}
const auto& children_of(const Node& node) { return static_cast<const Inner&>(node).children; }

constexpr std::size_t key_bytes = sizeof(NameKey::words);

unsigned char ascii_lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

NameKey name_key(std::string_view name) {
    NameKey key;
    key.size = name.size();
    for (std::size_t i = 0; i < std::min(name.size(), key_bytes); ++i)
        key.words[i / 8] |= std::uint64_t{ascii_lower(static_cast<unsigned char>(name[i]))} << (56 - 8 * (i % 8));
    return key;
}

// Negative, zero or positive as `name` comes before, with or after the child's first user, by
// name_key_less's order. Zero padding keeps the words in that order: a name that ends where another
// goes on sorts first either way. Only names that tie on their first 16 bytes are read.
int compare(const NameKey& key, std::string_view name, const Child& child) {
    const NameKey& other = child.first_key;
    if (key.words != other.words) return key.words < other.words ? -1 : 1;
    if (key.size <= key_bytes && other.size <= key_bytes) return (key.size > other.size) - (key.size < other.size);
    const std::string_view first = child.first->name;
    if (name_key_less(name, first)) return -1;
    return name_key_less(first, name) ? 1 : 0;
}

// The child of an inner node in which the first position not before `name` (lower) or after it
// (upper) lies: the last child whose first user comes before that position, or the first child.
std::size_t child_for(const Node& node, const NameKey& key, std::string_view name, bool upper) {
    const auto& children = children_of(node);
    const auto past = std::partition_point(children.begin(), children.end(), [&](const Child& child) {
        const int order = compare(key, name, child);
        return upper ? order >= 0 : order > 0;
    });
    return past == children.begin() ? 0 : static_cast<std::size_t>(past - children.begin()) - 1;
}

// The child of an inner node holding position `index`, and the position of that child's first user.
std::pair<std::size_t, std::size_t> child_at(const Node& node, std::size_t index) {
    const auto& children = children_of(node);
    std::size_t offset = 0;
    for (std::size_t i = 0; i + 1 < children.size(); ++i) {
        if (index < offset + children[i].count) return {i, offset};
        offset += children[i].count;
    }
    return {children.size() - 1, offset};
}

// The bytes of a user's texts, beside the record its leaf holds.
std::size_t text_bytes(const UserSummary& user) noexcept { return user.name.size() + user.country.size(); }

const UserSummary* first_user(const Node& node) { return node.leaf ? &users_of(node).front() : children_of(node).front().first; }

NodeRef finish(std::unique_ptr<Leaf> leaf) {
    leaf->count = leaf->users.size();
    leaf->bytes = sizeof(Leaf);
    for (const auto& user : leaf->users) leaf->bytes += text_bytes(user);
    return NodeRef::adopt(leaf.release());
}

NodeRef finish(std::unique_ptr<Inner> inner) {
    inner->count = 0;
    inner->bytes = sizeof(Inner);
    for (const auto& child : inner->children) {
        inner->count += child.count;
        inner->bytes += child.bytes;
    }
    return NodeRef::adopt(inner.release());
}

// What a parent keeps of a node that was just made (and is still in the cache).
Child child_of(NodeRef node) {
    Child child;
    child.count = node->count;
    child.bytes = node->bytes;
    child.first = first_user(*node);
    child.first_key = name_key(child.first->name);
    child.node = std::move(node);
    return child;
}

void add(Leaf& leaf, const UserSummary& user) { leaf.users.push_back(user); }
void add(Leaf& leaf, UserSummary&& user) { leaf.users.push_back(std::move(user)); }
void add(Inner& inner, const Child& child) { inner.children.push_back(child); }
void add(Inner& inner, Child&& child) { inner.children.push_back(std::move(child)); }

// The items item(0) .. item(n - 1) as nodes: one when they fit, else two even halves (n is at most
// twice the width). Nothing when n is 0.
template <class NodeType, class ItemAt>
Parts pack(std::size_t n, ItemAt item) {
    Parts parts;
    const std::size_t halves = n == 0 ? 0 : n <= widest<NodeType> ? 1 : 2;
    std::size_t i = 0;
    for (std::size_t part = 0; part < halves; ++part) {
        const std::size_t end = part + 1 == halves ? n : (n + 1) / 2;
        auto node = std::make_unique<NodeType>();
        for (; i < end; ++i) add(*node, item(i));
        parts.push_back(child_of(finish(std::move(node))));
    }
    return parts;
}

// The node with the user inserted after every user whose name's key is not after its own.
Parts insert(const Node& node, const NameKey& key, const UserSummary& user) {
    if (node.leaf) {
        const auto& users = fetched_users_of(node);
        const auto at = static_cast<std::size_t>(
            std::partition_point(users.begin(), users.end(),
                                 [&](const UserSummary& kept) { return !name_key_less(user.name, kept.name); }) -
            users.begin());
        return pack<Leaf>(users.size() + 1, [&](std::size_t i) -> const UserSummary& {
            return i < at ? users[i] : i == at ? user : users[i - 1];
        });
    }
    const auto& children = children_of(node);
    const std::size_t at = child_for(node, key, user.name, true);
    // The copy of this node takes a reference to each child: their lines are requested now, to arrive
    // while the levels below are copied.
    for (std::size_t i = 0; i < children.size(); ++i)
        if (i != at) __builtin_prefetch(children[i].node.get(), 1);
    const Parts below = insert(*children[at].node, key, user);
    return pack<Inner>(children.size() - 1 + below.size(), [&](std::size_t i) -> const Child& {
        return i < at ? children[i] : i < at + below.size() ? below[i - at] : children[i + 1 - below.size()];
    });
}

// Two neighbouring nodes of one depth as one, or as two even halves when that would be too wide.
Parts merge(const Node& left, const Node& right) {
    if (left.leaf) {
        const auto &a = users_of(left), &b = users_of(right);
        return pack<Leaf>(a.size() + b.size(),
                          [&](std::size_t i) -> const UserSummary& { return i < a.size() ? a[i] : b[i - a.size()]; });
    }
    const auto &a = children_of(left), &b = children_of(right);
    return pack<Inner>(a.size() + b.size(), [&](std::size_t i) -> const Child& { return i < a.size() ? a[i] : b[i - a.size()]; });
}

// The node without the user at position `index`: nothing when nothing is left. A child left narrower
// than `narrowest` is merged with a neighbour.
Parts erase(const Node& node, std::size_t index) {
    if (node.leaf) {
        const auto& users = users_of(node);
        return pack<Leaf>(users.size() - 1, [&](std::size_t i) -> const UserSummary& { return users[i < index ? i : i + 1]; });
    }
    const auto& children = children_of(node);
    const auto [at, offset] = child_at(node, index);
    for (std::size_t i = 0; i < children.size(); ++i)
        if (i != at) __builtin_prefetch(children[i].node.get(), 1);
    Parts below = erase(*children[at].node, index - offset);
    auto next = std::make_unique<Inner>();
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (i != at)
            next->children.push_back(children[i]);
        else if (!below.empty())
            next->children.push_back(std::move(below.front()));
    }
    auto& kept = next->children;
    if (!below.empty() && kept.size() > 1 && width(*kept[at].node) < narrowest(*kept[at].node)) {
        const std::size_t left = at + 1 < kept.size() ? at : at - 1;
        Parts merged = merge(*kept[left].node, *kept[left + 1].node);
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(left), kept.begin() + static_cast<std::ptrdiff_t>(left + 2));
        kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(left), std::make_move_iterator(merged.begin()),
                    std::make_move_iterator(merged.end()));
    }
    Parts parts;
    if (!kept.empty()) parts.push_back(child_of(finish(std::move(next))));
    return parts;
}

const UserSummary& user_at(const Node* node, std::size_t index) {
    while (!node->leaf) {
        const auto [at, offset] = child_at(*node, index);
        node = children_of(*node)[at].node.get();
        index -= offset;
    }
    return users_of(*node)[index];
}

// The first position whose user is not before `name` (lower) or is after it (upper), in a list sorted
// by name without ASCII letter case. Reads only the nodes on one path.
std::size_t bound(const Node* node, std::string_view name, bool upper) {
    const NameKey key = name_key(name);
    std::size_t offset = 0;
    while (!node->leaf) {
        const std::size_t at = child_for(*node, key, name, upper);
        const auto& children = children_of(*node);
        for (std::size_t i = 0; i < at; ++i) offset += children[i].count;
        node = children[at].node.get();
    }
    const auto& users = fetched_users_of(*node);
    const auto past = std::partition_point(users.begin(), users.end(), [&](const UserSummary& user) {
        return upper ? !name_key_less(name, user.name) : name_key_less(user.name, name);
    });
    return offset + static_cast<std::size_t>(past - users.begin());
}

// The node made of parts: the one part, or an inner node over them.
NodeRef node_of(Parts parts) {
    if (parts.empty()) return {};
    if (parts.size() == 1) return std::move(parts.front().node);
    auto inner = std::make_unique<Inner>();
    for (auto& part : parts) inner->children.push_back(std::move(part));
    return finish(std::move(inner));
}

NodeRef without_position(const NodeRef& root, std::size_t index) {
    NodeRef next = node_of(erase(*root, index));
    while (next && !next->leaf && children_of(*next).size() == 1) next = NodeRef(children_of(*next).front().node);
    return next;
}

// `total` items split into `parts` runs as even as can be: the length of run i.
std::size_t run_length(std::size_t total, std::size_t parts, std::size_t i) {
    return total / parts + (i < total % parts ? 1 : 0);
}

// The items, moved into nodes of at most `widest` as evenly filled as can be.
template <class NodeType, class Item>
std::vector<Child> pack_level(std::vector<Item>& items) {
    const std::size_t nodes = (items.size() + widest<NodeType> - 1) / widest<NodeType>;
    std::vector<Child> level;
    level.reserve(nodes);
    for (std::size_t i = 0, next = 0; i < nodes; ++i) {
        auto node = std::make_unique<NodeType>();
        for (const std::size_t end = next + run_length(items.size(), nodes, i); next < end; ++next)
            add(*node, std::move(items[next]));
        level.push_back(child_of(finish(std::move(node))));
    }
    return level;
}

NodeRef build(std::vector<UserSummary> users) {
    std::vector<Child> level = pack_level<Leaf>(users);
    while (level.size() > 1) level = pack_level<Inner>(level);
    return level.empty() ? NodeRef{} : std::move(level.front().node);
}

template <class Fn>
void collect_leaves(const Node& node, Fn& fn) {
    if (node.leaf) return fn(&node);
    for (const auto& child : children_of(node)) collect_leaves(*child.node, fn);
}

}  // namespace

void UserList::NodeRef::destroy(const Node* node) noexcept {
    if (node->leaf)
        delete static_cast<const Leaf*>(node);
    else
        delete static_cast<const Inner*>(node);
}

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
    NodeRef root = root_;
    for (auto at = found.rbegin(); at != found.rend(); ++at) root = without_position(root, *at);
    const bool sorted = sorted_ || !root || root->count < 2;
    return UserList(std::move(root), sorted);
}

UserList UserList::with(UserSummary user) const {
    if (size() >= max_room_users) return *this;
    if (!root_) {
        std::vector<UserSummary> one;
        one.push_back(std::move(user));
        return UserList(build(std::move(one)), true);
    }
    if (!sorted_) {
        // The first addition sorts the server's order: the only time the whole list is rebuilt.
        auto users = to_vector();
        users.push_back(std::move(user));
        sort_users_by_name(users);
        return UserList(build(std::move(users)), true);
    }
    return UserList(node_of(insert(*root_, name_key(user.name), user)), true);
}

std::vector<const void*> UserList::pieces() const {
    std::vector<const void*> leaves;
    auto add_leaf = [&](const Node* leaf) { leaves.push_back(leaf); };
    if (root_) collect_leaves(*root_, add_leaf);
    return leaves;
}

}  // namespace quillmere::cockatrice::connection
