// The benchmark's yardstick: the least a GTK + WebKitGTK program does to show one static page from a
// private scheme and hear from it. Its page sends one message with a reply as soon as it has loaded;
// when the reply is back, the page reports and the program prints "first-bridge-message".

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

namespace {

// Shows one fixed page in a GTK window through WebKitGTK and prints a marker line once the page
// and the program have exchanged a message. Every request on the private scheme gets the page
// below. When the page loads, its script posts to the bench handler, which answers at once. On
// that answer the script posts the marker to the report handler, whose callback prints it. main
// sets up the scheme and both handlers before the view loads, so the page's first message finds
// them in place.
constexpr const char* page = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Minimal</title></head>
<body style="margin:0;background:#080b0f;color:#f3efe4;font-family:sans-serif">
<h1>Minimal page</h1>
<script>
addEventListener('load', () => {
  window.webkit.messageHandlers.bench.postMessage('hello')
    .then(() => window.webkit.messageHandlers.report.postMessage('first-bridge-message'));
});
</script>
</body></html>)";

// Sends the same page whatever path is asked for. The stream reads straight from the static text,
// so it needs no destroy function. The length given must match the byte count the stream serves.
void serve(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream = g_memory_input_stream_new_from_data(page, static_cast<gssize>(std::strlen(page)), nullptr);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(std::strlen(page)));
    webkit_uri_scheme_response_set_content_type(response, "text/html");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

// The reply is a JavaScript string; the page only waits for the promise to resolve and ignores the
// value. Returning TRUE tells WebKit that this handler answers the message.
gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), "\"ok\"");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

void on_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    std::printf("%s\n", text);
    // The bench reads stdout through a pipe, where output is buffered, so without this flush the
    // marker could arrive only when the program exits.
    std::fflush(stdout);
    g_free(text);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_new();
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "bench");
    webkit_web_context_register_uri_scheme(context, "bench", serve, nullptr, nullptr);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The detail after "::" must match the handler name registered on the next line, or the
    // callback never runs.
    g_signal_connect(content, "script-message-with-reply-received::bench", G_CALLBACK(on_message), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "bench", nullptr);
    g_signal_connect(content, "script-message-received::report", G_CALLBACK(on_report), nullptr);
    webkit_user_content_manager_register_script_message_handler(content, "report");

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Minimal");
    // Same size as the main window in application_settings.cpp, so both programs lay out and paint
    // a surface of the same size.
    gtk_window_set_default_size(GTK_WINDOW(window), 1600, 1000);
    GtkWidget* view =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    gtk_container_add(GTK_CONTAINER(window), view);
    // Closing the window ends the main loop; the bench stops the program with SIGTERM instead.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
