/*
 * Turns a looked-up Command and its payload into the one answer the page gets. run_command is the
 * coroutine for commands that may wait: it reads the arguments in order through CommandArguments,
 * has PayloadWipe zero the payload before the body runs, and awaits the body. spawn_command_task
 * runs that coroutine on an executor and turns an escaping exception into the failure text. The
 * post_read_task overloads run the two reading commands as plain closures, with no coroutine, on
 * an executor or a WarmLane. Each of these paths calls the reply once and swallows anything the
 * reply throws.
 */
#include "bridge/command_task.hpp"

#include "bridge/argument_reader.hpp"
#include "bridge/command_arguments.hpp"
#include "bridge/probe_commands.hpp"
#include "bridge/session_commands.hpp"
#include "bridge/state_commands.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>

namespace quillmere::bridge {

using cockatrice::connection::CockatriceConnectionState;

namespace {

// Wipes the payload once the arguments have been read: before the body runs, or as the task
// answers a failed argument.
class PayloadWipe {
public:
    // Keeps a reference, so the payload must outlive the guard; in run_command both live in the
    // same coroutine frame.
    explicit PayloadWipe(CommandPayload& payload) noexcept : payload_(payload) {}
    // The destructor covers the early exits: when QM_READ co_returns an error, the locals are
    // destroyed and the payload is wiped then.
    ~PayloadWipe() { now(); }
    void now() noexcept {
        // std::exchange makes the wipe run at most once, so the destructor does nothing after an
        // explicit now().
        if (std::exchange(done_, true)) return;
        try {
            wipe_payload(payload_);
        } catch (...) {  // only memory for the walk can run out; the payload is released all the same
        }
    }

private:
    CommandPayload& payload_;
    bool done_ = false;
};

// The body of a command that only reads the published state.
CommandAnswer read_published_state(Command command, const CockatriceConnectionState& connection) {
    // Precondition: command is one of the two reading commands; anything other than the status
    // takes the live-room branch.
    return command == Command::cockatrice_connection_status ? cockatrice_connection_status(connection)
                                                            : cockatrice_live_room(connection);
}

// Reads one argument; the first that fails answers the call.
#define QM_READ(var, key, reader) \
    auto var = arguments.read(key, reader); \
    if (!var) co_return std::unexpected(std::move(var.error()))

}  // namespace

boost::asio::awaitable<CommandAnswer> run_command(Command command, CommandPayload payload,
                                                  const CockatriceConnectionState& connection) {
    // arguments refers to payload, a by-value parameter kept in the coroutine frame, so it stays
    // valid across every co_await.
    CommandArguments arguments(command_name(command), payload);
    // In each case now() runs after the last read and before the body is awaited. Texts such as
    // the password have by then been moved into their records, and what is left in the payload is
    // zeroed.
    PayloadWipe read_done(payload);
    switch (command) {
    case Command::probe_cockatrice: {
        QM_READ(profile, "profile", read_server_profile);
        read_done.now();
        co_return co_await probe_cockatrice(std::move(*profile), connection);
    }
    case Command::login_cockatrice: {
        QM_READ(credentials, "credentials", read_login_credentials);
        read_done.now();
        co_return co_await login_cockatrice(std::move(*credentials), connection);
    }
    case Command::connect_cockatrice: {
        QM_READ(profile, "profile", read_server_profile);
        read_done.now();
        co_return co_await connect_cockatrice(std::move(*profile), connection);
    }
    case Command::join_cockatrice_room: {
        QM_READ(room_id, "roomId", read_u32);
        read_done.now();
        co_return co_await join_cockatrice_room(*room_id, connection);
    }
    // dispatch_command sends this command and the status to post_read_task, so they reach this
    // case only when run_command is called directly.
    case Command::cockatrice_live_room: read_done.now(); co_return read_published_state(command, connection);
    case Command::join_cockatrice_game: {
        QM_READ(room_id, "roomId", read_u32);
        // The reads go in order. If gameId fails, its error answers the call and password is never
        // read, but the guard's destructor still wipes it.
        QM_READ(game_id, "gameId", read_i32);
        QM_READ(password, "password", read_secret_text);
        QM_READ(spectator, "spectator", read_boolean);
        read_done.now();
        co_return co_await join_cockatrice_game(*room_id, *game_id, std::move(*password), *spectator, connection);
    }
    case Command::disconnect_cockatrice: read_done.now(); co_return co_await disconnect_cockatrice(connection);
    case Command::list_cockatrice_rooms: read_done.now(); co_return co_await list_cockatrice_rooms(connection);
    case Command::leave_cockatrice_room: {
        QM_READ(room_id, "roomId", read_u32);
        read_done.now();
        co_return co_await leave_cockatrice_room(*room_id, connection);
    }
    case Command::register_cockatrice_account: {
        QM_READ(registration, "registration", read_registration_request);
        read_done.now();
        co_return co_await register_cockatrice_account(std::move(*registration), connection);
    }
    case Command::activate_cockatrice_account: {
        QM_READ(activation, "activation", read_activation_request);
        read_done.now();
        co_return co_await activate_cockatrice_account(std::move(*activation), connection);
    }
    case Command::cockatrice_connection_status: read_done.now(); co_return read_published_state(command, connection);
    case Command::send_cockatrice_room_message: {
        QM_READ(room_id, "roomId", read_u32);
        QM_READ(message, "message", read_text);
        read_done.now();
        co_return co_await send_cockatrice_room_message(*room_id, std::move(*message), connection);
    }
    case Command::cockatrice_protocol_self_test: read_done.now(); co_return co_await cockatrice_protocol_self_test();
    }
    // Reached only for a value outside the fourteen enumerators, because every case co_returns.
    co_return std::unexpected("Command " + std::string(command_name(command)) + " not found");
}

#undef QM_READ

// Called here only with a non-null failure. The exception is rethrown just to learn its type. A
// std::runtime_error("timeout") from probe_cockatrice gives "command probe_cockatrice failed
// unexpectedly: timeout"; any other type leaves the base text.
std::string unexpected_failure_text(std::string_view command, std::exception_ptr failure) {
    std::string text = "command " + std::string(command) + " failed unexpectedly";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        text.append(": ").append(error.what());
    } catch (...) {}
    return text;
}

namespace {

// The body of a reading command as one closure: wipe the payload, read the state, answer once.
auto read_task(Command command, CommandPayload payload, CommandReply reply, const CockatriceConnectionState& connection) {
    // The closure owns payload and reply and borrows connection, which must outlive it. It is
    // mutable so that the payload can be wiped in place, and every throw inside it is caught,
    // which keeps the noexcept.
    return [command, payload = std::move(payload), reply = std::move(reply), &connection]() mutable noexcept {
        CommandAnswer answer;
        // The live room's view is let go of after the answer is on its way: when this was the last
        // holder of a view a writer has replaced, freeing it never delays the answer.
        std::shared_ptr<const cockatrice::connection::LiveRoomView> view;
        try {
            // The temporary guard wipes at once; its destructor then does nothing, because done_
            // is already set.
            PayloadWipe(payload).now();
            if (command == Command::cockatrice_live_room) {
                view = live_room_view(connection);
                answer = cockatrice_live_room(*view);
            } else {
                answer = read_published_state(command, connection);
            }
        } catch (...) {
            // The failure text uses the table's name, which is a view into static storage.
            answer = std::unexpected(unexpected_failure_text(command_name(command), std::current_exception()));
        }
        try {
            reply(std::move(answer));
        } catch (...) {  // the caller's own guard answers for a reply that failed
        }
    };
}

}  // namespace

void post_read_task(const boost::asio::any_io_executor& executor, Command command, CommandPayload payload, CommandReply reply,
                    const CockatriceConnectionState& connection) {
    boost::asio::post(executor, read_task(command, std::move(payload), std::move(reply), connection));
}

bool post_read_task(WarmLane& lane, Command command, CommandPayload payload, CommandReply reply,
                    const CockatriceConnectionState& connection) {
    // The lane's result is returned unchanged; dispatch stores it in answers_at_once.
    return lane.post(read_task(command, std::move(payload), std::move(reply), connection));
}

void spawn_command_task(const boost::asio::any_io_executor& executor, std::string_view command,
                        boost::asio::awaitable<CommandAnswer> task, CommandReply reply) {
    // The completion handler gets the exception and the answer together. When failure is set, it
    // replaces the answer with the failure text before calling the reply.
    boost::asio::co_spawn(executor, std::move(task),
                          [reply = std::move(reply), command](std::exception_ptr failure, CommandAnswer answer) {
                              try {
                                  if (failure) answer = std::unexpected(unexpected_failure_text(command, failure));
                                  reply(std::move(answer));
                              } catch (...) {  // the caller's own guard answers for a reply that failed
                              }
                          });
}

}  // namespace quillmere::bridge
