/*
 * Checks InvokeKey. generate gives 64 lowercase hex digits that differ from call to call, and
 * matches accepts only the key's exact text, refusing every near miss. An empty key matches
 * nothing.
 */
#include "shell/invoke_key.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quillmere::shell {
namespace {

TEST(InvokeKey, IsFreshRandomHexAtEveryStart) {
    const auto a = InvokeKey::generate();
    const auto b = InvokeKey::generate();
    EXPECT_EQ(a.text().size(), 64u);
    EXPECT_EQ(a.text().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a.text(), b.text());
    EXPECT_TRUE(a.matches(a.text()));
    EXPECT_FALSE(a.matches(b.text()));
}

TEST(InvokeKey, RefusesEveryNearMiss) {
    // The key is 64 copies of one digit, so each candidate below changes just one thing about it.
    const std::string key(64, 'a');
    const auto invoke_key = InvokeKey::from_text(key);
    struct Case {
        const char* what;
        std::string candidate;
    };
    // The NUL case keeps the length at 64, so only a comparison of the bytes themselves can refuse
    // it.
    const Case cases[] = {
        {"empty", ""},
        {"a prefix", key.substr(0, 63)},
        {"one more digit", key + "a"},
        {"first digit differs", "b" + key.substr(1)},
        {"last digit differs", key.substr(0, 63) + "b"},
        {"upper case", std::string(64, 'A')},
        {"embedded NUL", std::string(63, 'a') + std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(invoke_key.matches(c.candidate));
    }
    EXPECT_TRUE(invoke_key.matches(key));
}

// Even an empty candidate is refused when the key itself is empty.
TEST(InvokeKey, AnEmptyKeyMatchesNothing) { EXPECT_FALSE(InvokeKey::from_text("").matches("")); }

}  // namespace
}  // namespace quillmere::shell
