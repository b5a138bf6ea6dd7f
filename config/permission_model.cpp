/*
 * Implements the permission records' lookups: a grant context matched against the page origin, a
 * flat table kept sorted by key so that find is a binary search, and the count of applying grants.
 */
#include "config/permission_model.hpp"

#include <algorithm>
#include <bit>

namespace quillmere {

bool GrantContext::matches(PageOrigin origin) const noexcept {
    if (is_local()) return origin.kind == PageOrigin::Kind::Local;
    return origin.kind == PageOrigin::Kind::Remote && url_pattern_->matches(origin.url);
}

namespace {
auto row_before = [](const GrantTable::Row& row, std::string_view key) { return row.first < key; };
}

// Inserting at the lower bound keeps the rows sorted, and a repeated key replaces its list. Only
// the view is stored, so the key's text must outlive the table.
void GrantTable::insert(std::string_view key, std::vector<CommandGrant> grants) {
    auto at = std::lower_bound(rows_.begin(), rows_.end(), key, row_before);
    if (at != rows_.end() && at->first == key)
        at->second = std::move(grants);
    else
        rows_.emplace(at, key, std::move(grants));
}

const std::vector<CommandGrant>* GrantTable::find(std::string_view key) const noexcept {
    auto at = std::lower_bound(rows_.begin(), rows_.end(), key, row_before);
    return at != rows_.end() && at->first == key ? &at->second : nullptr;
}

// One set bit per applying grant.
std::size_t ApplyingGrants::size() const noexcept { return static_cast<std::size_t>(std::popcount(mask_)); }

}  // namespace quillmere
