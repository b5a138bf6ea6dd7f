// The decoder's work stays linear in its input whatever shape a peer gives it. Every byte the
// decoders allocate is counted here (this test binary replaces the global operator new), and a list
// split into many separate runs must cost, at twice the runs, about twice the bytes; growing a list
// by exactly each run's size would move the whole list for every run and cost four times as much.

#include "cockatrice/protocol/codec.hpp"
#include "wire_helpers.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>

namespace {

std::size_t allocated_bytes = 0;
bool counting = false;

}  // namespace

void* operator new(std::size_t n) {
    if (counting) allocated_bytes += n;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace quillmere::cockatrice {
namespace {

using namespace test;

template <class Decode>
std::size_t bytes_allocated_by(Decode&& decode) {
    allocated_bytes = 0;
    counting = true;
    decode();
    counting = false;
    return allocated_bytes;
}

// A run large enough that a decoder might size its lists from it (hundreds of bytes).
constexpr std::size_t entries_per_run = 300;

TEST(DecodeCost, ListsSplitIntoManyRunsCostLinearWork) {
    constexpr std::size_t runs = 150;
    using Wrap = std::function<Bytes(const Bytes&)>;
    struct Case {
        const char* name;
        Bytes entry;  // one list entry as it stands in its run
        Wrap run;  // a run of entries as one occurrence of the outermost field
        Wrap all = {};  // the runs, placed in the message (as they are when not given)
        std::function<std::size_t(const ServerMessage&)> entries;
    };
    Case const cases[] = {
        {"rooms, one session event per run",
         ld(1, {}),
         [](auto& c) { return ld(3, ld(1004, c)); },
         {},
         [](auto const& m) { return m.session_event->list_rooms->room_list.size(); }},
        {"rooms, one list_rooms per run", ld(1, ld(2, text("r"))), [](auto& c) { return ld(1004, c); },
         [](auto& runs_) { return ld(3, runs_); }, [](auto const& m) { return m.session_event->list_rooms->room_list.size(); }},
        {"games of a room event",
         ld(1, {0x18, 0x02}),
         [](auto& c) { return ld(5, ld(1003, c)); },
         {},
         [](auto const& m) { return m.room_event->list_games->game_list.size(); }},
        {"games of a joined room",
         ld(7, {}),
         [](auto& c) { return ld(2, ld(1000, ld(1, c))); },
         {},
         [](auto const& m) { return m.response->join_room->room_info->game_list.size(); }},
        {"users of a joined room",
         ld(8, ld(1, text("u"))),
         [](auto& c) { return ld(2, ld(1000, ld(1, c))); },
         {},
         [](auto const& m) { return m.response->join_room->room_info->user_list.size(); }},
        {"game types of a joined room",
         ld(9, {}),
         [](auto& c) { return ld(2, ld(1000, ld(1, c))); },
         {},
         [](auto const& m) { return m.response->join_room->room_info->game_type_list.size(); }},
        {"buddies of a login answer",
         ld(2, {}),
         [](auto& c) { return ld(2, ld(1005, c)); },
         {},
         [](auto const& m) { return m.response->login->buddy_list.size(); }},
        {"ignored users of a login answer",
         ld(3, {}),
         [](auto& c) { return ld(2, ld(1005, c)); },
         {},
         [](auto const& m) { return m.response->login->ignore_list.size(); }},
        {"missing features of a login answer",
         ld(6, text("f")),
         [](auto& c) { return ld(2, ld(1005, c)); },
         {},
         [](auto const& m) { return m.response->login->missing_features.size(); }},
        {"game types of a joined game, unpacked",
         {0x38, 0x02},
         [](auto& c) { return ld(3, ld(1009, ld(1, c))); },
         {},
         [](auto const& m) { return m.session_event->game_joined->game_info->game_types.size(); }},
        {"game types of a joined game, packed runs",
         {0x02},
         [](auto& c) { return ld(3, ld(1009, ld(1, ld(7, c)))); },
         {},
         [](auto const& m) { return m.session_event->game_joined->game_info->game_types.size(); }},
        {"game type records of a joined game",
         ld(2, {}),
         [](auto& c) { return ld(3, ld(1009, c)); },
         {},
         [](auto const& m) { return m.session_event->game_joined->game_types.size(); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const one_run = c.run(repeat(c.entry, entries_per_run));
        std::size_t cost[2] = {};
        for (std::size_t const scale : {1u, 2u}) {
            auto const runs_bytes = repeat(one_run, runs * scale);
            auto const bytes = c.all ? c.all(runs_bytes) : runs_bytes;
            std::size_t entries = 0;
            cost[scale - 1] = bytes_allocated_by([&] {
                auto message = decode_server_message(bytes);
                ASSERT_TRUE(message.has_value()) << message.error().text();
                entries = c.entries(*message);
            });
            EXPECT_EQ(entries, runs * scale * entries_per_run);
        }
        EXPECT_LT(cost[1], 3 * cost[0]) << "bytes allocated for " << runs << " runs: " << cost[0] << ", for " << 2 * runs << ": "
                                        << cost[1];
    }
}

TEST(DecodeCost, CommandListsSplitIntoManyRunsCostLinearWork) {
    constexpr std::size_t runs = 150;
    std::size_t cost[2] = {};
    for (std::size_t const scale : {1u, 2u}) {
        // One session command whose login arrives in many pieces.
        auto const run = ld(1001, repeat(ld(5, text("f")), entries_per_run));
        auto const bytes = ld(100, repeat(run, runs * scale));
        cost[scale - 1] = bytes_allocated_by([&] {
            auto container = decode_command_container(bytes);
            ASSERT_TRUE(container.has_value()) << container.error().text();
            EXPECT_EQ(container->session_command.at(0).login->client_features.size(), runs * scale * entries_per_run);
        });
    }
    EXPECT_LT(cost[1], 3 * cost[0]);
}

}  // namespace
}  // namespace quillmere::cockatrice
