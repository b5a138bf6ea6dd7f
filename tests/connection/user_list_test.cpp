#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "cockatrice/connection/name_hash.hpp"
#include "cockatrice/connection/record_builders.hpp"
#include "cockatrice/connection/user_list.hpp"

namespace quillmere::cockatrice::connection {
namespace {

// Names drawn so that many tie on their first 16 bytes without letter case, some differ only in case
// or in a trailing NUL, and some are a prefix of others: the searches that compare stored keys must
// fall back to the names exactly where the keys cannot tell them apart.
std::string random_name(std::mt19937& random) {
    static const std::vector<std::string> stems{
        "a", "A", "player", "PLAYER", "sixteen_bytes_ab", "Sixteen_Bytes_AB", "sixteen_bytes_a", "", std::string("ab\0", 3)};
    std::string name = stems[random() % stems.size()];
    const std::size_t tail = random() % 4;
    for (std::size_t i = 0; i < tail; ++i) name += "aAzZ_\0"[random() % 6];
    return name;
}

// The users' names in list order.
std::vector<std::string> names_of(const UserList& list) {
    std::vector<std::string> names;
    list.for_each([&](const UserSummary& user) { names.push_back(user.name); });
    return names;
}

std::vector<std::string> names_of(const std::vector<UserSummary>& users) {
    std::vector<std::string> names;
    for (const auto& user : users) names.push_back(user.name);
    return names;
}

TEST(UserList, JoinsAndLeavesAtRandomMatchTheSortedRecordAndLeaveEarlierListsAsTheyWere) {
    // Against the plain record's own operations (a sorted vector), through growth past three levels,
    // shrinking back to a handful, and growth again; every 500 steps the list is kept beside its record
    // and checked again at the end, after every later change.
    std::mt19937 random(7);
    UserList list = UserList::in_server_order({});
    std::vector<UserSummary> record;
    std::vector<std::pair<UserList, std::vector<UserSummary>>> kept;
    std::vector<std::string> present;
    auto check = [](const UserList& list, const std::vector<UserSummary>& record) {
        ASSERT_EQ(list.size(), record.size());
        ASSERT_EQ(names_of(list), names_of(record));
        ASSERT_EQ(list.to_vector(), record);
    };
    for (int step = 0; step < 12'000; ++step) {
        SCOPED_TRACE(step);
        // Mostly joins in the first and last third, mostly leaves in the middle one.
        const bool growing = step < 4'000 || step >= 8'000;
        const bool join = present.empty() || random() % 10 < (growing ? 7u : 2u);
        if (join) {
            UserSummary user{random_name(random) + std::to_string(random() % 3000), step % 5u, step % 2 == 0, "nz"};
            const UserList before = list;
            remove_user_by_name(record, user.name);
            add_user_sorted(record, user);
            present.push_back(user.name);
            list = list.without(user.name).with(std::move(user));
            // A join shares every leaf of the list before but the few it changes: the rejoining user's
            // old leaf and the neighbour it may merge with, the new user's leaf and its split.
            if (before.size() > 2 * UserList::leaf_width) {
                auto old_pieces = before.pieces(), new_pieces = list.pieces();
                std::sort(old_pieces.begin(), old_pieces.end());
                std::sort(new_pieces.begin(), new_pieces.end());
                std::vector<const void*> shared;
                std::set_intersection(old_pieces.begin(), old_pieces.end(), new_pieces.begin(), new_pieces.end(),
                                      std::back_inserter(shared));
                ASSERT_LE(new_pieces.size(), shared.size() + 4);
            }
        } else {
            const std::size_t at = random() % present.size();
            const std::string name = present[at];
            present[at] = present.back();
            present.pop_back();
            remove_user_by_name(record, name);
            list = list.without(name);
        }
        check(list, record);
        if (step % 500 == 0) kept.emplace_back(list, record);
    }
    for (const auto& [list, record] : kept) check(list, record);
}

TEST(UserList, AListInTheServersOrderKeepsItUntilAJoinAndFindsItsUsersByName) {
    // A server's list out of name order, with names listed once, a few times and many times, some
    // differing only in letter case; users leave (present and absent names) and the order stays the
    // server's; lists kept from earlier are changed again later, as the record kept beside them is;
    // then a join sorts the list, and a name listed many times leaves the sorted list too.
    std::mt19937 random(11);
    std::vector<UserSummary> server;
    for (std::uint32_t i = 0; i < 3000; ++i) {
        std::string name = i % 7 == 0 ? "crowd" : i % 101 == 0 ? "Few" : random_name(random) + std::to_string(random() % 2000);
        server.push_back(UserSummary{std::move(name), i % 5, i % 2 == 0, "nz"});
    }
    std::vector<UserSummary> record = server;
    UserList list = UserList::in_server_order(server);
    auto check = [](const UserList& list, const std::vector<UserSummary>& record) {
        ASSERT_EQ(list.size(), record.size());
        ASSERT_EQ(list.to_vector(), record);
    };
    check(list, record);
    std::vector<std::pair<UserList, std::vector<UserSummary>>> kept;
    auto leave = [&](const std::string& name) {
        remove_user_by_name(record, name);
        list = list.without(name);
        check(list, record);
    };
    leave("crowd");  // 429 users, one pass
    leave("few");  // no such user: "Few" differs in case
    leave("Few");
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        const std::string name =
            step % 4 == 0 ? random_name(random) + std::to_string(random() % 2000) : record[random() % record.size()].name;
        leave(name);
        if (step % 100 == 0) kept.emplace_back(list, record);
    }
    // Lists the newest ones were made from still change as their records do.
    for (auto& [earlier, earlier_record] : kept) {
        const std::string name = earlier_record[earlier_record.size() / 2].name;
        remove_user_by_name(earlier_record, name);
        earlier = earlier.without(name);
        check(earlier, earlier_record);
    }
    check(list, record);
    // The first join sorts the list, stably, the newcomer after the users whose names tie with its.
    UserSummary newcomer{"CROWD", 1, false, "se"};
    remove_user_by_name(record, newcomer.name);
    add_user_sorted(record, newcomer);
    list = list.without(newcomer.name).with(newcomer);
    check(list, record);
    for (int i = 0; i < 300; ++i) {
        UserSummary user{i % 3 ? "crowd" : "Crowd", 2, true, "nz"};
        add_user_sorted(record, user);
        list = list.with(user);
    }
    check(list, record);
    leave("crowd");
    leave("Crowd");
    leave("CROWD");
    for (const auto& [earlier, earlier_record] : kept) check(earlier, earlier_record);

    // Two names whose hashes under this process's key share their top half (found by search, the index
    // keeps no more): a leave of one leaves the other, present or not, and again once it has gone.
    std::vector<std::pair<std::uint32_t, std::string>> hashed;
    for (int i = 0; i < 300'000; ++i) {
        std::string name = "n" + std::to_string(i);
        hashed.emplace_back(static_cast<std::uint32_t>(siphash13(process_hash_key(), name) >> 32), std::move(name));
    }
    std::sort(hashed.begin(), hashed.end());
    const auto tie =
        std::adjacent_find(hashed.begin(), hashed.end(), [](const auto& a, const auto& b) { return a.first == b.first; });
    ASSERT_NE(tie, hashed.end());
    const std::string one = tie->second, other = std::next(tie)->second;
    std::vector<UserSummary> tied{{"zed", 1, false, ""}, {one, 1, false, ""}, {"amy", 1, false, ""}};
    UserList with_one = UserList::in_server_order(tied);
    EXPECT_EQ(names_of(with_one.without(other)), (std::vector<std::string>{"zed", one, "amy"}));
    EXPECT_EQ(names_of(with_one.without(one)), (std::vector<std::string>{"zed", "amy"}));
    tied.push_back({other, 1, false, ""});
    UserList with_both = UserList::in_server_order(tied).without(other);
    EXPECT_EQ(names_of(with_both), (std::vector<std::string>{"zed", one, "amy"}));
    EXPECT_EQ(names_of(with_both.without(other)), (std::vector<std::string>{"zed", one, "amy"}));
    const UserList with_none = with_both.without(one);
    EXPECT_EQ(names_of(with_none), (std::vector<std::string>{"zed", "amy"}));
    EXPECT_EQ(names_of(with_none.without(one).without(other).without("amy")), (std::vector<std::string>{"zed"}));

    // A server's list already in name order is taken as sorted: a join inserts in place.
    std::vector<UserSummary> in_order{{"amy", 1, false, ""}, {"Bob", 1, false, ""}, {"bob", 1, false, ""}};
    UserList ordered = UserList::in_server_order(in_order).with(UserSummary{"BOB", 1, false, ""});
    EXPECT_EQ(names_of(ordered), (std::vector<std::string>{"amy", "Bob", "bob", "BOB"}));
}

TEST(UserList, ALeaveOfANameAlreadyGoneChangesNothingAndLaterLeavesStillFindTheirUsers) {
    // A name listed once, a few times (found entry by entry) or so often that its users are found in
    // one pass over the list; its leave comes again once it has gone, between leaves of other names.
    const struct Case {
        const char* what;
        std::uint32_t every;  // the name stands at every `every`-th place of 3,000
    } cases[] = {{"listed once", 3000}, {"listed 30 times", 100}, {"listed 1,000 times", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<UserSummary> record;
        for (std::uint32_t i = 0; i < 3000; ++i)
            record.push_back(UserSummary{i % c.every == 1 ? "twin" : "u" + std::to_string(i * 7919 % 3001), 1, false, ""});
        UserList list = UserList::in_server_order(record);
        for (const std::string name : {"twin", "u5", "twin", "u9", "twin", "twin"}) {
            SCOPED_TRACE(name);
            remove_user_by_name(record, name);
            const UserList before = list;
            list = list.without(name);
            ASSERT_EQ(list.to_vector(), record);
            if (name == "twin" && before.size() == list.size()) {
                EXPECT_EQ(list.pieces(), before.pieces());
            }
        }
    }
}

}  // namespace
}  // namespace quillmere::cockatrice::connection
