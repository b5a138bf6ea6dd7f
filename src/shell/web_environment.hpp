#pragma once

#include "assets/embedded_asset_table.hpp"
#include "shell/gobject_ptr.hpp"

#include <webkit2/webkit2.h>

#include <string>

namespace quillmere::shell {

/// Where the web view keeps its profile (storage, IndexedDB, caches).
struct WebProfile {
    std::string data_directory;
    std::string cache_directory;
};

/// The profile folders of an application: "<data home>/<identifier>" and "<cache home>/<identifier>",
/// the same at every start so the page's stored data survives a restart.
WebProfile profile_for(const std::string& identifier);

/// Settles how the web engine's helper processes paint, through the environment they inherit: call
/// first thing in the process, before any other thread starts. The web process rasterises without
/// its pool of GPU painting threads, each of which holds a GL context and caches of its own (about
/// 90 MiB at rest for this page with a software renderer; the page's painting is light enough to do
/// without them). A value the user set is left as it is.
void prepare_web_process_environment();

/// The web context shared by the app's windows: the persistent profile, and the app's private secure
/// scheme, which answers every request from the embedded table. Nothing is served from disk.
/// Main thread only; neither copyable nor movable, since WebKit keeps a pointer to it.
class WebEnvironment {
public:
    WebEnvironment(const WebProfile& profile, const EmbeddedAssetTable& assets);
    WebEnvironment(const WebEnvironment&) = delete;
    WebEnvironment& operator=(const WebEnvironment&) = delete;

    WebKitWebContext* context() const noexcept { return context_.get(); }

private:
    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
    void answer(WebKitURISchemeRequest* request);

    const EmbeddedAssetTable& assets_;
    GObjectPtr<WebKitWebContext> context_;
};

}  // namespace quillmere::shell
