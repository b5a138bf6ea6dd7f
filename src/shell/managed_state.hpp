#pragma once

#include <map>
#include <memory>
#include <typeindex>
#include <utility>

namespace quillmere::shell {

/// Values the shell keeps for the life of the process, one per type. Filled while the shell is
/// assembled and only read afterwards, so lookups take no lock; the values guard themselves.
class ManagedState {
public:
    /// Keeps value as the one value of its type; false (and the value dropped) when that type
    /// already has one.
    template <class T>
    bool manage(T value) {
        return values_.try_emplace(typeid(T), std::make_shared<T>(std::move(value))).second;
    }

    /// Builds the one value of type T in place (for types that cannot move, such as those holding
    /// locks); false when that type already has one.
    template <class T, class... Args>
    bool emplace(Args&&... args) {
        if (values_.contains(typeid(T))) return false;
        values_.emplace(typeid(T), std::make_shared<T>(std::forward<Args>(args)...));
        return true;
    }

    /// The value of type T, or null when none was registered.
    template <class T>
    T* get() const noexcept {
        const auto it = values_.find(typeid(T));
        return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    std::size_t size() const noexcept { return values_.size(); }

private:
    std::map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace quillmere::shell
