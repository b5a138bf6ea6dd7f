#pragma once

#include "shell/application_context.hpp"
#include "shell/invocation.hpp"
#include "shell/managed_state.hpp"
#include "shell/plugin.hpp"

#include <atomic>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::shell {

class AppHandle;
class WebWindow;
class WebEnvironment;
class InvokeKey;

/// Runs once on the main thread after the windows exist. An error is fatal to the program.
using SetupHook = std::function<std::expected<void, std::string>(AppHandle& app)>;
/// Takes every command whose name does not begin with "plugin:" (once the authority has let it
/// through). False when the name is not one of its commands; the shell answers "not found".
using CommandHandler = std::function<bool(Invocation& invocation, const AppHandle& app)>;

/// The running shell's shared parts. Made by Builder::build on the main thread and kept until the
/// process ends; the windows and the web environment are touched on the main thread only.
struct AppCore;

/// A cheap, copyable handle to the running application, usable from any thread for what is marked so.
class AppHandle {
public:
    explicit AppHandle(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}

    /// The managed value of type T, or null. Any thread.
    template <class T>
    T* state() const noexcept;
    /// The plugin of type P, or null. Any thread (plugins guard their own state).
    template <class P>
    P* plugin() const noexcept;
    /// The context the shell was built from. Any thread: nothing in it changes.
    const ApplicationContext& context() const noexcept;
    /// The window with this label, or null. Main thread only.
    WebWindow* window(std::string_view label) const noexcept;
    /// Closes every window and ends the event loop; the process then exits with code. Any thread.
    void exit(int code) const;

private:
    const ManagedState& managed() const noexcept;
    const std::vector<std::unique_ptr<Plugin>>& plugins() const noexcept;
    std::shared_ptr<AppCore> core_;
};

/// The built shell, ready to run its event loop.
class App {
public:
    explicit App(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}
    AppHandle handle() const { return AppHandle(core_); }

    /// Runs the event loop on the main thread: creates the windows whose `create` flag is on, calls
    /// the setup hook, and serves them until the last one closes. Then ends the process with the
    /// exit code (0 unless AppHandle::exit gave another).
    [[noreturn]] void run();

private:
    std::shared_ptr<AppCore> core_;
};

template <class T>
T* AppHandle::state() const noexcept {
    return managed().get<T>();
}

template <class P>
P* AppHandle::plugin() const noexcept {
    for (const auto& plugin : plugins())
        if (auto* typed = dynamic_cast<P*>(plugin.get())) return typed;
    return nullptr;
}

}  // namespace quillmere::shell
