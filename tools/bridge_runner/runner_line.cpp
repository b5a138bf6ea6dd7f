#include "runner_line.hpp"

#include "bridge/json_writer.hpp"
#include "cockatrice/connection/secret_string.hpp"

#include <algorithm>

namespace quillmere::bridge_runner {

using nlohmann::json;

std::optional<std::expected<RunnerCall, RunnerLineError>> read_runner_line(std::string& line) {
    if (std::all_of(line.begin(), line.end(), [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; }))
        return std::nullopt;
    json value;
    std::optional<std::size_t> bad_byte;
    try {
        value = json::parse(line);
    } catch (const json::parse_error& error) {
        bad_byte = error.byte;  // the parser's own message is not repeated: it quotes the line
    }
    cockatrice::connection::wipe_string(line);
    if (bad_byte)
        return std::unexpected(
            RunnerLineError{nullptr, "malformed line: not valid JSON (at byte " + std::to_string(*bad_byte) + ")"});
    if (!value.is_object())
        return std::unexpected(RunnerLineError{nullptr, "malformed line: expected a JSON object with \"id\", \"cmd\" and \"args\""});
    auto& members = value.get_ref<json::object_t&>();
    RunnerCall call;
    if (auto it = members.find("id"); it != members.end()) call.id = std::move(it->second);
    const auto cmd = members.find("cmd");
    if (cmd == members.end() || !cmd->second.is_string())
        return std::unexpected(RunnerLineError{std::move(call.id), "malformed line: \"cmd\" must be a text"});
    call.cmd = std::move(cmd->second.get_ref<std::string&>());
    if (auto args = members.find("args"); args != members.end()) {
        if (!args->second.is_object())
            return std::unexpected(RunnerLineError{std::move(call.id), "malformed line: \"args\" must be an object"});
        call.args = std::move(args->second);
    } else {
        call.args = json::object();
    }
    return call;
}

std::string answer_line(const json& id, const bridge::CommandAnswer& answer) {
    std::string line = "{\"id\":";
    line += id.dump(-1, ' ', false, json::error_handler_t::replace);
    if (answer) {
        line += ",\"ok\":";
        line += *answer;
    } else {
        line += ",\"error\":";
        line += bridge::json_string(answer.error());
    }
    line += "}";
    return line;
}

}  // namespace quillmere::bridge_runner
