#include "shell/bridge_message.hpp"

namespace quillmere::shell {

std::expected<BridgeRequest, BridgeRefusal> parse_bridge_message(std::string_view text, const InvokeKey& key) {
    const auto dropped = std::unexpected(BridgeRefusal{BridgeRefusal::Kind::dropped, {}});
    auto message = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!message.is_object()) return dropped;
    const auto key_it = message.find("key");
    if (key_it == message.end() || !key_it->is_string() || !key.matches(key_it->get_ref<const std::string&>()))
        return dropped;

    const auto cmd = message.find("cmd");
    if (cmd == message.end() || !cmd->is_string() || cmd->get_ref<const std::string&>().empty())
        return std::unexpected(
            BridgeRefusal{BridgeRefusal::Kind::malformed, "invalid command message: no command name"});
    BridgeRequest request{cmd->get<std::string>(), nlohmann::json::object()};
    if (const auto args = message.find("args"); args != message.end() && !args->is_null()) {
        if (!args->is_object())
            return std::unexpected(
                BridgeRefusal{BridgeRefusal::Kind::malformed, "invalid command message: arguments must be an object"});
        request.args = std::move(*args);
    }
    return request;
}

std::string bridge_script(const InvokeKey& key, std::string_view window_label) {
    // The key lives only in this closure; page scripts reach it through invoke, other frames never
    // receive this script. Everything invoke calls with the key (the handler and its postMessage,
    // JSON) is captured now, before any page script runs, so a later replacement of
    // JSON.stringify, a toJSON method or postMessage never sees it: the arguments are written on
    // their own and the key is joined to them as text.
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
  const tail = ',"key":")JS" + key.text() + R"JS("}';
  const invoke = (cmd, args) => {
    let head;
    try {
      const argsText = args === undefined ? '{}' : stringify(args);
      head = '{"cmd":' + stringify(toText(cmd)) + (argsText === undefined ? '' : ',"args":' + argsText);
    } catch (error) {
      return reject(error);
    }
    return post(head + tail).then((text) => (typeof text === 'string' ? parse(text) : text));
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
