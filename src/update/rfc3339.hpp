#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace quillmere::update {

/// A point in time read from RFC 3339 text: whole seconds in UTC, the fraction, and the offset.
struct Rfc3339Time {
    std::chrono::sys_seconds utc;
    std::uint32_t nanoseconds = 0;
    std::int32_t offset_minutes = 0;
    bool operator==(const Rfc3339Time&) const = default;
};

/// Reads "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)" ("t" and "z" also in lower case). A date
/// alone, a missing offset or a field out of range is an error naming what is wrong.
std::expected<Rfc3339Time, std::string> parse_rfc3339(std::string_view text);

}  // namespace quillmere::update
