#pragma once

#include "shell/plugin.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillmere::shell {

/// What the program can set on the update plugin in code; the defaults set nothing.
struct UpdaterOptions {
    std::vector<std::pair<std::string, std::string>> headers;  // extra request headers
    std::optional<std::string> target;  // overrides the platform key
    std::optional<std::chrono::milliseconds> timeout;  // none: the client's own
};

/// The update plugin. It offers the page no commands; the update task takes its settings from it.
class UpdaterPlugin final : public Plugin {
public:
    explicit UpdaterPlugin(UpdaterOptions options = {}) : options_(std::move(options)) {}

    std::string_view name() const noexcept override { return "updater"; }
    std::expected<void, std::string> initialize(const nlohmann::ordered_json& settings) override;

    const UpdaterOptions& options() const noexcept { return options_; }
    /// The "updater" entry of the settings' plugin map, as it was when the shell was built.
    const nlohmann::ordered_json& settings() const noexcept { return settings_; }

private:
    UpdaterOptions options_;
    nlohmann::ordered_json settings_;
};

}  // namespace quillmere::shell
