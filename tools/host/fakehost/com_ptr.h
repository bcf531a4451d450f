// A minimal owning reference to a COM object for the substitute host: it
// releases its one reference when it goes away. The host cannot use the
// module's internals, so it carries its own.
#ifndef TALLYHAWK_TOOLS_HOST_COM_PTR_H
#define TALLYHAWK_TOOLS_HOST_COM_PTR_H

#include <utility>

namespace fakehost {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already holds.
  static ComPtr Adopt(T* object) {
    ComPtr ptr;
    ptr.object_ = object;
    return ptr;
  }
  // Adds a reference of its own.
  static ComPtr Share(T* object) {
    if (object) object->AddRef();
    return Adopt(object);
  }
  ComPtr(const ComPtr& other) : object_(other.object_) {
    if (object_) object_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComPtr() {
    if (object_) object_->Release();
  }

  T* get() const { return object_; }
  // Hands the reference to the caller, who releases it.
  T* Detach() { return std::exchange(object_, nullptr); }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

}  // namespace fakehost

#endif
