#include "shell/bridge_message.hpp"

namespace quillmere::shell {

namespace {

// Every message the interface writes begins with this, then the key's digits and a closing quote.
constexpr std::string_view key_opening = R"({"key":")";

BridgeRefusal malformed(std::string text) { return {BridgeRefusal::Kind::malformed, std::move(text)}; }

}  // namespace

std::expected<BridgeRequest, BridgeRefusal> parse_bridge_message(std::string_view text, const InvokeKey& key) {
    const auto dropped = std::unexpected(BridgeRefusal{BridgeRefusal::Kind::dropped, {}});
    // The key is read from its fixed place before anything else: a message without it costs the
    // same few comparisons however large it is, and nothing of it is parsed.
    const std::size_t key_size = key.text().size();
    if (!text.starts_with(key_opening) || text.size() < key_opening.size() + key_size + 1 ||
        text[key_opening.size() + key_size] != '"' || !key.matches(text.substr(key_opening.size(), key_size)))
        return dropped;
    if (text.size() > max_bridge_message_size)
        return std::unexpected(
            malformed("invalid command message: larger than " + std::to_string(max_bridge_message_size) + " bytes"));

    auto message = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!message.is_object()) return std::unexpected(malformed("invalid command message: not a JSON object"));
    const auto cmd = message.find("cmd");
    if (cmd == message.end() || !cmd->is_string() || cmd->get_ref<const std::string&>().empty())
        return std::unexpected(malformed("invalid command message: no command name"));
    BridgeRequest request{cmd->get<std::string>(), nlohmann::json::object()};
    if (const auto args = message.find("args"); args != message.end() && !args->is_null()) {
        if (!args->is_object()) return std::unexpected(malformed("invalid command message: arguments must be an object"));
        request.args = std::move(*args);
    }
    return request;
}

std::string bridge_script(const InvokeKey& key, std::string_view window_label) {
    // The key lives only in this closure; page scripts reach it through invoke, other frames never
    // receive this script. Everything invoke calls with the key (the handler and its postMessage,
    // JSON) is captured now, before any page script runs, so a later replacement of
    // JSON.stringify, a toJSON method or postMessage never sees it: the arguments are written on
    // their own and joined to the key as text. The key comes first, where the shell reads it.
    const std::string label = nlohmann::json(std::string(window_label)).dump();
    return R"JS((() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.)JS" +
           std::string(bridge_handler_name) + R"JS(;
  if (!handler || window.__QUILLMERE__) return;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const toText = String;
  const post = handler.postMessage.bind(handler);
  const reject = Promise.reject.bind(Promise);
  const head = '{"key":")JS" +
           key.text() + R"JS(","cmd":';
  const invoke = (cmd, args) => {
    let message;
    try {
      const argsText = args === undefined ? '{}' : stringify(args);
      message = head + stringify(toText(cmd)) + (argsText === undefined ? '' : ',"args":' + argsText) + '}';
    } catch (error) {
      return reject(error);
    }
    return post(message).then((text) => (typeof text === 'string' ? parse(text) : text));
  };
  Object.defineProperty(window, '__QUILLMERE__', {
    value: Object.freeze({ invoke, windowLabel: )JS" +
           label + R"JS( }),
    writable: false, configurable: false, enumerable: false,
  });
})();
)JS";
}

}  // namespace quillmere::shell
