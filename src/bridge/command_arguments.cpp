#include "bridge/command_arguments.hpp"

#include "cockatrice/connection/secret_string.hpp"

#include <openssl/crypto.h>

#include <vector>

namespace quillmere::bridge {

nlohmann::json* CommandArguments::find(std::string_view key) noexcept {
    auto* object = std::get_if<nlohmann::json>(&payload_);
    // A payload that is not an object has no keys: every argument is then missing.
    if (!object || !object->is_object()) return nullptr;
    auto& members = object->get_ref<nlohmann::json::object_t&>();
    const auto it = members.find(key);
    return it == members.end() ? nullptr : &it->second;
}

std::string CommandArguments::missing_text(std::string_view key) const {
    if (std::holds_alternative<RawPayload>(payload_))
        return "command " + std::string(command_) + " expected a value for key " + std::string(key) +
               " but the IPC call used a bytes payload";
    return "command " + std::string(command_) + " missing required key " + std::string(key);
}

std::string CommandArguments::invalid_text(std::string_view key, std::string_view reader_error) const {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command_) + "`: " + std::string(reader_error);
}

void wipe_payload(CommandPayload& payload) {
    if (auto* raw = std::get_if<RawPayload>(&payload)) {
        if (!raw->bytes.empty()) OPENSSL_cleanse(raw->bytes.data(), raw->bytes.size());
        return;
    }
    auto& root = std::get<nlohmann::json>(payload);
    if (root.empty() && !root.is_string()) return;  // null, an empty object or array: nothing to wipe
    // Walked with a stack of its own: the page decides how deeply its arguments nest.
    std::vector<nlohmann::json*> pending{&root};
    while (!pending.empty()) {
        nlohmann::json* value = pending.back();
        pending.pop_back();
        if (value->is_string()) {
            cockatrice::connection::wipe_string(value->get_ref<std::string&>());
        } else if (value->is_array()) {
            for (auto& element : value->get_ref<nlohmann::json::array_t&>()) pending.push_back(&element);
        } else if (value->is_object()) {
            for (auto& [key, member] : value->get_ref<nlohmann::json::object_t&>()) pending.push_back(&member);
        }
    }
}

}  // namespace quillmere::bridge
