#include "app/run.hpp"

#include "app/context_assembly.hpp"
#include "shell/builder.hpp"
#include "assets/embedded_asset_table.hpp"
#include "app/native_client.hpp"
#include "app/setup_hook.hpp"
#include "shell/updater_plugin.hpp"

#include <stdexcept>

#ifdef QM_TEST_FAULTS
#include "runtime/runtime.hpp"

#include <boost/asio/post.hpp>

#include <cstdlib>
#include <string_view>
#endif

namespace quillmere {

void run() {
    // 1. The shell's builder with its defaults.
    shell::Builder builder;
    // 2. The update plugin with its default options; it reads the "updater" settings when the shell
    //    initialises its plugins.
    builder.plugin(std::make_unique<shell::UpdaterPlugin>());
    // 3. The setup hook in place of the default, which does nothing.
    builder.setup(setup_hook);
    // 4. The native client's one shared connection state, and
    // 5. the command bridge as the handler of every name that is not a plugin's.
    register_native_client(builder);

    // 6. The context on a thread of its own with an 8 MiB stack; any failure there ends the process
    //    with one line on standard error and exit code 101.
    ApplicationContext context = create_application_context(embedded_web_assets());

#ifdef QM_TEST_FAULTS
    // Test builds only: a task that throws straight onto a runtime worker, past every guard of the
    // program, shows that even then the process takes the fatal path rather than aborting.
    if (const char* fault = std::getenv("QM_TEST_FAULT"); fault && std::string_view(fault) == "unguarded-task")
        boost::asio::post(runtime(), [] { throw std::runtime_error("test fault in an unguarded task"); });
#endif

    // 7. Build the shell and run it; the event loop ends the process.
    auto app = std::move(builder).build(std::move(context));
    if (!app) throw std::runtime_error("error while running Quillmere: " + app.error());
    app->run();
}

}  // namespace quillmere
