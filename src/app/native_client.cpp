#include "app/native_client.hpp"

#include "bridge/command_name.hpp"
#include "bridge/dispatch_command.hpp"
#include "cockatrice/connection/connection_state.hpp"

namespace quillmere {

using cockatrice::connection::CockatriceConnectionState;

void register_native_client(shell::Builder& builder) {
    // 4. Status "offline", an empty session slot and no live room, built in that order; the shell
    //    keeps one value per type, and this is the only one of its type.
    builder.emplace<CockatriceConnectionState>();
    // 5. Every name that is not a plugin's goes to the bridge.
    builder.invoke_handler(handle_native_command);
}

bool handle_native_command(shell::Invocation& invocation, const shell::AppHandle& app) {
    const auto* connection = app.state<CockatriceConnectionState>();
    // Checked first so that an unknown name leaves the invocation whole for the shell's answer.
    if (!connection || !bridge::find_command(invocation.name)) return false;
    bridge::CommandRequest request{invocation.name, std::move(invocation.args),
                                   [responder = invocation.responder](bridge::CommandAnswer answer) {
                                       if (answer)
                                           responder.resolve_json_text(std::move(*answer));
                                       else
                                           responder.reject(std::move(answer.error()));
                                   }};
    const bool taken = bridge::dispatch_command(request, *connection);
    invocation.answers_at_once = request.answers_at_once;
    return taken;
}

}  // namespace quillmere
