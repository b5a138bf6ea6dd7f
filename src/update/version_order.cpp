/*
 * Orders semantic versions and writes them as text. compare_versions compares major, minor and
 * patch in turn, then the pre-release text, then the build text, and the first difference decides.
 * Both texts are split at dots into identifiers. Identifiers made only of digits compare as
 * numbers of any length and rank below other identifiers; other identifiers compare byte by byte.
 * When every shared identifier ties, the shorter list ranks lower. The two text comparers differ
 * only on an empty text and on numbers that differ only in leading zeros.
 */
#include "update/version_order.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

namespace quillmere::update {
namespace {

// Splits at every dot and keeps empty pieces: "1..a" gives "1", "", "a", and an empty text gives
// one empty identifier. Both callers pass non-empty texts only.
std::vector<std::string_view> identifiers(std::string_view text) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto dot = text.find('.');
        parts.push_back(text.substr(0, dot));
        if (dot == std::string_view::npos) return parts;
        text.remove_prefix(dot + 1);
    }
}

// An empty identifier is not numeric, so it falls to the byte-by-byte branch.
bool digits_only(std::string_view s) {
    return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

// Two digit strings as numbers of any size: leading zeros skipped, then length, then bytes.
std::strong_ordering compare_numbers(std::string_view a, std::string_view b) {
    // "007" strips to "7". A string of zeros strips to empty, so "0" and "000" compare equal here.
    const auto strip = [](std::string_view s) {
        const auto first = s.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view{} : s.substr(first);
    };
    const auto x = strip(a), y = strip(b);
    // Without leading zeros, the longer string is the larger number: "10" against "9" compares
    // sizes 2 and 1 and gives greater. Equal sizes compare byte by byte, which follows numeric
    // order for digits.
    if (x.size() != y.size()) return x.size() <=> y.size();
    return x.compare(y) <=> 0;
}

std::strong_ordering compare_pre_release(std::string_view a, std::string_view b) {
    // A version with no pre-release ranks above one that has it: a empty and b "alpha" give true
    // <=> false, which is greater.
    if (a.empty() || b.empty()) return a.empty() <=> b.empty();  // none ranks above any
    const auto xs = identifiers(a), ys = identifiers(b);
    for (std::size_t i = 0; i < std::min(xs.size(), ys.size()); ++i) {
        const bool xn = digits_only(xs[i]), yn = digits_only(ys[i]);
        std::strong_ordering order = std::strong_ordering::equal;
        // In "alpha.1" against "alpha.beta", index 1 pairs a numeric identifier with a non-numeric
        // one, so the first is less.
        if (xn && yn)
            order = compare_numbers(xs[i], ys[i]);
        else if (xn != yn)
            order = xn ? std::strong_ordering::less : std::strong_ordering::greater;
        else
            order = xs[i].compare(ys[i]) <=> 0;
        if (order != 0) return order;
    }
    // All shared identifiers tie, so length decides: "alpha" is less than "alpha.1".
    return xs.size() <=> ys.size();
}

std::strong_ordering compare_build(std::string_view a, std::string_view b) {
    // Here the empty side is lower, unlike the pre-release rule: "" against "x" gives less.
    if (a.empty() || b.empty())
        return a.empty() ? (b.empty() ? std::strong_ordering::equal : std::strong_ordering::less) : std::strong_ordering::greater;
    const auto xs = identifiers(a), ys = identifiers(b);
    for (std::size_t i = 0; i < std::min(xs.size(), ys.size()); ++i) {
        const bool xn = digits_only(xs[i]), yn = digits_only(ys[i]);
        std::strong_ordering order = std::strong_ordering::equal;
        if (xn && yn) {
            order = compare_numbers(xs[i], ys[i]);
            // "01" and "1" are equal as numbers, but size 2 against 1 makes "01" greater. Distinct
            // strings therefore never compare equal.
            if (order == 0) order = xs[i].size() <=> ys[i].size();  // more leading zeros is greater
        } else if (xn != yn) {
            order = xn ? std::strong_ordering::less : std::strong_ordering::greater;
        } else {
            order = xs[i].compare(ys[i]) <=> 0;
        }
        if (order != 0) return order;
    }
    return xs.size() <=> ys.size();
}

}  // namespace

// 1.2.3 against 1.10.0 stops at minor: 2 < 10 gives less, before any text is looked at.
std::strong_ordering compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
    if (auto c = a.major <=> b.major; c != 0) return c;
    if (auto c = a.minor <=> b.minor; c != 0) return c;
    if (auto c = a.patch <=> b.patch; c != 0) return c;
    if (auto c = compare_pre_release(a.preRelease, b.preRelease); c != 0) return c;
    return compare_build(a.build, b.build);
}

// Major 1, minor 2, patch 3 with pre-release "rc.1" and build "7" gives "1.2.3-rc.1+7". An empty
// part leaves out its separator as well.
std::string version_text(const SemanticVersion& v) {
    std::string text = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
    if (!v.preRelease.empty()) text += "-" + v.preRelease;
    if (!v.build.empty()) text += "+" + v.build;
    return text;
}

}  // namespace quillmere::update
