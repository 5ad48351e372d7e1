// Host stand-in: the platform's strong pointer.
#pragma once

#include <cstddef>
#include <utility>

namespace android {

// Owns one strong reference to a T that supplies incStrong and decStrong. The count lives in the
// object, so separate sp built from the same raw pointer share it.
template <typename T>
class sp {
  public:
    sp() : m_ptr(nullptr) {}
    sp(std::nullptr_t) : m_ptr(nullptr) {}
    sp(T *other) : m_ptr(other) {
        if (m_ptr) m_ptr->incStrong(this);
    }
    sp(const sp<T> &other) : m_ptr(other.m_ptr) {
        if (m_ptr) m_ptr->incStrong(this);
    }
    // The reference changes hands, so the count stays as it is and other ends up null.
    sp(sp<T> &&other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
    // Accepts an sp of another type whose pointer converts to T *, such as derived to base. A
    // template is never the copy constructor, so the overload for sp<T> is still needed.
    template <typename U>
    sp(const sp<U> &other) : m_ptr(other.get()) {
        if (m_ptr) m_ptr->incStrong(this);
    }
    ~sp() {
        if (m_ptr) m_ptr->decStrong(this);
    }

    template <typename... Args>
    static sp<T> make(Args &&...args) {
        return sp<T>(new T(std::forward<Args>(args)...));
    }

    sp &operator=(const sp<T> &other) {
        T *old = m_ptr;
        m_ptr = other.m_ptr;
        // Taking the new reference before dropping the old one matters when a sole owner is
        // assigned to itself: the count goes 1, 2, 1 instead of reaching 0 and deleting the
        // object.
        if (m_ptr) m_ptr->incStrong(this);
        if (old) old->decStrong(this);
        return *this;
    }
    sp &operator=(sp<T> &&other) noexcept {
        if (this != &other) {
            if (m_ptr) m_ptr->decStrong(this);
            m_ptr = other.m_ptr;
            other.m_ptr = nullptr;
        }
        return *this;
    }
    sp &operator=(std::nullptr_t) {
        clear();
        return *this;
    }

    void clear() {
        T *old = m_ptr;
        // Cleared before the release, since decStrong may run a destructor that reaches this sp
        // again.
        m_ptr = nullptr;
        if (old) old->decStrong(this);
    }

    T &operator*() const { return *m_ptr; }
    T *operator->() const { return m_ptr; }
    T *get() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

  private:
    T *m_ptr;
};

template <typename T, typename U>
bool operator==(const sp<T> &a, const sp<U> &b) {
    return a.get() == b.get();
}
template <typename T>
bool operator==(const sp<T> &a, std::nullptr_t) {
    return a.get() == nullptr;
}
template <typename T, typename U>
bool operator!=(const sp<T> &a, const sp<U> &b) {
    return a.get() != b.get();
}
template <typename T>
bool operator!=(const sp<T> &a, std::nullptr_t) {
    return a.get() != nullptr;
}

}  // namespace android
