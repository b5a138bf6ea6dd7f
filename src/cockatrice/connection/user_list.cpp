#include "cockatrice/connection/user_list.hpp"

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <type_traits>

#include "cockatrice/connection/kept_text.hpp"
#include "cockatrice/connection/name_hash.hpp"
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
// than `narrowest` is merged with a neighbour. With a name, only when the user there has that name
// (none when not), so that a leave checks the user it found on the way down.
std::optional<Parts> erase(const Node& node, std::size_t index, const std::string_view* name = nullptr) {
    if (node.leaf) {
        const auto& users = users_of(node);
        if (name && users[index].name != *name) return std::nullopt;
        return pack<Leaf>(users.size() - 1, [&](std::size_t i) -> const UserSummary& { return users[i < index ? i : i + 1]; });
    }
    const auto& children = children_of(node);
    const auto [at, offset] = child_at(node, index);
    for (std::size_t i = 0; i < children.size(); ++i)
        if (i != at) __builtin_prefetch(children[i].node.get(), 1);
    std::optional<Parts> erased = erase(*children[at].node, index - offset, name);
    if (!erased) return std::nullopt;
    Parts& below = *erased;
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

// The list without the user at position `index`; with a name, only when the user there has it.
std::optional<NodeRef> without_position(const NodeRef& root, std::size_t index, const std::string_view* name = nullptr) {
    std::optional<Parts> erased = erase(*root, index, name);
    if (!erased) return std::nullopt;
    NodeRef next = node_of(std::move(*erased));
    while (next && !next->leaf && children_of(*next).size() == 1) next = NodeRef(children_of(*next).front().node);
    return next;
}

// `total` items split into `parts` runs as even as can be: the length of run i.
std::size_t run_length(std::size_t total, std::size_t parts, std::size_t i) {
    return total / parts + (i < total % parts ? 1 : 0);
}

// The items, moved into nodes of at most `fill` as evenly filled as can be.
template <class NodeType, class Item>
std::vector<Child> pack_level(std::vector<Item>& items, std::size_t fill = widest<NodeType>) {
    const std::size_t nodes = (items.size() + fill - 1) / fill;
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

NodeRef build(std::vector<UserSummary> users, std::size_t leaf_fill = widest<Leaf>) {
    std::vector<Child> level = pack_level<Leaf>(users, leaf_fill);
    while (level.size() > 1) level = pack_level<Inner>(level);
    return level.empty() ? NodeRef{} : std::move(level.front().node);
}

template <class Fn>
void collect_leaves(const Node& node, Fn& fn) {
    if (node.leaf) return fn(&node);
    for (const auto& child : children_of(node)) collect_leaves(*child.node, fn);
}

// Calls fn with each user from position `from` on, in order, until it returns false; false then.
template <class Fn>
bool each_from(const Node& node, std::size_t from, Fn& fn) {
    if (node.leaf) {
        const auto& users = users_of(node);
        for (std::size_t i = from; i < users.size(); ++i)
            if (!fn(users[i])) return false;
        return true;
    }
    for (const auto& child : children_of(node)) {
        if (from >= child.count) {
            from -= child.count;
            continue;
        }
        if (!each_from(*child.node, from, fn)) return false;
        from = 0;
    }
    return true;
}

// Calls fn with what the parent keeps of each leaf, in order (the root is an inner node).
template <class Fn>
void for_each_leaf_child(const Node& node, Fn& fn) {
    for (const auto& child : children_of(node)) {
        if (child.node->leaf)
            fn(child);
        else
            for_each_leaf_child(*child.node, fn);
    }
}

// The list without the users at `positions` (ascending), in one pass over its leaves: a leaf that
// keeps all its users is shared, the others are copied without the leaving ones (a narrow run joined
// with its neighbour), and the levels above are made anew.
NodeRef without_positions(const NodeRef& root, std::span<const std::size_t> positions) {
    std::vector<UserSummary> carry;  // users of copied leaves, not yet packed
    std::vector<Child> leaves;
    const auto flush = [&] {
        for (auto& leaf : pack_level<Leaf>(carry)) leaves.push_back(std::move(leaf));
        carry.clear();
    };
    std::size_t offset = 0, next = 0;
    const auto add_leaf = [&](const Child& child) {
        const auto& users = users_of(*child.node);
        const std::size_t end = offset + users.size();
        if (next < positions.size() && positions[next] < end) {
            for (std::size_t i = 0; i < users.size(); ++i) {
                if (next < positions.size() && positions[next] == offset + i)
                    ++next;
                else
                    carry.push_back(users[i]);
            }
            if (carry.size() >= widest<Leaf>) flush();
        } else if (carry.empty()) {
            leaves.push_back(child);
        } else if (carry.size() >= widest<Leaf> / 4) {
            flush();
            leaves.push_back(child);
        } else {
            carry.insert(carry.end(), users.begin(), users.end());
            flush();
        }
        offset = end;
    };
    if (root->leaf) {
        add_leaf(child_of(root));
    } else {
        for_each_leaf_child(*root, add_leaf);
    }
    if (!carry.empty()) {
        // A narrow run at the end goes with the leaf before it.
        if (carry.size() < widest<Leaf> / 4 && !leaves.empty()) {
            const auto& last = users_of(*leaves.back().node);
            carry.insert(carry.begin(), last.begin(), last.end());
            leaves.pop_back();
        }
        flush();
    }
    while (leaves.size() > 1) leaves = pack_level<Inner>(leaves);
    return leaves.empty() ? NodeRef{} : std::move(leaves.front().node);
}

// The list without the users at `positions` (ascending, at least one): one path copied for each when
// they are few, else one pass over the leaves.
NodeRef without_all(const NodeRef& root, std::span<const std::size_t> positions) {
    const std::size_t leaves = root->count / UserList::leaf_width + 1;
    if (positions.size() > 1 && positions.size() * UserList::inner_width >= leaves) return without_positions(root, positions);
    NodeRef next = root;
    for (auto at = positions.rbegin(); at != positions.rend(); ++at) next = *without_position(next, *at);
    return next;
}

}  // namespace

/// Where each user of a list in the server's order stands: by the hash of the name, the user's place
/// in the server's list; and which places have left, counted so that a place's position in the list
/// now is found in a few steps. Small where it is read on every leave (the first entry of each hash
/// bucket, the counts of 64 places each), so that a leave meets few cold lines.
struct UserList::NameIndex {
    using Entry = std::pair<std::uint32_t, std::uint32_t>;  // (the top half of the name's hash, place)

    std::mutex lock;  // held while a leave reads and updates it
    std::uint64_t generation = 0;  // of the newest list it serves
    std::vector<Entry> by_hash;  // in order
    int bucket_shift = 32;  // a hash's bucket: its top bits, about eight entries a bucket
    std::vector<std::uint32_t> bucket_start;  // the first entry of each bucket, and the end
    std::vector<std::uint64_t> gone;  // a bit a place
    std::vector<std::uint32_t> gone_before;  // a Fenwick tree (from 1) of the places gone in each word of `gone`
    // A bit an entry, set at the first entry of a hash's run once every place of the run has left: a
    // leave of a name that has gone costs a name never listed, however often the name was listed.
    std::vector<std::uint64_t> run_gone;

    // Keyed per process, so that a server cannot send names whose hashes share a bucket.
    static std::uint32_t hash_of(std::string_view name) noexcept {
        return static_cast<std::uint32_t>(siphash13(process_hash_key(), name) >> 32);
    }

    explicit NameIndex(const std::vector<UserSummary>& users)
        : gone((users.size() + 63) / 64), gone_before(gone.size() + 1), run_gone(gone.size()) {
        by_hash.reserve(users.size());
        for (std::size_t place = 0; place < users.size(); ++place)
            by_hash.emplace_back(hash_of(users[place].name), static_cast<std::uint32_t>(place));
        std::sort(by_hash.begin(), by_hash.end());
        std::size_t buckets = 1;
        while (buckets * 8 < users.size()) {
            buckets *= 2;
            --bucket_shift;
        }
        bucket_start.assign(buckets + 1, 0);
        std::size_t entry = 0;
        for (std::size_t bucket = 0; bucket <= buckets; ++bucket) {
            while (entry < by_hash.size() && bucket_of(by_hash[entry].first) < bucket) ++entry;
            bucket_start[bucket] = static_cast<std::uint32_t>(entry);
        }
    }

    std::size_t bucket_of(std::uint32_t hash) const noexcept { return bucket_shift == 32 ? 0 : hash >> bucket_shift; }

    // The entries of the names with this hash, in the order of their places; none once all have left.
    // Searched, not read in turn: a name listed thousands of times shares its bucket with others.
    std::pair<const Entry*, const Entry*> entries_of(std::uint32_t hash) const noexcept {
        const std::size_t bucket = bucket_of(hash);
        const Entry* begin = by_hash.data() + bucket_start[bucket];
        const Entry* end = by_hash.data() + bucket_start[bucket + 1];
        const Entry* first = std::partition_point(begin, end, [hash](const Entry& entry) { return entry.first < hash; });
        if (first == end || first->first != hash || is_run_gone(first)) return {first, first};
        return {first, std::partition_point(first, end, [hash](const Entry& entry) { return entry.first == hash; })};
    }

    bool is_run_gone(const Entry* first) const noexcept {
        const auto at = static_cast<std::size_t>(first - by_hash.data());
        return (run_gone[at / 64] >> (at % 64)) & 1;
    }

    // After a leave from the run [first, past): marks it once every place of it has left.
    void note_run(const Entry* first, const Entry* past) noexcept {
        if (!std::all_of(first, past, [&](const Entry& entry) { return has_left(entry.second); })) return;
        const auto at = static_cast<std::size_t>(first - by_hash.data());
        run_gone[at / 64] |= std::uint64_t{1} << (at % 64);
    }

    std::size_t bytes() const noexcept {
        return sizeof(NameIndex) + by_hash.capacity() * sizeof(Entry) + bucket_start.capacity() * sizeof(std::uint32_t) +
               (gone.capacity() + run_gone.capacity()) * sizeof(std::uint64_t) + gone_before.capacity() * sizeof(std::uint32_t);
    }

    bool has_left(std::uint32_t place) const noexcept { return (gone[place / 64] >> (place % 64)) & 1; }

    // The position in the list now of the user at `place`, which has not left.
    std::size_t position(std::uint32_t place) const noexcept {
        std::size_t before = static_cast<std::size_t>(std::popcount(gone[place / 64] & ((std::uint64_t{1} << (place % 64)) - 1)));
        for (std::size_t i = place / 64; i > 0; i -= i & (~i + 1)) before += gone_before[i];
        return place - before;
    }

    void leave(std::span<const std::uint32_t> places) noexcept {
        for (const auto place : places) gone[place / 64] |= std::uint64_t{1} << (place % 64);
        if (places.size() < gone.size()) {
            for (const auto place : places)
                for (std::size_t i = place / 64 + 1; i < gone_before.size(); i += i & (~i + 1)) ++gone_before[i];
            return;
        }
        // Many left: the counts made again in one pass.
        std::fill(gone_before.begin(), gone_before.end(), 0);
        for (std::size_t i = 1; i < gone_before.size(); ++i) {
            gone_before[i] += static_cast<std::uint32_t>(std::popcount(gone[i - 1]));
            if (const std::size_t up = i + (i & (~i + 1)); up < gone_before.size()) gone_before[up] += gone_before[i];
        }
    }
};

void UserList::NodeRef::destroy(const Node* node) noexcept {
    if (node->leaf)
        delete static_cast<const Leaf*>(node);
    else
        delete static_cast<const Inner*>(node);
}

UserList::UserList(NodeRef root, bool sorted, std::shared_ptr<NameIndex> index, std::uint64_t generation)
    : root_(std::move(root)), sorted_(sorted), index_(std::move(index)), generation_(generation) {}

UserList UserList::in_server_order(std::vector<UserSummary> users) {
    if (users.size() > max_room_users) users.resize(max_room_users);
    const bool sorted = std::is_sorted(users.begin(), users.end(),
                                       [](const UserSummary& a, const UserSummary& b) { return name_key_less(a.name, b.name); });
    auto index = sorted ? nullptr : std::make_shared<NameIndex>(users);
    // Leaves a quarter empty, as joins and leaves leave them: a change copies one leaf, so the first
    // changes to a room copy no fuller leaves than later ones do.
    return UserList(build(std::move(users), widest<Leaf> * 3 / 4), sorted, std::move(index));
}

std::size_t UserList::size() const noexcept { return root_ ? root_->count : 0; }
std::size_t UserList::bytes() const noexcept { return (root_ ? root_->bytes : 0) + (index_ ? index_->bytes() : 0); }

std::vector<UserSummary> UserList::to_vector() const {
    std::vector<UserSummary> users;
    users.reserve(size());
    for_each_piece([&](const auto& piece) { users.insert(users.end(), piece.begin(), piece.end()); });
    return users;
}

UserList UserList::without(std::string_view name) const {
    if (!root_) return *this;
    // A name is listed once, as a rule: its position kept without a block of its own.
    boost::container::small_vector<std::size_t, 4> found;
    if (index_) {
        std::lock_guard indexed(index_->lock);
        if (index_->generation == generation_) {
            auto& index = *index_;
            boost::container::small_vector<std::uint32_t, 4> places;
            const auto [first, past] = index.entries_of(NameIndex::hash_of(name));
            if (past - first == 1) {
                // As a rule one user has the name's hash: the leave checks the name at its leaf.
                if (index.has_left(first->second)) return *this;
                std::optional<NodeRef> root = without_position(root_, index.position(first->second), &name);
                if (!root) return *this;
                index.leave(std::span(&first->second, 1));
                index.note_run(first, past);
                return UserList(std::move(*root), sorted_, index_, ++index.generation);
            }
            if (static_cast<std::size_t>(past - first) * UserList::inner_width < size()) {
                // The places of that hash, in order, are in the order of the list.
                for (auto entry = first; entry != past; ++entry) {
                    if (index.has_left(entry->second)) continue;
                    const std::size_t at = index.position(entry->second);
                    if (user_at(root_.get(), at).name != name) continue;
                    found.push_back(at);
                    places.push_back(entry->second);
                }
            } else {
                // A name listed many times: its users found in one pass, beside the places still here.
                std::uint32_t place = 0;
                std::size_t at = 0;
                for_each([&](const UserSummary& user) {
                    while (index.has_left(place)) ++place;
                    if (user.name == name) {
                        found.push_back(at);
                        places.push_back(place);
                    }
                    ++place;
                    ++at;
                });
            }
            if (found.empty()) return *this;
            NodeRef root = without_all(root_, found);
            index.leave(places);
            index.note_run(first, past);
            return UserList(std::move(root), sorted_, index_, ++index.generation);
        }
    }
    if (sorted_) {
        // Equal names have equal keys, so they lie among the users whose key equals the name's.
        std::size_t i = bound(root_.get(), name, false);
        auto among_equal_keys = [&](const UserSummary& user) {
            if (name_key_less(name, user.name)) return false;
            if (user.name == name) found.push_back(i);
            ++i;
            return true;
        };
        each_from(*root_, i, among_equal_keys);
    } else {
        std::size_t i = 0;
        for_each([&](const UserSummary& user) {
            if (user.name == name) found.push_back(i);
            ++i;
        });
    }
    if (found.empty()) return *this;
    NodeRef root = without_all(root_, found);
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
