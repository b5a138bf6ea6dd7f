#pragma once

#include <glib-object.h>

#include <utility>

namespace quillmere::shell {

/// Owns one reference of a GObject; released on destruction. Main-thread objects (GTK, WebKit) must
/// only be released on the main thread, which is why no holder of one ever crosses to a worker.
template <class T>
class GObjectPtr {
public:
    GObjectPtr() noexcept = default;
    /// Takes over a reference the caller already owns (a "transfer full" return value).
    static GObjectPtr adopt(T* object) noexcept { return GObjectPtr(object); }
    /// Adds a reference of its own to an object that stays owned elsewhere.
    static GObjectPtr retain(T* object) noexcept {
        if (object) g_object_ref(object);
        return GObjectPtr(object);
    }

    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
    GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr&& other) noexcept {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    ~GObjectPtr() { reset(); }

    void reset() noexcept {
        if (object_) g_object_unref(std::exchange(object_, nullptr));
    }
    T* get() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

private:
    explicit GObjectPtr(T* object) noexcept : object_(object) {}
    T* object_ = nullptr;
};

}  // namespace quillmere::shell
