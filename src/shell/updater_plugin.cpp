/*
 * Keeps the updater's settings entry, which must be null or a JSON object; any other type stops
 * the build.
 */
#include "shell/updater_plugin.hpp"

namespace quillmere::shell {

std::expected<void, std::string> UpdaterPlugin::initialize(const nlohmann::ordered_json& settings) {
    if (!settings.is_null() && !settings.is_object())
        return std::unexpected(std::string("the updater settings must be an object"));
    settings_ = settings;
    return {};
}

}  // namespace quillmere::shell
