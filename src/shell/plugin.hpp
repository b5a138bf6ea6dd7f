#pragma once

#include "shell/invocation.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace quillmere::shell {

class AppHandle;

/// A part of the shell that commands named "plugin:<name>|<command>" reach once the authority has
/// granted them.
class Plugin {
public:
    virtual ~Plugin() = default;
    /// The name in the commands' "plugin:<name>|" prefix and in the settings' plugin map.
    virtual std::string_view name() const noexcept = 0;
    /// Once, while the shell is built, with the plugin's entry of the settings' plugin map (null when
    /// there is none). An error stops the build.
    virtual std::expected<void, std::string> initialize(const nlohmann::ordered_json& settings) {
        (void)settings;
        return {};
    }
    /// Runs one granted command on the main thread and answers it through the invocation's responder.
    /// False when the plugin has no such command; the shell then answers that it was not found.
    virtual bool handle(std::string_view command, Invocation& invocation, const AppHandle& app) {
        (void)command, (void)invocation, (void)app;
        return false;
    }
};

/// A core plugin whose commands this platform does not offer: the authority still decides its
/// names, and every granted one is answered "not found".
class CorePlugin final : public Plugin {
public:
    explicit CorePlugin(std::string_view name) : name_(name) {}
    std::string_view name() const noexcept override { return name_; }

private:
    std::string_view name_;
};

}  // namespace quillmere::shell
