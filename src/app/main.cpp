// The process entry: runs the start-up on the main thread, named "main". A fatal error that reaches
// here is one line on standard error and exit code 101; in practice the event loop ends the process.

#include "shell/fatal.hpp"
#include "app/run.hpp"
#include "shell/web_environment.hpp"

#include <pthread.h>

#include <exception>

int main() {
    pthread_setname_np(pthread_self(), "main");
    // Before any thread starts: the environment is not safe to change once others may read it.
    quillmere::shell::prepare_web_process_environment();
    // An exception that escapes any thread (a runtime worker, the context thread) ends the process
    // on the fatal path, never with an abort.
    quillmere::shell::install_fatal_terminate_handler();
    try {
        quillmere::run();
    } catch (const std::exception& e) {
        quillmere::shell::fatal_exit(e.what());
    } catch (...) {
        quillmere::shell::fatal_exit("fatal error in the start-up");
    }
    return 0;
}
