#pragma once

// Field holders for the protocol's message records. They behave like std::optional (has_value,
// operator bool, *, ->, value, value_or, reset, emplace, ==) but are laid out tightly: a server may
// send a 16 MiB frame of millions of tiny list entries, and every byte of a list element counts
// many million times. Scalars keep their presence flag in one extra byte, texts and byte strings
// are one owned pointer, sub-messages are boxed so an absent one costs a pointer.

#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace quillmere::cockatrice {

/// An optional trivially copyable scalar with byte alignment: sizeof(T) + 1 bytes. Reading gives
/// the value by copy (there is no reference into the packed storage).
template <class T>
requires std::is_trivially_copyable_v<T>
class PackedOptional {
public:
    using value_type = T;

    constexpr PackedOptional() noexcept = default;
    constexpr PackedOptional(std::nullopt_t) noexcept {}
    PackedOptional(T value) noexcept { emplace(value); }
    PackedOptional(const std::optional<T>& value) noexcept {
        if (value) emplace(*value);
    }

    PackedOptional& operator=(std::nullopt_t) noexcept {
        reset();
        return *this;
    }
    PackedOptional& operator=(T value) noexcept {
        emplace(value);
        return *this;
    }

    [[nodiscard]] bool has_value() const noexcept { return present_; }
    explicit operator bool() const noexcept { return present_; }

    /// The held value; only meaningful when present (a zero value otherwise).
    T operator*() const noexcept {
        T out;
        std::memcpy(&out, bytes_, sizeof(T));
        return out;
    }
    T value() const {
        if (!present_) throw std::bad_optional_access();
        return **this;
    }
    T value_or(T fallback) const noexcept { return present_ ? **this : fallback; }
    std::optional<T> get() const noexcept { return present_ ? std::optional<T>(**this) : std::nullopt; }

    void emplace(T value) noexcept {
        std::memcpy(bytes_, &value, sizeof(T));
        present_ = true;
    }
    void reset() noexcept {
        std::memset(bytes_, 0, sizeof(T));
        present_ = false;
    }

    friend bool operator==(const PackedOptional& a, const PackedOptional& b) noexcept {
        return a.present_ == b.present_ && (!a.present_ || *a == *b);
    }
    friend bool operator==(const PackedOptional& a, std::nullopt_t) noexcept { return !a.present_; }
    template <class U>
    requires(std::is_arithmetic_v<U> || std::is_same_v<U, T>) friend bool operator==(const PackedOptional& a,
                                                                                     const U& b) noexcept {
        return a.present_ && *a == static_cast<T>(b);
    }

private:
    unsigned char bytes_[sizeof(T)]{};
    bool present_ = false;
};

namespace detail {

/// An optional byte string in 8 bytes: 0 means absent; an odd word holds up to 7 bytes inline (its
/// low byte is the length times two plus one, the bytes follow it); any other word points at an
/// owned heap block [uint32 length][bytes]. Short texts (country codes, levels, small names) thus
/// cost no allocation, and a list element pays 8 bytes for each text it could hold.
class Blob {
    static_assert(std::endian::native == std::endian::little, "the inline form keeps its length in the low byte");
    static constexpr std::size_t inline_capacity = sizeof(std::uintptr_t) - 1;

public:
    Blob() noexcept = default;
    Blob(std::nullopt_t) noexcept {}
    Blob(const void* data, std::size_t size) { assign(data, size); }
    Blob(const Blob& other) { copy_from(other); }
    Blob(Blob&& other) noexcept : bits_(std::exchange(other.bits_, 0)) {}
    Blob& operator=(const Blob& other) {
        if (this != &other) {
            Blob copy(other);
            swap(copy);
        }
        return *this;
    }
    Blob& operator=(Blob&& other) noexcept {
        if (this != &other) {
            release();
            bits_ = std::exchange(other.bits_, 0);
        }
        return *this;
    }
    ~Blob() { release(); }

    [[nodiscard]] bool present() const noexcept { return bits_ != 0; }
    [[nodiscard]] std::size_t size() const noexcept {
        if (bits_ == 0) return 0;
        if (bits_ & 1) return (bits_ & 0xFF) >> 1;
        std::uint32_t n;
        std::memcpy(&n, block(), sizeof n);
        return n;
    }
    [[nodiscard]] const unsigned char* data() const noexcept {
        if (bits_ == 0) return nullptr;
        if (bits_ & 1) return reinterpret_cast<const unsigned char*>(&bits_) + 1;
        return block() + sizeof(std::uint32_t);
    }

    /// Replaces the content with a copy of the bytes (a 16 MiB frame limits them far below 4 GiB).
    void assign(const void* data, std::size_t size) {
        Blob next;
        if (size <= inline_capacity) {
            std::uintptr_t word = (size << 1) | 1;
            unsigned char bytes[sizeof word];
            std::memcpy(bytes, &word, sizeof word);
            if (size) std::memcpy(bytes + 1, data, size);
            std::memcpy(&next.bits_, bytes, sizeof word);
        } else {
            auto* raw = static_cast<unsigned char*>(::operator new(sizeof(std::uint32_t) + size));
            auto const n = static_cast<std::uint32_t>(size);
            std::memcpy(raw, &n, sizeof n);
            std::memcpy(raw + sizeof n, data, size);
            next.bits_ = reinterpret_cast<std::uintptr_t>(raw);
        }
        swap(next);
    }
    void reset() noexcept { release(); }
    void swap(Blob& other) noexcept { std::swap(bits_, other.bits_); }

    friend bool operator==(const Blob& a, const Blob& b) noexcept {
        if (a.present() != b.present()) return false;
        auto const n = a.size();
        return n == b.size() && (n == 0 || std::memcmp(a.data(), b.data(), n) == 0);
    }

private:
    const unsigned char* block() const noexcept { return reinterpret_cast<const unsigned char*>(bits_); }
    void copy_from(const Blob& other) {
        if (other.bits_ == 0 || (other.bits_ & 1))
            bits_ = other.bits_;
        else
            assign(other.data(), other.size());
    }
    void release() noexcept {
        if (bits_ != 0 && !(bits_ & 1)) ::operator delete(reinterpret_cast<void*>(bits_));
        bits_ = 0;
    }

    std::uintptr_t bits_ = 0;
};

}  // namespace detail

/// An optional text (UTF-8 once decoded). Reading gives a std::string_view into the owned copy.
class OptionalString {
public:
    OptionalString() noexcept = default;
    OptionalString(std::nullopt_t) noexcept {}
    OptionalString(std::string_view text) : blob_(text.data(), text.size()) {}
    OptionalString(const char* text) : OptionalString(std::string_view(text)) {}
    OptionalString(const std::string& text) : OptionalString(std::string_view(text)) {}
    OptionalString(const std::optional<std::string>& text) {
        if (text) blob_.assign(text->data(), text->size());
    }

    OptionalString& operator=(std::nullopt_t) noexcept {
        blob_.reset();
        return *this;
    }
    OptionalString& operator=(std::string_view text) {
        blob_.assign(text.data(), text.size());
        return *this;
    }
    OptionalString& operator=(const char* text) { return *this = std::string_view(text); }
    OptionalString& operator=(const std::string& text) { return *this = std::string_view(text); }

    [[nodiscard]] bool has_value() const noexcept { return blob_.present(); }
    explicit operator bool() const noexcept { return blob_.present(); }
    std::string_view operator*() const noexcept { return {reinterpret_cast<const char*>(blob_.data()), blob_.size()}; }
    struct Arrow {
        std::string_view view;
        const std::string_view* operator->() const noexcept { return &view; }
    };
    Arrow operator->() const noexcept { return {**this}; }
    std::string_view value() const {
        if (!has_value()) throw std::bad_optional_access();
        return **this;
    }
    std::string_view value_or(std::string_view fallback) const noexcept { return has_value() ? **this : fallback; }
    /// A std::optional<std::string> copy, for records that leave the protocol layer.
    std::optional<std::string> get() const {
        return has_value() ? std::optional<std::string>(std::string(**this)) : std::nullopt;
    }
    void emplace(std::string_view text) { *this = text; }
    void reset() noexcept { blob_.reset(); }

    friend bool operator==(const OptionalString&, const OptionalString&) = default;
    friend bool operator==(const OptionalString& a, std::nullopt_t) noexcept { return !a.has_value(); }
    friend bool operator==(const OptionalString& a, std::string_view b) noexcept { return a.has_value() && *a == b; }
    friend bool operator==(const OptionalString& a, const char* b) noexcept { return a.has_value() && *a == std::string_view(b); }
    friend bool operator==(const OptionalString& a, const std::string& b) noexcept {
        return a.has_value() && *a == std::string_view(b);
    }

private:
    detail::Blob blob_;
};

/// An optional uninterpreted byte string. Reading gives a span over the owned copy.
class OptionalBytes {
public:
    OptionalBytes() noexcept = default;
    OptionalBytes(std::nullopt_t) noexcept {}
    OptionalBytes(std::span<const std::uint8_t> bytes) : blob_(bytes.data(), bytes.size()) {}
    OptionalBytes(const std::vector<std::uint8_t>& bytes) : OptionalBytes(std::span<const std::uint8_t>(bytes)) {}

    OptionalBytes& operator=(std::nullopt_t) noexcept {
        blob_.reset();
        return *this;
    }
    OptionalBytes& operator=(std::span<const std::uint8_t> bytes) {
        blob_.assign(bytes.data(), bytes.size());
        return *this;
    }
    OptionalBytes& operator=(const std::vector<std::uint8_t>& bytes) { return *this = std::span<const std::uint8_t>(bytes); }

    [[nodiscard]] bool has_value() const noexcept { return blob_.present(); }
    explicit operator bool() const noexcept { return blob_.present(); }
    std::span<const std::uint8_t> operator*() const noexcept { return {blob_.data(), blob_.size()}; }
    std::span<const std::uint8_t> value() const {
        if (!has_value()) throw std::bad_optional_access();
        return **this;
    }
    void emplace(std::span<const std::uint8_t> bytes) { *this = bytes; }
    void reset() noexcept { blob_.reset(); }

    friend bool operator==(const OptionalBytes&, const OptionalBytes&) = default;
    friend bool operator==(const OptionalBytes& a, std::nullopt_t) noexcept { return !a.has_value(); }

private:
    detail::Blob blob_;
};

/// An optional sub-message held on the heap, so that an absent one costs one pointer. Copies are
/// deep; otherwise it reads like std::optional<T>.
template <class T>
class OptionalBox {
public:
    using value_type = T;

    OptionalBox() noexcept = default;
    OptionalBox(std::nullopt_t) noexcept {}
    OptionalBox(const T& value) : ptr_(std::make_unique<T>(value)) {}
    OptionalBox(T&& value) : ptr_(std::make_unique<T>(std::move(value))) {}
    OptionalBox(const OptionalBox& other) : ptr_(other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr) {}
    OptionalBox(OptionalBox&&) noexcept = default;
    OptionalBox& operator=(const OptionalBox& other) {
        if (this != &other) ptr_ = other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr;
        return *this;
    }
    OptionalBox& operator=(OptionalBox&&) noexcept = default;
    OptionalBox& operator=(std::nullopt_t) noexcept {
        ptr_.reset();
        return *this;
    }
    OptionalBox& operator=(const T& value) {
        ptr_ = std::make_unique<T>(value);
        return *this;
    }
    OptionalBox& operator=(T&& value) {
        ptr_ = std::make_unique<T>(std::move(value));
        return *this;
    }

    [[nodiscard]] bool has_value() const noexcept { return ptr_ != nullptr; }
    explicit operator bool() const noexcept { return ptr_ != nullptr; }
    T& operator*() noexcept { return *ptr_; }
    const T& operator*() const noexcept { return *ptr_; }
    T* operator->() noexcept { return ptr_.get(); }
    const T* operator->() const noexcept { return ptr_.get(); }
    T& value() {
        if (!ptr_) throw std::bad_optional_access();
        return *ptr_;
    }
    const T& value() const {
        if (!ptr_) throw std::bad_optional_access();
        return *ptr_;
    }
    /// Makes a fresh default value (discarding any held one) and returns it.
    T& emplace() {
        ptr_ = std::make_unique<T>();
        return *ptr_;
    }
    /// The held value, made default first when absent (the decoder's merge of repeated
    /// occurrences of a singular sub-message).
    T& get_or_emplace() {
        if (!ptr_) ptr_ = std::make_unique<T>();
        return *ptr_;
    }
    void reset() noexcept { ptr_.reset(); }

    friend bool operator==(const OptionalBox& a, const OptionalBox& b) {
        if (a.has_value() != b.has_value()) return false;
        return !a.has_value() || *a == *b;
    }
    friend bool operator==(const OptionalBox& a, std::nullopt_t) noexcept { return !a.has_value(); }

private:
    std::unique_ptr<T> ptr_;
};

}  // namespace quillmere::cockatrice
