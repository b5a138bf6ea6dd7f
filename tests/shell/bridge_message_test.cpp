/*
 * Tests parse_bridge_message and bridge_script against one fixed 64-digit key. The cases expect a
 * message to be used only when its text starts with the exact key field. Anything else is refused
 * as dropped, however large. A keyed message that is broken comes back as malformed with an error
 * text. message() builds texts in the order the page writes them, so the key leads.
 */
#include "shell/bridge_message.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quillmere::shell {
namespace {

// Sixty-four sevens; the cases below refuse 63 and 65 digits, so this length is treated as exact.
const std::string key_text(64, '7');
const InvokeKey key = InvokeKey::from_text(key_text);

// A message as the page's interface writes it: the key first, then the request's fields in order.
std::string message(const std::string& key_field, const nlohmann::ordered_json& fields) {
    nlohmann::ordered_json text{{"key", key_field}};
    // ordered_json keeps insertion order, so the key stays the first member and the fields follow
    // as given. Plain json would sort the members and move key after args and cmd.
    for (const auto& [name, value] : fields.items()) text[name] = value;
    return text.dump();
}
// Shorthand for a message carrying the right key.
std::string message(const nlohmann::ordered_json& fields) { return message(key_text, fields); }

TEST(BridgeMessage, WithoutTheRightKeyNothingOfItIsUsed) {
    struct Case {
        const char* what;
        std::string text;
    };
    // Every case expects dropped, not malformed: the key must come first, byte for byte. So a
    // space before it, a key after cmd, or a key of another type is refused before the request is
    // read.
    const Case cases[] = {
        {"not JSON", "{cmd: 'x'"},
        {"empty", ""},
        {"not an object", nlohmann::json{"plugin:window|set_fullscreen", key_text}.dump()},
        {"no key", nlohmann::json{{"cmd", "plugin:window|set_fullscreen"}, {"args", {{"value", true}}}}.dump()},
        {"wrong key", message(std::string(64, '8'), {{"cmd", "plugin:window|set_fullscreen"}})},
        {"key one digit short", message(std::string(63, '7'), {{"cmd", "x"}})},
        {"key one digit long", message(std::string(65, '7'), {{"cmd", "x"}})},
        {"key as a number", nlohmann::ordered_json{{"key", 7}, {"cmd", "x"}}.dump()},
        {"null key", nlohmann::ordered_json{{"key", nullptr}, {"cmd", "x"}}.dump()},
        {"key not first", nlohmann::ordered_json{{"cmd", "x"}, {"key", key_text}}.dump()},
        {"space before the key", R"({ "key":")" + key_text + R"(","cmd":"x"})"},
        {"key cut short at the end", R"({"key":")" + key_text},
        {"key without command is still checked first", message("nope", {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto parsed = parse_bridge_message(c.text, key);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().kind, BridgeRefusal::Kind::dropped);
    }
}

// A message without the key used to be parsed whole first: 64 MiB took 1.4 GiB and 15 s of the main
// thread. Now nothing of it is parsed, whatever its size and shape.
TEST(BridgeMessage, ALargeMessageWithoutTheKeyIsDroppedUnread) {
    // Each text is padded with 64 MiB of one character, so reading any of it would cost time and
    // memory.
    constexpr std::size_t size = 64 * 1024 * 1024;
    const auto padded = [](std::string_view head, char fill, std::string_view tail) {
        std::string text;
        text.reserve(head.size() + size + tail.size());
        text.append(head).append(size, fill).append(tail);
        return text;
    };
    // Three shapes: unclosed nesting with no key, the right key placed last, and a 64-digit key
    // that does not match. Each must be refused as dropped.
    const std::string texts[] = {
        padded(R"({"cmd":"x","args":{"a":)", '[', ""),
        padded(R"({"cmd":"x","args":{"a":")", 'a', R"("},"key":")" + key_text + R"("})"),
        padded(R"({"key":")" + std::string(64, '0') + R"(","cmd":"x","args":{"a":")", 'a', R"("}})"),
    };
    for (const std::string& text : texts) {
        const auto parsed = parse_bridge_message(text, key);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().kind, BridgeRefusal::Kind::dropped);
    }
}

TEST(BridgeMessage, WithTheKeyABrokenRequestIsAnsweredWithAnError) {
    // The limit is written into the expected error texts, so they follow max_bridge_message_size.
    const std::string limit = std::to_string(max_bridge_message_size);
    // The args text alone is max_bridge_message_size bytes long, so the whole message is over the
    // limit.
    std::string oversized = message({{"cmd", "x"}, {"args", {{"text", std::string(max_bridge_message_size, 'a')}}}});
    struct Case {
        const char* what;
        std::string text;
        std::string error;
    };
    // A cmd of the wrong type gets the same error as a missing one. The nested case expects the
    // size error rather than a parse failure.
    const Case cases[] = {
        {"no command", message({}), "invalid command message: no command name"},
        {"empty command", message({{"cmd", ""}}), "invalid command message: no command name"},
        {"command not a text", message({{"cmd", 3}}), "invalid command message: no command name"},
        {"arguments as a list", message({{"cmd", "x"}, {"args", {1, 2}}}),
         "invalid command message: arguments must be an object"},
        {"not JSON after the key", R"({"key":")" + key_text + R"(",cmd:x})", "invalid command message: not a JSON object"},
        {"larger than the limit", oversized, "invalid command message: larger than " + limit + " bytes"},
        {"deeply nested and larger than the limit",
         R"({"key":")" + key_text + R"(","cmd":"x","args":{"a":)" + std::string(max_bridge_message_size, '['),
         "invalid command message: larger than " + limit + " bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto parsed = parse_bridge_message(c.text, key);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().kind, BridgeRefusal::Kind::malformed);
        EXPECT_EQ(parsed.error().error, c.error);
    }
}

TEST(BridgeMessage, AcceptsARequestWithTheKey) {
    auto parsed = parse_bridge_message(
        message({{"cmd", "plugin:window|set_fullscreen"}, {"args", {{"label", "main"}, {"value", true}}}}), key);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->name, "plugin:window|set_fullscreen");
    EXPECT_EQ(parsed->args, (nlohmann::json{{"label", "main"}, {"value", true}}));

    // A null args and an absent args both give an empty object.
    for (const char* args : {R"(,"args":null)", ""}) {
        SCOPED_TRACE(args);
        parsed = parse_bridge_message(R"({"key":")" + key_text + R"(","cmd":"x")" + args + "}", key);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->args, nlohmann::json::object());
    }

    // Up to the limit a message is read.
    const std::string start = R"({"key":")" + key_text + R"(","cmd":"x","args":{"text":")";
    // start, the filler and the three closing characters "}} add up to exactly
    // max_bridge_message_size, which must still be accepted.
    const std::string text = start + std::string(max_bridge_message_size - start.size() - 3, 'a') + "\"}}";
    ASSERT_EQ(text.size(), max_bridge_message_size);
    parsed = parse_bridge_message(text, key);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->args["text"].get_ref<const std::string&>().size(), max_bridge_message_size - start.size() - 3);
}

TEST(BridgeScript, CarriesTheKeyAtTheStartOfEveryMessageAndTheLabelAsALiteral) {
    const std::string script = bridge_script(key, "main");
    // Each message the script sends is expected to begin with the key field, which is what
    // parse_bridge_message checks first.
    EXPECT_NE(script.find(R"('{"key":")" + key_text + R"(","cmd":')"), std::string::npos);
    EXPECT_NE(script.find("windowLabel: \"main\""), std::string::npos);
    // A label is written as a JSON string, so quotes in it cannot end the literal.
    EXPECT_NE(bridge_script(key, "a\"b").find(R"("a\"b")"), std::string::npos);
}

}  // namespace
}  // namespace quillmere::shell
