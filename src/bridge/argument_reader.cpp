/*
 * Reads the bridge's command arguments from JSON values into typed records, writing failures as
 * "invalid type: <found>, expected <what>", "invalid value: …", "missing field …" or "invalid
 * length …". Each record type has a table of Field entries; read_record walks a JSON object by key
 * or a JSON array by position and calls each field's reader, which uses the scalar readers below.
 * String readers move the text out of the JSON value, so an argument is read once.
 */
#include "bridge/argument_reader.hpp"

#include "bridge/json_writer.hpp"
#include "cockatrice/protocol/server_host.hpp"

#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <limits>
#include <string_view>
#include <utility>

namespace quillmere::bridge {

using nlohmann::json;
namespace connection = cockatrice::connection;

namespace {

constexpr std::string_view u16_text = "an unsigned 16-bit integer";
constexpr std::string_view u32_text = "an unsigned 32-bit integer";
constexpr std::string_view i32_text = "a signed 32-bit integer";

// The found side comes from found_text, e.g. true read as text gives "invalid type: boolean
// `true`, expected a string".
std::unexpected<std::string> invalid_type(const json& found, std::string_view expected) {
    return std::unexpected("invalid type: " + found_text(found) + ", expected " + std::string(expected));
}

// A float in plain decimal with at least one digit after the point, from its shortest round-trip
// digits: 3 -> "3.0", 1e21 -> "1000000000000000000000.0", 2.5e-7 -> "0.00000025".
std::string plain_float(double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    std::string_view text(buffer, end);
    std::string out;
    if (text.starts_with('-')) {
        out.push_back('-');
        text.remove_prefix(1);
    }
    // For 123.45 the scientific text is "1.2345e+02": digits "12345", exponent 2, three digits
    // before the point, giving "123.45". A one-digit mantissa such as "1e+21" has no point to
    // drop.
    const auto e = text.find('e');
    std::string digits;
    for (const char c : text.substr(0, e))
        if (c != '.') digits.push_back(c);
    int exponent = 0;
    std::string_view exponent_text = text.substr(e + 1);
    if (exponent_text.starts_with('+')) exponent_text.remove_prefix(1);
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
    const int point = exponent + 1;  // digits before the decimal point
    if (point <= 0) {
        out.append("0.").append(static_cast<std::size_t>(-point), '0').append(digits);
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        out.append(digits).append(static_cast<std::size_t>(point) - digits.size(), '0').append(".0");
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point)).append(".").append(digits, static_cast<std::size_t>(point));
    }
    return out;
}

template <class T>
ReadResult<T> read_integer(const json& value, std::string_view type) {
    // Unsigned JSON numbers are tested first because is_number_integer is also true for them, and
    // reading a value above the int64 range as int64 would wrap it.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            return std::unexpected("invalid value: integer `" + std::to_string(n) + "`, expected " + std::string(type));
        return static_cast<T>(n);
    }
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        // For unsigned T the minimum is 0, so every negative fails: -1 as a port gives "invalid
        // value: integer `-1`, expected an unsigned 16-bit integer". The upper test compares as
        // unsigned, and only for positive n.
        if (n < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            (n > 0 && static_cast<std::uint64_t>(n) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
            return std::unexpected("invalid value: integer `" + std::to_string(n) + "`, expected " + std::string(type));
        return static_cast<T>(n);
    }
    // Floats, even whole ones such as 3.0, are refused by type, not by range.
    return invalid_type(value, type);
}

// One field of a record: its key, whether it must be given, and how it is read into the record.
template <class Record>
struct Field {
    std::string_view key;
    bool required;
    // Takes the JSON value by non-const reference so string fields can move their text out.
    ReadResult<void> (*read)(json& value, Record& record);
};

template <class Record, std::size_t N>
ReadResult<Record> read_record(json& value, std::string_view name, const std::array<Field<Record>, N>& fields) {
    // Value-initialised, so an optional field left out keeps that default.
    Record record{};
    if (value.is_object()) {
        std::bitset<N> given;
        // The object is held sorted by key, so this visits the members in ascending byte order.
        for (auto& [key, member] : value.get_ref<json::object_t&>()) {
            for (std::size_t i = 0; i < N; ++i) {
                if (key != fields[i].key) continue;
                if (auto read = fields[i].read(member, record); !read) return std::unexpected(std::move(read.error()));
                given.set(i);
                break;
            }
        }
        for (std::size_t i = 0; i < N; ++i)
            if (!given[i] && fields[i].required) return std::unexpected("missing field `" + std::string(fields[i].key) + "`");
        return record;
    }
    if (value.is_array()) {
        auto& elements = value.get_ref<json::array_t&>();
        // Array form is positional in the order of the field table; missing trailing elements are
        // allowed only for optional fields: ["bob"] is a whole LoginCredentials, while ["h"] for
        // ServerProfile fails at the port with "invalid length 1, expected struct ServerProfile
        // with 3 elements".
        for (std::size_t i = 0; i < N; ++i) {
            if (i < elements.size()) {
                if (auto read = fields[i].read(elements[i], record); !read) return std::unexpected(std::move(read.error()));
            } else if (fields[i].required) {
                return std::unexpected("invalid length " + std::to_string(elements.size()) + ", expected struct " +
                                       std::string(name) + " with " + std::to_string(N) + " elements");
            }
        }
        // Checked only after every field is read, so a bad element's error wins over the length
        // error.
        if (elements.size() > N)
            return std::unexpected("invalid length " + std::to_string(elements.size()) + ", expected fewer elements in array");
        return record;
    }
    // Anything but an object or array, such as a string or number, fails as "expected struct
    // <name>".
    return invalid_type(value, "struct " + std::string(name));
}

// Field readers: each reads one value into its member of the record.
template <auto Member>
ReadResult<void> text_field(json& value, auto& record) {
    // Member is a pointer to a record member, so one template serves every text field of every
    // table.
    auto text = read_text(value);
    if (!text) return std::unexpected(std::move(text.error()));
    record.*Member = std::move(*text);
    return {};
}

template <auto Member>
ReadResult<void> secret_field(json& value, auto& record) {
    // As text_field, but the text is wrapped in a SecretString.
    auto text = read_secret_text(value);
    if (!text) return std::unexpected(std::move(text.error()));
    record.*Member = std::move(*text);
    return {};
}

// A host is refused before anything connects when the connection could not use it: the reading is
// the connection's own, so the host checked is the host connected to. An empty host is the
// connection's to refuse.
ReadResult<void> host_field(json& value, cockatrice::ServerProfile& profile) {
    // The text is stored before it is checked; on failure the error travels back through
    // read_record, which discards the record.
    if (auto read = text_field<&cockatrice::ServerProfile::host>(value, profile); !read) return read;
    const auto host = cockatrice::read_server_host(profile.host);
    // Of the host reading's errors only EmptyHost is let through; any other becomes this field's
    // error text.
    if (!host && !host.error().is<cockatrice::CockatriceError::EmptyHost>()) return std::unexpected(host.error().text());
    return {};
}
ReadResult<void> port_field(json& value, cockatrice::ServerProfile& profile) {
    // read_u16 bounds the port to 0–65535; 0 is accepted.
    auto port = read_u16(value);
    if (!port) return std::unexpected(std::move(port.error()));
    profile.port = *port;
    return {};
}
ReadResult<void> transport_field(json& value, cockatrice::ServerProfile& profile) {
    auto transport = read_transport_preference(value);
    if (!transport) return std::unexpected(std::move(transport.error()));
    profile.transport = *transport;
    return {};
}

// The table's order is also the array form's element order: [host, port, transport].
const std::array<Field<cockatrice::ServerProfile>, 3> server_profile_fields{{
    {"host", true, host_field},
    {"port", true, port_field},
    {"transport", false, transport_field},
}};

const std::array<Field<connection::LoginCredentials>, 2> login_fields{{
    {"userName", true, text_field<&connection::LoginCredentials::userName>},
    {"password", false, secret_field<&connection::LoginCredentials::password>},
}};

const std::array<Field<connection::ActivationRequest>, 2> activation_fields{{
    {"userName", true, text_field<&connection::ActivationRequest::userName>},
    {"token", true, text_field<&connection::ActivationRequest::token>},
}};

// Array form: [userName, password, email, country, realName]; only the first two are required.
const std::array<Field<connection::RegistrationRequest>, 5> registration_fields{{
    {"userName", true, text_field<&connection::RegistrationRequest::userName>},
    {"password", true, secret_field<&connection::RegistrationRequest::password>},
    {"email", false, text_field<&connection::RegistrationRequest::email>},
    {"country", false, text_field<&connection::RegistrationRequest::country>},
    {"realName", false, text_field<&connection::RegistrationRequest::realName>},
}};

// Fixed text, kept apart from parse_transport_preference, so it changes only by hand here.
constexpr std::string_view transport_variants = "one of `auto`, `tcp`, `ws`, `wss`";

ReadResult<cockatrice::TransportPreference> transport_variant(std::string_view name) {
    if (auto preference = cockatrice::parse_transport_preference(name)) return *preference;
    return std::unexpected("unknown variant `" + std::string(name) + "`, expected " + std::string(transport_variants));
}

}  // namespace

// Floats go through plain_float, so 3.0 reads as `3.0`; the discarded kind breaks out and is
// reported as "null".
std::string found_text(const json& value) {
    switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case json::value_t::number_float: return "floating point `" + plain_float(value.get<double>()) + "`";
    case json::value_t::string: return "string " + json_string(value.get_ref<const std::string&>());
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    case json::value_t::binary: return "byte array";
    case json::value_t::discarded: break;
    }
    return "null";
}

ReadResult<std::string> read_text(json& value) {
    // Moves the string out, leaving the JSON value holding a moved-from string; the same argument
    // cannot be read twice.
    if (!value.is_string()) return invalid_type(value, "a string");
    return std::move(value.get_ref<std::string&>());
}

ReadResult<connection::SecretString> read_secret_text(json& value) {
    if (!value.is_string()) return invalid_type(value, "a string");
    return connection::SecretString(std::move(value.get_ref<std::string&>()));
}

ReadResult<bool> read_boolean(const json& value) {
    if (!value.is_boolean()) return invalid_type(value, "a boolean");
    return value.get<bool>();
}

ReadResult<std::uint16_t> read_u16(const json& value) { return read_integer<std::uint16_t>(value, u16_text); }
ReadResult<std::uint32_t> read_u32(const json& value) { return read_integer<std::uint32_t>(value, u32_text); }
ReadResult<std::int32_t> read_i32(const json& value) { return read_integer<std::int32_t>(value, i32_text); }

ReadResult<cockatrice::TransportPreference> read_transport_preference(const json& value) {
    // Accepts the name as a string or as a map with that name as its one key and null as value:
    // "tcp" and {"tcp": null} read the same. An empty or two-key map fails on its size; {"tcp": 1}
    // fails with "expected unit".
    if (value.is_string()) return transport_variant(value.get_ref<const std::string&>());
    if (value.is_object()) {
        if (value.size() != 1) return std::unexpected(std::string("invalid value: map, expected map with a single key"));
        const auto& [key, unit] = *value.get_ref<const json::object_t&>().begin();
        auto preference = transport_variant(key);
        if (!preference) return preference;
        if (!unit.is_null()) return invalid_type(unit, "unit");
        return preference;
    }
    return invalid_type(value, "string or map");
}

ReadResult<cockatrice::ServerProfile> read_server_profile(json& value) {
    // The name given here appears in errors, e.g. "invalid type: …, expected struct
    // ServerProfile".
    return read_record(value, "ServerProfile", server_profile_fields);
}

ReadResult<connection::LoginCredentials> read_login_credentials(json& value) {
    return read_record(value, "LoginCredentials", login_fields);
}

ReadResult<connection::RegistrationRequest> read_registration_request(json& value) {
    return read_record(value, "RegistrationRequest", registration_fields);
}

ReadResult<connection::ActivationRequest> read_activation_request(json& value) {
    return read_record(value, "ActivationRequest", activation_fields);
}

}  // namespace quillmere::bridge
