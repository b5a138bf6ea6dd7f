/*
 * Lets a test drive the real page through the window's content manager. install_test_probe reads
 * the script named by QM_TEST_PAGE_SCRIPT and injects it at document end into the app's top-level
 * document. It also opens two page-to-native channels: "qmTestLog" prints each message on standard
 * output, and "qmTestEcho" replies with the value it received. A standard-input watch then
 * forwards each line to the page. install_test_faults works on its own: it injects, at document
 * start, a fixed empty set for the page's screens to consult. The forwarder reaches the view
 * through a weak pointer, so lines read after the view is gone are dropped.
 */
#include "shell/test_probe.hpp"

#include "shell/origin.hpp"
#include "shell/web_window.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace quillmere::shell {
namespace {

void on_log(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    // A message whose value cannot be turned into text is printed as an empty line. The flush lets
    // a reader on a pipe see each line as soon as it is printed.
    std::printf("QMTEST %s\n", text ? text : "");
    std::fflush(stdout);
    g_free(text);
}

// Answers a message with the very value it carried: the floor of a page-to-native round trip, for
// the bridge benchmark to measure beside a command.
gboolean on_echo(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
    webkit_script_message_reply_return_value(reply, value);
    return TRUE;
}

struct StdinForwarder {
    WebKitWebView* view = nullptr;  // cleared by GObject when the view goes away
};

// Runs for each readable line, and on hang-up or error.
gboolean on_stdin(GIOChannel* channel, GIOCondition condition, gpointer data) {
    auto* forwarder = static_cast<StdinForwarder*>(data);
    if (condition & (G_IO_HUP | G_IO_ERR)) {
        // On a hang-up that still has input, the watch carries on reading, so the last line is not
        // lost.
        if (!(condition & G_IO_IN)) return G_SOURCE_REMOVE;
    }
    gchar* line = nullptr;
    gsize length = 0;
    const GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
    if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
        g_free(line);
        return G_SOURCE_REMOVE;
    }
    // The view pointer is null once the view has been finalized; the line is then read and
    // discarded.
    if (line && forwarder->view) {
        std::string text(line, length);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // JSON quoting turns the line into one JavaScript string literal, with its quotes and
        // backslashes escaped: the line a"b becomes "a\"b". The leading check skips the call while
        // the page has not defined the hook.
        const std::string call = "window.__qmTestStep && window.__qmTestStep(" + nlohmann::json(text).dump() + ");";
        webkit_web_view_evaluate_javascript(forwarder->view, call.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    g_free(line);
    return G_SOURCE_CONTINUE;
}

}  // namespace

void install_test_probe(WebWindow& window) {
    const char* path = std::getenv("QM_TEST_PAGE_SCRIPT");
    // An unset or empty variable leaves the window as it is, with no channels and no watch.
    if (!path || !*path) return;
    std::ifstream file(path);
    std::stringstream source;
    // A file that cannot be opened gives an empty script, not an error.
    source << file.rdbuf();

    WebKitUserContentManager* content = window.content_manager();
    g_signal_connect(content, "script-message-received::qmTestLog", G_CALLBACK(on_log), nullptr);
    webkit_user_content_manager_register_script_message_handler(content, "qmTestLog");
    g_signal_connect(content, "script-message-with-reply-received::qmTestEcho", G_CALLBACK(on_echo), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "qmTestEcho", nullptr);
    const std::string allow = std::string(app_origin) + "/*";
    const char* allow_list[] = {allow.c_str(), nullptr};
    WebKitUserScript* script = webkit_user_script_new(source.str().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, allow_list, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    // The watch's callback receives this pointer and it is never freed, so it stays valid for
    // every later call.
    auto* forwarder = new StdinForwarder{window.web_view()};  // lives as long as the process
    g_object_add_weak_pointer(G_OBJECT(forwarder->view), reinterpret_cast<gpointer*>(&forwarder->view));
    // File descriptor 0 is standard input.
    GIOChannel* channel = g_io_channel_unix_new(0);
    g_io_add_watch(channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_stdin, forwarder);
    // The watch holds its own reference to the channel, so dropping this one does not stop it.
    g_io_channel_unref(channel);
}

// The set is injected at document start, so it exists before any page script runs. Because the
// property is neither writable nor configurable, the page cannot replace the set, though it can
// still change what the set holds.
void install_test_faults(WebWindow& window) {
    // A set the page's screen boundaries consult while rendering; a test adds a screen's name to
    // make that screen fail. Defined before any page script runs, and only in test builds.
    static constexpr char source[] = R"JS(Object.defineProperty(window, '__qmTestFaults', {
  value: new Set(), writable: false, configurable: false, enumerable: false,
});)JS";
    const std::string allow = std::string(app_origin) + "/*";
    const char* allow_list[] = {allow.c_str(), nullptr};
    WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(window.content_manager(), script);
    webkit_user_script_unref(script);
}

}  // namespace quillmere::shell
