/*
 * Parses an RFC 3339 timestamp into UTC seconds, a nanosecond fraction and the offset in minutes.
 * Fixed positions are read first: the date at 0 and the time at 11. A fraction of any length
 * follows, then the offset, and any character left over is refused.
 */
#include "update/rfc3339.hpp"

namespace quillmere::update {
namespace {

// Reads exactly `count` digits at `at`; -1 when they are not all there.
int digits(std::string_view text, std::size_t at, std::size_t count) {
    // Running past the end also gives -1, so every field can be tested with one sign check.
    if (at + count > text.size()) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool at(std::string_view text, std::size_t i, char c) { return i < text.size() && text[i] == c; }

}  // namespace

std::expected<Rfc3339Time, std::string> parse_rfc3339(std::string_view text) {
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    if (year < 0 || !at(text, 4, '-') || month < 0 || !at(text, 7, '-') || day < 0) return std::unexpected("invalid date");
    if (text.size() == 10) return std::unexpected("a date without a time");
    if (!at(text, 10, 'T') && !at(text, 10, 't')) return std::unexpected("expected \"T\" between date and time");
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (hour < 0 || !at(text, 13, ':') || minute < 0 || !at(text, 16, ':') || second < 0) return std::unexpected("invalid time");

    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    // date.ok() refuses impossible dates, such as day 31 of a 30-day month or day 29 of February
    // in a year that is not a leap year.
    if (!date.ok()) return std::unexpected("date out of range");
    // A leap second is allowed only as the last second of a minute 59.
    if (hour > 23 || minute > 59 || second > 60 || (second == 60 && minute != 59)) return std::unexpected("time out of range");

    std::size_t i = 19;
    std::uint32_t nanoseconds = 0;
    if (at(text, i, '.')) {
        ++i;
        const std::size_t start = i;
        std::uint32_t scale = 100'000'000;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // Each digit is weighted by a falling power of ten. For example, .25 gives 2 times
            // 100,000,000 plus 5 times 10,000,000, which is 250,000,000. After nine digits the
            // scale is 0.
            nanoseconds += static_cast<std::uint32_t>(text[i] - '0') * scale;
            scale /= 10;  // digits past nanoseconds are read and dropped
            ++i;
        }
        if (i == start) return std::unexpected("empty fraction of a second");
    }

    int offset = 0;
    if (at(text, i, 'Z') || at(text, i, 'z')) {
        ++i;
    } else if (at(text, i, '+') || at(text, i, '-')) {
        const int sign = text[i] == '-' ? -1 : 1;
        const int oh = digits(text, i + 1, 2);
        const int om = digits(text, i + 4, 2);
        if (oh < 0 || !at(text, i + 3, ':') || om < 0) return std::unexpected("invalid offset");
        if (oh > 23 || om > 59) return std::unexpected("offset out of range");
        // The offset keeps its sign in minutes: +05:30 gives 330 and -08:00 gives -480. -00:00 is
        // taken as 0.
        offset = sign * (oh * 60 + om);
        i += 6;
    } else {
        return std::unexpected("missing offset");
    }
    if (i != text.size()) return std::unexpected("trailing characters");

    const auto local =
        std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute) + std::chrono::seconds(second);
    // Subtracting the offset turns local time into UTC: 12:00:00+05:30 becomes 06:30:00 UTC.
    return Rfc3339Time{local - std::chrono::minutes(offset), nanoseconds, offset};
}

}  // namespace quillmere::update
