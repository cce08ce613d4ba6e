#pragma once
// Base of everything the scene owns, and the handles that reach it. A handle reads as empty once its
// object is destroyed, so a stale reference is detected, never followed.
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace rh {

// Raised when the game follows an empty handle; caught and logged at the engine boundary.
class NullReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    // Expires when the object is destroyed; handles watch it.
    const std::shared_ptr<char>& Life() const { return life_; }

private:
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : ptr_(object) {
        if (object) life_ = static_cast<const Object*>(object)->Life();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return life_.expired() ? nullptr : ptr_; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* o) const { return get() == o; }

private:
    T& deref() const {
        T* p = get();
        if (!p)
            throw NullReference(
                "NullReferenceException: Object reference not set to an instance of an object");
        return *p;
    }
    std::weak_ptr<char> life_;
    T* ptr_ = nullptr;
};

}  // namespace rh
