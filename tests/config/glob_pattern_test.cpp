/*
 * Table tests for GlobPattern: compile turns pattern text into a matcher whose matches tests the
 * whole text, and broken bracket sets are refused with a byte position and a message that quotes
 * the pattern.
 */
#include "config/glob_pattern.hpp"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

TEST(GlobPattern, MatchesWholeLabels) {
    struct Case {
        std::string_view pattern;
        std::string_view text;
        bool matches;
    };
    // Matching is exact on bytes and covers the whole text: * takes any run, including none, ?
    // takes exactly one byte, and [...] takes one byte from a set, with ! negating it and a-b
    // giving a range.
    const Case cases[] = {
        {"main", "main", true},
        {"main", "Main", false},  // case counts
        {"main", "main2", false},  // the whole label, not a prefix
        {"main", "", false},
        {"*", "", true},
        {"*", "anything", true},
        {"main*", "main-2", true},
        {"*-view", "main-view", true},
        {"*-view", "main-viewer", false},
        {"a*b*c", "aXbYbZc", true},  // backs up to the last star
        {"a*b*c", "aXbYbZ", false},
        {"m?in", "main", true},
        {"m?in", "min", false},
        {"win[0-9]", "win7", true},
        {"win[0-9]", "winx", false},
        {"win[!0-9]", "winx", true},
        {"win[!0-9]", "win7", false},
        {"[]]", "]", true},  // a "]" first in a set is a member
        {"[*]", "*", true},  // special bytes are literal inside a set
        {"[*]", "x", false},
        {"[a-]", "-", true},
        {"**a", "ba", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " vs " + std::string(c.text));
        const auto pattern = GlobPattern::compile(c.pattern);
        ASSERT_TRUE(pattern.has_value()) << pattern.error().message();
        EXPECT_EQ(pattern->matches(c.text), c.matches);
        EXPECT_EQ(pattern->text(), c.pattern);
    }
}

TEST(GlobPattern, RefusesBrokenSets) {
    struct Case {
        std::string_view pattern;
        std::size_t position;
        std::string_view message;
    };
    // An unclosed set reports the byte of its '[', while a reversed range reports the byte where
    // the range starts; "[]" is unclosed because a ']' right after '[' is a member.
    const Case cases[] = {
        {"[main", 0, "pattern \"[main\" does not compile at byte 0: unclosed set"},
        {"win[", 3, "pattern \"win[\" does not compile at byte 3: unclosed set"},
        {"[]", 0, "pattern \"[]\" does not compile at byte 0: unclosed set"},
        {"[z-a]", 1, "pattern \"[z-a]\" does not compile at byte 1: reversed range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto pattern = GlobPattern::compile(c.pattern);
        ASSERT_FALSE(pattern.has_value());
        EXPECT_EQ(pattern.error().position, c.position);
        EXPECT_EQ(pattern.error().message(), c.message);
    }
}

}  // namespace
}  // namespace quillmere
