#include "shell/bridge_message.hpp"

#include <gtest/gtest.h>

namespace quillmere::shell {
namespace {

const std::string key_text(64, '7');
const InvokeKey key = InvokeKey::from_text(key_text);

std::string message(const nlohmann::json& fields) { return fields.dump(); }

TEST(BridgeMessage, WithoutTheRightKeyNothingOfItIsUsed) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"not JSON", "{cmd: 'x'"},
        {"not an object", message({"plugin:window|set_fullscreen", key_text})},
        {"no key", message({{"cmd", "plugin:window|set_fullscreen"}, {"args", {{"value", true}}}})},
        {"wrong key", message({{"cmd", "plugin:window|set_fullscreen"}, {"key", std::string(64, '8')}})},
        {"key as a number", message({{"cmd", "x"}, {"key", 7}})},
        {"null key", message({{"cmd", "x"}, {"key", nullptr}})},
        {"key without command is still checked first", message({{"key", "nope"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto parsed = parse_bridge_message(c.text, key);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().kind, BridgeRefusal::Kind::dropped);
    }
}

TEST(BridgeMessage, WithTheKeyABrokenRequestIsAnsweredWithAnError) {
    struct Case {
        const char* what;
        nlohmann::json fields;
    };
    const Case cases[] = {
        {"no command", {{"key", key_text}}},
        {"empty command", {{"cmd", ""}, {"key", key_text}}},
        {"command not a text", {{"cmd", 3}, {"key", key_text}}},
        {"arguments as a list", {{"cmd", "x"}, {"args", {1, 2}}, {"key", key_text}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto parsed = parse_bridge_message(message(c.fields), key);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().kind, BridgeRefusal::Kind::malformed);
        EXPECT_FALSE(parsed.error().error.empty());
    }
}

TEST(BridgeMessage, AcceptsARequestWithTheKey) {
    auto parsed = parse_bridge_message(message({{"cmd", "plugin:window|set_fullscreen"},
                                                {"args", {{"label", "main"}, {"value", true}}},
                                                {"key", key_text}}),
                                       key);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->name, "plugin:window|set_fullscreen");
    EXPECT_EQ(parsed->args, (nlohmann::json{{"label", "main"}, {"value", true}}));

    for (const char* args : {R"("args":null,)", ""}) {
        SCOPED_TRACE(args);
        parsed = parse_bridge_message(std::string(R"({"cmd":"x",)") + args + R"("key":")" + key_text + "\"}", key);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->args, nlohmann::json::object());
    }
}

TEST(BridgeScript, CarriesTheKeyAndTheLabelAsLiterals) {
    const std::string script = bridge_script(key, "main");
    EXPECT_NE(script.find("\"" + key_text + "\""), std::string::npos);
    EXPECT_NE(script.find("windowLabel: \"main\""), std::string::npos);
    // A label is written as a JSON string, so quotes in it cannot end the literal.
    EXPECT_NE(bridge_script(key, "a\"b").find(R"("a\"b")"), std::string::npos);
}

}  // namespace
}  // namespace quillmere::shell
