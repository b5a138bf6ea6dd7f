#pragma once

#include "app/context_assembly.hpp"

#include <gtest/gtest.h>

namespace quillmere::testing {

/// An empty asset table: the context carries it without looking inside.
inline const EmbeddedAssetTable& empty_assets() {
    static const EmbeddedAssetData data{};
    static const EmbeddedAssetTable table(data);
    return table;
}

/// The context as the program builds it.
inline const ApplicationContext& built_context() {
    static const ApplicationContext context = [] {
        auto built = generated_context(empty_assets());
        if (!built) throw std::runtime_error(built.error().detail);
        return std::move(*built);
    }();
    return context;
}

}  // namespace quillmere::testing
