#pragma once

#include "app.hpp"
#include "core.hpp"
#include "event.hpp"
#include "image.hpp"
#include "manifest_source.hpp"
#include "menu.hpp"
#include "path.hpp"
#include "resources.hpp"
#include "tray.hpp"
#include "updater.hpp"
#include "webview.hpp"
#include "window.hpp"

namespace quillmere::manifests {

/// Every manifest of the authority, in ascending byte order of key.
inline constexpr ManifestSource all[] = {
    core, app, event, image, menu, path, resources, tray, webview, window, updater,
};

}  // namespace quillmere::manifests
