#pragma once

#include "core.hpp"
#include "manifest_source.hpp"
#include "window.hpp"

namespace quillmere::manifests {

/// Every manifest of the authority, in ascending byte order of key.
inline constexpr ManifestSource all[] = {
    core,
    window,
};

}  // namespace quillmere::manifests
