#pragma once

#include "config/manifests/app.hpp"
#include "config/manifests/core.hpp"
#include "config/manifests/event.hpp"
#include "config/manifests/image.hpp"
#include "config/manifests/manifest_source.hpp"
#include "config/manifests/menu.hpp"
#include "config/manifests/path.hpp"
#include "config/manifests/resources.hpp"
#include "config/manifests/tray.hpp"
#include "config/manifests/updater.hpp"
#include "config/manifests/webview.hpp"
#include "config/manifests/window.hpp"

namespace quillmere::manifests {

/// Every manifest of the authority, in ascending byte order of key.
inline constexpr ManifestSource all[] = {
    core, app, event, image, menu, path, resources, tray, webview, window, updater,
};

}  // namespace quillmere::manifests
