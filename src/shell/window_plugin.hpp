#pragma once

#include "shell/plugin.hpp"

namespace quillmere::shell {

/// The window plugin: the page's queries and changes of the window that shows it. Of its commands
/// this platform offers the fullscreen query and setter; every other granted name is "not found".
///
///   is_fullscreen  {label?}         -> true while the window is fullscreen
///   set_fullscreen {label?, value}  -> null, once the window has taken the state
///
/// `label` names the target window; without it the calling window is meant.
class WindowPlugin final : public Plugin {
public:
    std::string_view name() const noexcept override { return "window"; }
    bool handle(std::string_view command, Invocation& invocation, const AppHandle& app) override;
};

}  // namespace quillmere::shell
