#include "cockatrice/protocol/codec.hpp"

#include <array>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

namespace quillmere::cockatrice {

std::string DecodeError::text() const {
    std::string out = "failed to decode Protobuf message: ";
    for (auto const& entry : path) {
        out += entry.message;
        out += '.';
        out += entry.field;
        out += ": ";
    }
    out += description;
    return out;
}

namespace {

// ---- Schema: one table per message, in field-number order -------------------------------------

enum class Kind { U64, U32, I32, S32, Bool, String, Bytes, Message, RepeatedMessage, RepeatedString, RepeatedS32 };

enum WireType : std::uint32_t {
    Varint = 0,
    SixtyFourBit = 1,
    LengthDelimited = 2,
    StartGroup = 3,
    EndGroup = 4,
    ThirtyTwoBit = 5
};

constexpr std::string_view wire_type_name(std::uint32_t wt) noexcept {
    constexpr std::string_view names[] = {"Varint", "SixtyFourBit", "LengthDelimited", "StartGroup", "EndGroup", "ThirtyTwoBit"};
    return wt < 6 ? names[wt] : "?";
}

template <Kind K, class Rec, class M>
struct Field {
    static constexpr Kind kind = K;
    using member_type = M;
    std::uint32_t number;
    std::string_view name;
    M Rec::*member;
};

template <Kind K, class Rec, class M>
constexpr Field<K, Rec, M> field(std::uint32_t number, std::string_view name, M Rec::*member) noexcept {
    return {number, name, member};
}

template <class T>
struct Schema;

#define QM_SCHEMA(Type) \
    template <> \
    struct Schema<Type> { \
        using R = Type; \
        [[maybe_unused]] static constexpr std::string_view name = #Type;

QM_SCHEMA(Empty)
static constexpr auto fields = std::tuple<>{};
};

QM_SCHEMA(ServerInfoUser)
static constexpr auto fields = std::tuple{
    field<Kind::String>(1, "name", &R::name),
    field<Kind::U32>(2, "user_level", &R::user_level),
    field<Kind::String>(3, "address", &R::address),
    field<Kind::String>(4, "real_name", &R::real_name),
    field<Kind::String>(6, "country", &R::country),
    field<Kind::Bytes>(7, "avatar_bmp", &R::avatar_bmp),
    field<Kind::S32>(8, "id", &R::id),
    field<Kind::S32>(9, "server_id", &R::server_id),
    field<Kind::U64>(10, "session_id", &R::session_id),
    field<Kind::U64>(11, "accountage_secs", &R::accountage_secs),
    field<Kind::String>(12, "email", &R::email),
    field<Kind::String>(13, "client_id", &R::client_id),
    field<Kind::String>(14, "privilege_level", &R::privilege_level),
};
};

QM_SCHEMA(ServerInfoGameType)
static constexpr auto fields = std::tuple{
    field<Kind::S32>(1, "game_type_id", &R::game_type_id),
    field<Kind::String>(2, "description", &R::description),
};
}
;

QM_SCHEMA(ServerInfoGame)
static constexpr auto fields = std::tuple{
    field<Kind::S32>(1, "server_id", &R::server_id),
    field<Kind::S32>(2, "room_id", &R::room_id),
    field<Kind::S32>(3, "game_id", &R::game_id),
    field<Kind::String>(4, "description", &R::description),
    field<Kind::Bool>(5, "with_password", &R::with_password),
    field<Kind::U32>(6, "max_players", &R::max_players),
    field<Kind::RepeatedS32>(7, "game_types", &R::game_types),
    field<Kind::Message>(8, "creator_info", &R::creator_info),
    field<Kind::Bool>(9, "only_buddies", &R::only_buddies),
    field<Kind::Bool>(10, "only_registered", &R::only_registered),
    field<Kind::Bool>(11, "spectators_allowed", &R::spectators_allowed),
    field<Kind::Bool>(12, "spectators_need_password", &R::spectators_need_password),
    field<Kind::Bool>(13, "spectators_can_chat", &R::spectators_can_chat),
    field<Kind::Bool>(14, "spectators_omniscient", &R::spectators_omniscient),
    field<Kind::Bool>(15, "share_decklists_on_load", &R::share_decklists_on_load),
    field<Kind::U32>(30, "player_count", &R::player_count),
    field<Kind::U32>(31, "spectators_count", &R::spectators_count),
    field<Kind::Bool>(50, "started", &R::started),
    field<Kind::U32>(51, "start_time", &R::start_time),
    field<Kind::Bool>(52, "closed", &R::closed),
};
}
;

QM_SCHEMA(ServerInfoRoom)
static constexpr auto fields = std::tuple{
    field<Kind::S32>(1, "room_id", &R::room_id),
    field<Kind::String>(2, "name", &R::name),
    field<Kind::String>(3, "description", &R::description),
    field<Kind::U32>(4, "game_count", &R::game_count),
    field<Kind::U32>(5, "player_count", &R::player_count),
    field<Kind::Bool>(6, "auto_join", &R::auto_join),
    field<Kind::RepeatedMessage>(7, "game_list", &R::game_list),
    field<Kind::RepeatedMessage>(8, "user_list", &R::user_list),
    field<Kind::RepeatedMessage>(9, "game_type_list", &R::game_type_list),
    field<Kind::String>(10, "permission_level", &R::permission_level),
    field<Kind::String>(11, "privilege_level", &R::privilege_level),
};
}
;

QM_SCHEMA(ResponseJoinRoom)
static constexpr auto fields = std::tuple{field<Kind::Message>(1, "room_info", &R::room_info)};
}
;

QM_SCHEMA(ResponseLogin)
static constexpr auto fields = std::tuple{
    field<Kind::Message>(1, "user_info", &R::user_info),
    field<Kind::RepeatedMessage>(2, "buddy_list", &R::buddy_list),
    field<Kind::RepeatedMessage>(3, "ignore_list", &R::ignore_list),
    field<Kind::String>(4, "denied_reason_str", &R::denied_reason_str),
    field<Kind::U64>(5, "denied_end_time", &R::denied_end_time),
    field<Kind::RepeatedString>(6, "missing_features", &R::missing_features),
};
}
;

QM_SCHEMA(ResponseRegister)
static constexpr auto fields = std::tuple{
    field<Kind::String>(1, "denied_reason_str", &R::denied_reason_str),
    field<Kind::U64>(2, "denied_end_time", &R::denied_end_time),
};
}
;

QM_SCHEMA(ResponsePasswordSalt)
static constexpr auto fields = std::tuple{field<Kind::String>(1, "password_salt", &R::password_salt)};
}
;

QM_SCHEMA(Response)
static constexpr auto fields = std::tuple{
    field<Kind::U64>(1, "cmd_id", &R::cmd_id),
    field<Kind::I32>(2, "response_code", &R::response_code),
    field<Kind::Message>(1000, "join_room", &R::join_room),
    field<Kind::Message>(1005, "login", &R::login),
    field<Kind::Message>(1009, "register", &R::register_),
    field<Kind::Message>(1017, "password_salt", &R::password_salt),
};
}
;

QM_SCHEMA(EventServerIdentification)
static constexpr auto fields = std::tuple{
    field<Kind::String>(1, "server_name", &R::server_name),
    field<Kind::String>(2, "server_version", &R::server_version),
    field<Kind::U32>(3, "protocol_version", &R::protocol_version),
    field<Kind::I32>(4, "server_options", &R::server_options),
};
}
;

QM_SCHEMA(EventListRooms)
static constexpr auto fields = std::tuple{field<Kind::RepeatedMessage>(1, "room_list", &R::room_list)};
}
;

QM_SCHEMA(EventGameJoined)
static constexpr auto fields = std::tuple{
    field<Kind::Message>(1, "game_info", &R::game_info),
    field<Kind::RepeatedMessage>(2, "game_types", &R::game_types),
    field<Kind::S32>(3, "host_id", &R::host_id),
    field<Kind::S32>(4, "player_id", &R::player_id),
    field<Kind::Bool>(5, "spectator", &R::spectator),
    field<Kind::Bool>(6, "resuming", &R::resuming),
    field<Kind::Bool>(7, "judge", &R::judge),
};
}
;

QM_SCHEMA(SessionEvent)
static constexpr auto fields = std::tuple{
    field<Kind::Message>(500, "server_identification", &R::server_identification),
    field<Kind::Bytes>(600, "server_complete_list", &R::server_complete_list),
    field<Kind::Bytes>(1000, "server_message", &R::server_message),
    field<Kind::Bytes>(1001, "server_shutdown", &R::server_shutdown),
    field<Kind::Bytes>(1002, "connection_closed", &R::connection_closed),
    field<Kind::Bytes>(1003, "user_message", &R::user_message),
    field<Kind::Message>(1004, "list_rooms", &R::list_rooms),
    field<Kind::Bytes>(1007, "user_joined", &R::user_joined),
    field<Kind::Bytes>(1008, "user_left", &R::user_left),
    field<Kind::Message>(1009, "game_joined", &R::game_joined),
};
}
;

QM_SCHEMA(EventLeaveRoom)
static constexpr auto fields = std::tuple{field<Kind::String>(1, "name", &R::name)};
}
;

QM_SCHEMA(EventJoinRoom)
static constexpr auto fields = std::tuple{field<Kind::Message>(1, "user_info", &R::user_info)};
}
;

QM_SCHEMA(EventRoomSay)
static constexpr auto fields = std::tuple{
    field<Kind::String>(1, "name", &R::name),
    field<Kind::String>(2, "message", &R::message),
    field<Kind::I32>(3, "message_type", &R::message_type),
    field<Kind::U64>(4, "time_of", &R::time_of),
};
}
;

QM_SCHEMA(EventListGames)
static constexpr auto fields = std::tuple{field<Kind::RepeatedMessage>(1, "game_list", &R::game_list)};
}
;

QM_SCHEMA(RoomEvent)
static constexpr auto fields = std::tuple{
    field<Kind::S32>(1, "room_id", &R::room_id),
    field<Kind::Message>(1000, "leave_room", &R::leave_room),
    field<Kind::Message>(1001, "join_room", &R::join_room),
    field<Kind::Message>(1002, "room_say", &R::room_say),
    field<Kind::Message>(1003, "list_games", &R::list_games),
};
}
;

QM_SCHEMA(ServerMessage)
static constexpr auto fields = std::tuple{
    field<Kind::I32>(1, "message_type", &R::message_type),
    field<Kind::Message>(2, "response", &R::response),
    field<Kind::Message>(3, "session_event", &R::session_event),
    field<Kind::Bytes>(4, "game_event_container", &R::game_event_container),
    field<Kind::Message>(5, "room_event", &R::room_event),
};
}
;

QM_SCHEMA(CommandLogin)
static constexpr auto fields = std::tuple{
    field<Kind::String>(1, "user_name", &R::user_name),
    field<Kind::String>(2, "password", &R::password),
    field<Kind::String>(3, "client_id", &R::client_id),
    field<Kind::String>(4, "client_version", &R::client_version),
    field<Kind::RepeatedString>(5, "client_features", &R::client_features),
    field<Kind::String>(6, "hashed_password", &R::hashed_password),
};
}
;

QM_SCHEMA(CommandJoinRoom)
static constexpr auto fields = std::tuple{field<Kind::U32>(1, "room_id", &R::room_id)};
}
;

QM_SCHEMA(CommandRegister)
static constexpr auto fields = std::tuple{
    field<Kind::String>(1, "user_name", &R::user_name),
    field<Kind::String>(2, "password", &R::password),
    field<Kind::String>(3, "email", &R::email),
    field<Kind::String>(5, "country", &R::country),
    field<Kind::String>(6, "real_name", &R::real_name),
    field<Kind::String>(7, "client_id", &R::client_id),
    field<Kind::String>(8, "hashed_password", &R::hashed_password),
};
}
;

QM_SCHEMA(CommandActivate)
static constexpr auto fields = std::tuple{
    field<Kind::String>(1, "user_name", &R::user_name),
    field<Kind::String>(2, "token", &R::token),
    field<Kind::String>(3, "client_id", &R::client_id),
};
}
;

QM_SCHEMA(CommandRequestPasswordSalt)
static constexpr auto fields = std::tuple{field<Kind::String>(1, "user_name", &R::user_name)};
}
;

QM_SCHEMA(SessionCommand)
static constexpr auto fields = std::tuple{
    field<Kind::Message>(1000, "ping", &R::ping),
    field<Kind::Message>(1001, "login", &R::login),
    field<Kind::Message>(1014, "list_rooms", &R::list_rooms),
    field<Kind::Message>(1015, "join_room", &R::join_room),
    field<Kind::Message>(1016, "register", &R::register_),
    field<Kind::Message>(1017, "activate", &R::activate),
    field<Kind::Message>(1024, "request_password_salt", &R::request_password_salt),
};
}
;

QM_SCHEMA(CommandRoomSay)
static constexpr auto fields = std::tuple{field<Kind::String>(1, "message", &R::message)};
}
;

QM_SCHEMA(CommandJoinGame)
static constexpr auto fields = std::tuple{
    field<Kind::S32>(1, "game_id", &R::game_id),
    field<Kind::String>(2, "password", &R::password),
    field<Kind::Bool>(3, "spectator", &R::spectator),
    field<Kind::Bool>(4, "override_restrictions", &R::override_restrictions),
    field<Kind::Bool>(5, "join_as_judge", &R::join_as_judge),
};
}
;

QM_SCHEMA(RoomCommand)
static constexpr auto fields = std::tuple{
    field<Kind::Message>(1000, "leave_room", &R::leave_room),
    field<Kind::Message>(1001, "room_say", &R::room_say),
    field<Kind::Message>(1003, "join_game", &R::join_game),
};
}
;

QM_SCHEMA(CommandContainer)
static constexpr auto fields = std::tuple{
    field<Kind::U64>(1, "cmd_id", &R::cmd_id),
    field<Kind::U32>(10, "game_id", &R::game_id),
    field<Kind::U32>(20, "room_id", &R::room_id),
    field<Kind::RepeatedMessage>(100, "session_command", &R::session_command),
    field<Kind::RepeatedMessage>(102, "room_command", &R::room_command),
};
}
;

#undef QM_SCHEMA

template <class F>
constexpr std::uint32_t wire_type_of() noexcept {
    switch (F::kind) {
    case Kind::String:
    case Kind::Bytes:
    case Kind::Message:
    case Kind::RepeatedMessage:
    case Kind::RepeatedString: return LengthDelimited;
    default: return Varint;
    }
}

template <class T>
using element_of = typename T::value_type;

// ---- Encoding ----------------------------------------------------------------------------------

constexpr std::size_t varint_size(std::uint64_t v) noexcept {
    std::size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

constexpr std::uint32_t zigzag(std::int32_t v) noexcept {
    return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}

constexpr std::int32_t unzigzag(std::uint32_t v) noexcept { return static_cast<std::int32_t>((v >> 1) ^ (~(v & 1) + 1)); }

// The varint that a scalar field's value is written as.
template <Kind K, class V>
constexpr std::uint64_t scalar_varint(V v) noexcept {
    if constexpr (K == Kind::S32)
        return zigzag(v);
    else if constexpr (K == Kind::I32)
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(v));  // negatives take ten bytes
    else if constexpr (K == Kind::Bool)
        return v ? 1 : 0;
    else
        return static_cast<std::uint64_t>(v);
}

template <class T>
std::size_t message_size(const T& rec);

template <class F, class R>
std::size_t field_size(const F& f, const R& rec) {
    auto const& m = rec.*(f.member);
    std::size_t const key = varint_size(std::uint64_t{f.number} << 3);
    if constexpr (F::kind == Kind::String || F::kind == Kind::Bytes) {
        if (!m.has_value()) return 0;
        auto const n = (*m).size();
        return key + varint_size(n) + n;
    } else if constexpr (F::kind == Kind::Message) {
        if (!m.has_value()) return 0;
        auto const n = message_size(*m);
        return key + varint_size(n) + n;
    } else if constexpr (F::kind == Kind::RepeatedMessage) {
        std::size_t total = 0;
        for (auto const& e : m) {
            auto const n = message_size(e);
            total += key + varint_size(n) + n;
        }
        return total;
    } else if constexpr (F::kind == Kind::RepeatedString) {
        std::size_t total = 0;
        for (auto const& e : m) total += key + varint_size(e.size()) + e.size();
        return total;
    } else if constexpr (F::kind == Kind::RepeatedS32) {
        std::size_t total = 0;
        for (auto const e : m) total += key + varint_size(zigzag(e));
        return total;
    } else {
        if (!m.has_value()) return 0;
        return key + varint_size(scalar_varint<F::kind>(*m));
    }
}

template <class T>
std::size_t message_size(const T& rec) {
    return std::apply([&](auto const&... f) { return (std::size_t{0} + ... + field_size(f, rec)); }, Schema<T>::fields);
}

struct Writer {
    std::uint8_t* p;

    void varint(std::uint64_t v) noexcept {
        while (v >= 0x80) {
            *p++ = static_cast<std::uint8_t>(v | 0x80);
            v >>= 7;
        }
        *p++ = static_cast<std::uint8_t>(v);
    }
    void key(std::uint32_t number, std::uint32_t wt) noexcept { varint((std::uint64_t{number} << 3) | wt); }
    void bytes(const void* data, std::size_t n) noexcept {
        if (n != 0) std::memcpy(p, data, n);
        p += n;
    }
};

template <class T>
void write_message(Writer& w, const T& rec);

template <class F, class R>
void write_field(Writer& w, const F& f, const R& rec) {
    auto const& m = rec.*(f.member);
    if constexpr (F::kind == Kind::String || F::kind == Kind::Bytes) {
        if (!m.has_value()) return;
        auto const v = *m;
        w.key(f.number, LengthDelimited);
        w.varint(v.size());
        w.bytes(v.data(), v.size());
    } else if constexpr (F::kind == Kind::Message) {
        if (!m.has_value()) return;
        w.key(f.number, LengthDelimited);
        w.varint(message_size(*m));
        write_message(w, *m);
    } else if constexpr (F::kind == Kind::RepeatedMessage) {
        for (auto const& e : m) {
            w.key(f.number, LengthDelimited);
            w.varint(message_size(e));
            write_message(w, e);
        }
    } else if constexpr (F::kind == Kind::RepeatedString) {
        for (auto const& e : m) {
            w.key(f.number, LengthDelimited);
            w.varint(e.size());
            w.bytes(e.data(), e.size());
        }
    } else if constexpr (F::kind == Kind::RepeatedS32) {
        for (auto const e : m) {  // unpacked: one key per element
            w.key(f.number, Varint);
            w.varint(zigzag(e));
        }
    } else {
        if (!m.has_value()) return;
        w.key(f.number, Varint);
        w.varint(scalar_varint<F::kind>(*m));
    }
}

template <class T>
void write_message(Writer& w, const T& rec) {
    std::apply([&](auto const&... f) { (write_field(w, f, rec), ...); }, Schema<T>::fields);
}

template <class T>
std::vector<std::uint8_t> encode(const T& rec) {
    std::vector<std::uint8_t> out(message_size(rec));
    Writer w{out.data()};
    write_message(w, rec);
    return out;
}

// ---- Decoding ----------------------------------------------------------------------------------

// ---- Field lookup ------------------------------------------------------------------------------

template <class T>
using FieldsOf = std::remove_cvref_t<decltype(Schema<T>::fields)>;

template <class T>
constexpr std::size_t field_count = std::tuple_size_v<FieldsOf<T>>;

template <class T, std::size_t I>
using FieldAt = std::remove_cvref_t<std::tuple_element_t<I, FieldsOf<T>>>;

template <class F>
constexpr bool is_list = F::kind == Kind::RepeatedMessage || F::kind == Kind::RepeatedString || F::kind == Kind::RepeatedS32;

template <class T>
constexpr std::uint32_t max_number = [] {
    std::uint32_t m = 0;
    std::apply([&](auto const&... f) { ((m = f.number > m ? f.number : m), ...); }, Schema<T>::fields);
    return m;
}();

// Field number -> position in the schema plus one (0: not a known field), so each key finds its
// field with one load instead of a search.
template <class T>
constexpr auto slots = [] {
    std::array<std::uint8_t, max_number<T> + 1> table{};
    std::uint8_t next = 0;
    std::apply([&](auto const&... f) { ((table[f.number] = ++next), ...); }, Schema<T>::fields);
    return table;
}();

template <class T>
std::size_t slot_of(std::uint32_t number) noexcept {
    return number <= max_number<T> ? slots<T>[number] : 0;
}

template <class T>
constexpr auto field_names = [] {
    std::array<std::string_view, field_count<T>> names{};
    std::size_t i = 0;
    std::apply([&](auto const&... f) { ((names[i++] = f.name), ...); }, Schema<T>::fields);
    return names;
}();

// Calls fn(std::integral_constant<std::size_t, slot - 1>) through a switch, so the compiler
// dispatches on the field number with a jump table. `slot` must name a field of T.
template <class T, class Fn>
[[gnu::always_inline]] inline bool with_field(std::size_t slot, Fn&& fn) {
    constexpr std::size_t n = field_count<T>;
    static_assert(n <= 24, "with_field has 24 cases");
#define QM_FIELD_CASE(I) \
    case I + 1: \
        if constexpr (I < n) return fn(std::integral_constant<std::size_t, I>{}); \
        break;
    // clang-format off
    switch (slot) {
        QM_FIELD_CASE(0) QM_FIELD_CASE(1) QM_FIELD_CASE(2) QM_FIELD_CASE(3) QM_FIELD_CASE(4) QM_FIELD_CASE(5)
        QM_FIELD_CASE(6) QM_FIELD_CASE(7) QM_FIELD_CASE(8) QM_FIELD_CASE(9) QM_FIELD_CASE(10) QM_FIELD_CASE(11)
        QM_FIELD_CASE(12) QM_FIELD_CASE(13) QM_FIELD_CASE(14) QM_FIELD_CASE(15) QM_FIELD_CASE(16) QM_FIELD_CASE(17)
        QM_FIELD_CASE(18) QM_FIELD_CASE(19) QM_FIELD_CASE(20) QM_FIELD_CASE(21) QM_FIELD_CASE(22) QM_FIELD_CASE(23)
    default: break;
    }
    // clang-format on
#undef QM_FIELD_CASE
    __builtin_unreachable();
}

// ---- List sizes --------------------------------------------------------------------------------
//
// Lists are allocated once at their final size: a hostile frame of millions of tiny entries then
// costs no growth slack and no copy of a half-built list. A fresh record (the outermost message,
// or an element of a list) that is large enough first counts the entries of every list in it and
// in its singular sub-messages, across all their occurrences, since later occurrences of a
// singular sub-message merge into the same record. Each key of the input is counted by exactly
// one such pass, so the counting stays linear however the lists are split up. The count is only
// a hint: it stops quietly at anything malformed (the decoding pass reports it), and a list that
// outgrows it grows geometrically.

// Below this size a record's lists are small; counting would cost more than it saves.
constexpr std::size_t count_threshold = 256;

template <class T>
constexpr bool has_lists();

template <class F>
constexpr bool holds_lists() noexcept {
    if constexpr (is_list<F>)
        return true;
    else if constexpr (F::kind == Kind::Message)
        return has_lists<typename F::member_type::value_type>();
    else
        return false;
}

template <class T>
constexpr bool has_lists() {
    return []<std::size_t... I>(std::index_sequence<I...>) { return (false || ... || holds_lists<FieldAt<T, I>>()); }
    (std::make_index_sequence<field_count<T>>{});
}

struct NoTally {};

template <class T>
struct Tally;

template <class T, std::size_t I>
struct ChildTally {
    using type = NoTally;
};
template <class T, std::size_t I>
requires(FieldAt<T, I>::kind == Kind::Message &&
         has_lists<typename FieldAt<T, I>::member_type::value_type>()) struct ChildTally<T, I> {
    using type = Tally<typename FieldAt<T, I>::member_type::value_type>;
};

template <class T, class Seq>
struct ChildTallies;
template <class T, std::size_t... I>
struct ChildTallies<T, std::index_sequence<I...>> {
    using type = std::tuple<typename ChildTally<T, I>::type...>;
};

/// Entries counted for each list field of a record, and the same for its singular sub-messages.
template <class T>
struct Tally {
    std::array<std::size_t, field_count<T>> entries{};
    typename ChildTallies<T, std::make_index_sequence<field_count<T>>>::type children{};
};

// ---- Reading -----------------------------------------------------------------------------------

constexpr int recursion_budget = 100;

// What every step of a decode shares: the end of the whole input and the error. Reads run to the
// end of the whole input, not of the sub-message being read: a field that overruns its
// sub-message is caught when the sub-message ends ("delimited length exceeded").
struct Reader {
    const std::uint8_t* end;
    DecodeError error;

    [[gnu::noinline, gnu::cold]] bool fail(std::string description) {
        error.description = std::move(description);
        return false;
    }

    [[gnu::noinline, gnu::cold]] bool bad_key(std::uint64_t k) {
        if (k > 0xFFFF'FFFFull) return fail("invalid key value: " + std::to_string(k));
        if ((k & 7) > 5) return fail("invalid wire type value: " + std::to_string(k & 7));
        return fail("invalid tag value: 0");
    }

    [[gnu::noinline, gnu::cold]] bool wrong_wire_type(std::uint32_t actual, std::uint32_t expected) {
        return fail("invalid wire type: " + std::string(wire_type_name(actual)) + " (expected " +
                    std::string(wire_type_name(expected)) + ")");
    }
};

struct VarintRead {
    const std::uint8_t* next;  // null: malformed or cut off
    std::uint64_t value;
};

// Varints of three bytes and more, and any varint that reaches the end of the input.
[[gnu::noinline]] VarintRead varint_tail(const std::uint8_t* q, const std::uint8_t* end) noexcept {
    std::uint64_t v = 0;
    for (int i = 0; i < 10; ++i) {
        if (q == end) return {nullptr, 0};
        std::uint8_t const b = *q++;
        if (i == 9 && b > 1) return {nullptr, 0};
        v |= std::uint64_t{static_cast<std::uint8_t>(b & 0x7F)} << (7 * i);
        if (b < 0x80) return {q, v};
    }
    return {nullptr, 0};
}

// The read position. Each decoding function holds its own cursor by value, so the position stays
// in a register through the field loop (stores into the record cannot be taken to change it); a
// nested message is handed the position and gives back where it ended.
struct Cursor {
    const std::uint8_t* p;
    const std::uint8_t* end;
    Reader* r;

    [[nodiscard]] std::size_t remaining() const noexcept { return static_cast<std::size_t>(end - p); }

    // One and two bytes inline (field keys, small numbers, the lengths of most entries).
    [[gnu::always_inline]] bool varint(std::uint64_t& out) {
        if (p < end && p[0] < 0x80) [[likely]] {
            out = *p++;
            return true;
        }
        if (end - p >= 2 && p[1] < 0x80) {
            out = (p[0] & 0x7Fu) | (std::uint64_t{p[1]} << 7);
            p += 2;
            return true;
        }
        auto const read = varint_tail(p, end);
        if (!read.next) [[unlikely]]
            return r->fail("invalid varint");
        p = read.next;
        out = read.value;
        return true;
    }

    [[gnu::always_inline]] bool key(std::uint32_t& number, std::uint32_t& wt) {
        std::uint64_t k = 0;
        if (!varint(k)) return false;
        wt = static_cast<std::uint32_t>(k & 7);
        number = static_cast<std::uint32_t>(k >> 3);
        if (k > 0xFFFF'FFFFull || wt > 5 || number == 0) [[unlikely]]
            return r->bad_key(k);
        return true;
    }

    [[gnu::always_inline]] bool expect(std::uint32_t actual, std::uint32_t expected) {
        if (actual == expected) [[likely]]
            return true;
        return r->wrong_wire_type(actual, expected);
    }

    // Reads a length and checks it against the bytes left.
    [[gnu::always_inline]] bool length(std::size_t& out) {
        std::uint64_t n = 0;
        if (!varint(n)) return false;
        if (n > remaining()) [[unlikely]]
            return r->fail("buffer underflow");
        out = static_cast<std::size_t>(n);
        return true;
    }
};

// Steps over the value of an unknown field; gives the position after it, or null on an error.
const std::uint8_t* skip_value(Reader& r, const std::uint8_t* p, std::uint32_t wt, std::uint32_t number, int budget) {
    if (budget == 0) {
        r.fail("recursion limit reached");
        return nullptr;
    }
    Cursor c{p, r.end, &r};
    std::uint64_t len = 0;
    switch (wt) {
    case Varint: return c.varint(len) ? c.p : nullptr;
    case SixtyFourBit: len = 8; break;
    case ThirtyTwoBit: len = 4; break;
    case LengthDelimited:
        if (!c.varint(len)) return nullptr;
        break;
    case StartGroup:
        for (;;) {
            std::uint32_t inner_number, inner_wt;
            if (!c.key(inner_number, inner_wt)) return nullptr;
            if (inner_wt == EndGroup) {
                if (inner_number != number) {
                    r.fail("unexpected end group tag");
                    return nullptr;
                }
                break;
            }
            c.p = skip_value(r, c.p, inner_wt, inner_number, budget - 1);
            if (!c.p) return nullptr;
        }
        return c.p;
    default: r.fail("unexpected end group tag"); return nullptr;
    }
    if (len > c.remaining()) {
        r.fail("buffer underflow");
        return nullptr;
    }
    return c.p + len;
}

// Counts into `tally` the list entries of one occurrence of a T held in [p, limit).
template <class T>
void count_entries(Tally<T>& tally, const std::uint8_t* p, const std::uint8_t* limit) {
    Reader quiet{limit, {}};
    Cursor r{p, limit, &quiet};
    int depth = 0;  // groups being stepped over
    while (r.p < limit) {
        std::uint32_t number, wt;
        if (!r.key(number, wt)) return;
        if (wt == StartGroup) {
            if (++depth > recursion_budget) return;
            continue;
        }
        if (wt == EndGroup) {
            if (--depth < 0) return;
            continue;
        }
        if (depth == 0) {
            if (std::size_t const slot = slot_of<T>(number); slot != 0) {
                // 1: value stepped over here; 0: step over it below; -1: stop.
                int const done = [&] {
                    int outcome = 0;
                    with_field<T>(slot, [&](auto I) {
                        using F = FieldAt<T, I>;
                        if constexpr (F::kind == Kind::RepeatedS32) {
                            if (wt == LengthDelimited) {  // a packed run: one entry per final byte
                                std::uint64_t n = 0;
                                if (!r.varint(n) || n > r.remaining()) {
                                    outcome = -1;
                                    return true;
                                }
                                std::size_t ends = 0;
                                for (std::size_t k = 0; k < n; ++k) ends += r.p[k] < 0x80;
                                tally.entries[I] += ends;
                                r.p += n;
                                outcome = 1;
                            } else
                                ++tally.entries[I];
                        } else if constexpr (is_list<F>) {
                            ++tally.entries[I];
                        } else if constexpr (holds_lists<F>()) {
                            if (wt == LengthDelimited) {
                                std::uint64_t n = 0;
                                if (!r.varint(n) || n > r.remaining()) {
                                    outcome = -1;
                                    return true;
                                }
                                count_entries(std::get<I>(tally.children), r.p, r.p + n);
                                r.p += n;
                                outcome = 1;
                            }
                        }
                        return true;
                    });
                    return outcome;
                }();
                if (done < 0) return;
                if (done > 0) continue;
            }
        }
        // Step over the value.
        std::uint64_t len = 0;
        if (wt == Varint) {
            if (!r.varint(len)) return;
            continue;
        }
        if (wt == SixtyFourBit)
            len = 8;
        else if (wt == ThirtyTwoBit)
            len = 4;
        else if (!r.varint(len))
            return;
        if (len > r.remaining()) return;
        r.p += len;
    }
}

// Sizes the lists of a record just created from the counted entries.
template <class T>
void reserve_lists(T& rec, const Tally<T>& tally) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&] {
                if constexpr (is_list<FieldAt<T, I>>) {
                    if (tally.entries[I] != 0) (rec.*(std::get<I>(Schema<T>::fields).member)).reserve(tally.entries[I]);
                }
            }(),
            ...);
    }
    (std::make_index_sequence<field_count<T>>{});
}

// The general check, for texts that hold anything beyond ASCII.
[[gnu::noinline]] bool valid_utf8_mixed(const std::uint8_t* s, std::size_t n) noexcept {
    std::size_t i = 0;
    while (i < n) {
        // ASCII runs eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t chunk;
            std::memcpy(&chunk, s + i, 8);
            if (chunk & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        std::uint8_t const b = s[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra;
        std::uint8_t lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF)
            extra = 1;
        else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            if (b == 0xE0)
                lo = 0xA0;  // no overlong forms
            else if (b == 0xED)
                hi = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;  // nothing above U+10FFFF
        } else
            return false;
        if (n - i - 1 < extra) return false;
        if (s[i + 1] < lo || s[i + 1] > hi) return false;
        for (std::size_t k = 2; k <= extra; ++k)
            if ((s[i + k] & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

// Most texts are plain ASCII: they are tested whole, eight bytes at a time (the last eight
// overlapping), and only the others take the byte-by-byte check.
inline bool valid_utf8(const std::uint8_t* s, std::size_t n) noexcept {
    if (n >= 8) {
        std::uint64_t any = 0, chunk;
        for (std::size_t i = 0; i + 8 <= n; i += 8) {
            std::memcpy(&chunk, s + i, 8);
            any |= chunk;
        }
        std::memcpy(&chunk, s + n - 8, 8);
        any |= chunk;
        if (!(any & 0x8080808080808080ull)) return true;
    } else {
        std::uint8_t any = 0;
        for (std::size_t i = 0; i < n; ++i) any |= s[i];
        if (any < 0x80) return true;
    }
    return valid_utf8_mixed(s, n);
}

// The decoding functions take the position to read from and give back the position after what
// they read, or null on an error (the error is then in the Reader). A decode of empty input never
// gets here, so a real position is never null.
template <class T>
const std::uint8_t* merge_fields(Reader& r, const std::uint8_t* p, T& rec, const std::uint8_t* limit, int budget,
                                 Tally<T>* tally);

// Reads one length-delimited sub-message into `rec`. `fresh`: the record was just created (its
// lists are sized here); `tally`: the counts of the enclosing fresh record's pass, if any.
template <class T>
const std::uint8_t* merge_submessage(Reader& r, const std::uint8_t* p, T& rec, int budget, Tally<T>* tally, bool fresh) {
    if (budget == 0) [[unlikely]] {
        r.fail("recursion limit reached");
        return nullptr;
    }
    Cursor c{p, r.end, &r};
    std::size_t len = 0;
    if (!c.length(len)) return nullptr;
    const std::uint8_t* const limit = c.p + len;
    const std::uint8_t* done;
    if constexpr (has_lists<T>()) {
        if (fresh && !tally && len >= count_threshold) {
            Tally<T> own;
            count_entries(own, c.p, limit);
            reserve_lists(rec, own);
            done = merge_fields(r, c.p, rec, limit, budget - 1, &own);
        } else {
            if (fresh && tally) reserve_lists(rec, *tally);
            done = merge_fields(r, c.p, rec, limit, budget - 1, tally);
        }
    } else {
        done = merge_fields(r, c.p, rec, limit, budget - 1, tally);
    }
    if (!done) return nullptr;
    if (done != limit) [[unlikely]] {
        r.fail("delimited length exceeded");
        return nullptr;
    }
    return done;
}

// Sub-messages: the cursor's position goes to the nested decode and comes back from it.
template <class T>
[[gnu::always_inline]] inline bool nested(Cursor& c, T& rec, int budget, Tally<T>* tally, bool fresh) {
    const std::uint8_t* const next = merge_submessage(*c.r, c.p, rec, budget, tally, fresh);
    if (!next) return false;
    c.p = next;
    return true;
}

template <class T, std::size_t I>
[[gnu::always_inline]] inline bool merge_field(Cursor& c, T& rec, std::uint32_t wt, int budget, Tally<T>* tally) {
    using F = FieldAt<T, I>;
    auto& m = rec.*(std::get<I>(Schema<T>::fields).member);
    if constexpr (F::kind == Kind::RepeatedS32) {
        if (wt == LengthDelimited) {  // a packed run
            std::size_t len = 0;
            if (!c.length(len)) return false;
            const std::uint8_t* limit = c.p + len;
            while (c.p < limit) {
                std::uint64_t v = 0;
                if (!c.varint(v)) return false;
                m.push_back(unzigzag(static_cast<std::uint32_t>(v)));
            }
            if (c.p != limit) return c.r->fail("delimited length exceeded");
            return true;
        }
        if (!c.expect(wt, Varint)) return false;
        std::uint64_t v = 0;
        if (!c.varint(v)) return false;
        // A first element makes room for a few more: the allocator's smallest block holds them.
        if (m.capacity() == 0) m.reserve(4);
        m.push_back(unzigzag(static_cast<std::uint32_t>(v)));
        return true;
    } else if constexpr (wire_type_of<F>() == Varint) {
        if (!c.expect(wt, Varint)) return false;
        std::uint64_t v = 0;
        if (!c.varint(v)) return false;
        if constexpr (F::kind == Kind::S32)
            m = unzigzag(static_cast<std::uint32_t>(v));
        else if constexpr (F::kind == Kind::I32)
            m = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        else if constexpr (F::kind == Kind::U32)
            m = static_cast<std::uint32_t>(v);
        else if constexpr (F::kind == Kind::Bool)
            m = v != 0;
        else
            m = v;
        return true;
    } else {
        if (!c.expect(wt, LengthDelimited)) return false;
        if constexpr (F::kind == Kind::Message) {
            using Sub = typename F::member_type::value_type;
            Tally<Sub>* child = nullptr;
            if constexpr (holds_lists<F>()) {
                if (tally) child = &std::get<I>(tally->children);
            }
            bool const fresh = !m.has_value();
            return nested(c, m.get_or_emplace(), budget, child, fresh);
        } else if constexpr (F::kind == Kind::RepeatedMessage) {
            using Elem = typename F::member_type::value_type;
            return nested<Elem>(c, m.emplace_back(), budget, nullptr, true);
        } else {
            std::size_t len = 0;
            if (!c.length(len)) return false;
            const std::uint8_t* data = c.p;
            c.p += len;
            if constexpr (F::kind != Kind::Bytes) {
                if (!valid_utf8(data, len)) [[unlikely]]
                    return c.r->fail("invalid string value: data is not UTF-8 encoded");
            }
            if constexpr (F::kind == Kind::RepeatedString)
                m.emplace_back(reinterpret_cast<const char*>(data), len);
            else if constexpr (F::kind == Kind::String)
                m = std::string_view(reinterpret_cast<const char*>(data), len);
            else
                m = std::span<const std::uint8_t>(data, len);
            return true;
        }
    }
}

// Reads the fields of T up to `limit`: a known number goes to its field, anything else is
// skipped. An error gets the field's name on its path.
template <class T>
const std::uint8_t* merge_fields(Reader& r, const std::uint8_t* p, T& rec, const std::uint8_t* limit, int budget,
                                 Tally<T>* tally) {
    Cursor c{p, r.end, &r};
    while (c.p < limit) {
        std::uint32_t number, wt;
        if (!c.key(number, wt)) return nullptr;
        std::size_t const slot = slot_of<T>(number);
        if (slot == 0) {
            c.p = skip_value(r, c.p, wt, number, budget);
            if (!c.p) return nullptr;
            continue;
        }
        bool const ok = with_field<T>(
            slot, [&](auto I) __attribute__((always_inline)) { return merge_field<T, I>(c, rec, wt, budget, tally); });
        if (!ok) [[unlikely]] {
            r.error.path.push_back({Schema<T>::name, field_names<T>[slot - 1]});
            return nullptr;
        }
    }
    return c.p;
}

template <class T>
std::expected<T, DecodeError> decode(std::span<const std::uint8_t> bytes) {
    T rec;
    if (bytes.empty()) return rec;
    Reader r{bytes.data() + bytes.size(), {}};
    const std::uint8_t* done;
    if (bytes.size() >= count_threshold) {
        Tally<T> tally;
        count_entries(tally, bytes.data(), r.end);
        reserve_lists(rec, tally);
        done = merge_fields(r, bytes.data(), rec, r.end, recursion_budget, &tally);
    } else {
        done = merge_fields<T>(r, bytes.data(), rec, r.end, recursion_budget, nullptr);
    }
    if (!done) return std::unexpected(std::move(r.error));
    return rec;
}

}  // namespace

std::vector<std::uint8_t> encode_command_container(const CommandContainer& container) { return encode(container); }

std::vector<std::uint8_t> encode_server_message(const ServerMessage& message) { return encode(message); }

std::expected<ServerMessage, DecodeError> decode_server_message(std::span<const std::uint8_t> bytes) {
    return decode<ServerMessage>(bytes);
}

std::expected<CommandContainer, DecodeError> decode_command_container(std::span<const std::uint8_t> bytes) {
    return decode<CommandContainer>(bytes);
}

}  // namespace quillmere::cockatrice
