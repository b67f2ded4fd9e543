// Scope-bound owners for COM references, BSTRs and apartments. Each releases what it holds
// through the same seam that produced it, so the release order is the order of the scopes.
#pragma once

#include "platform/Com.h"

#include <utility>

namespace taxlink {

// Holds one reference on a COM interface and releases it when the scope ends.
template <typename Interface> class ComPtr {
  public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            Reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    ~ComPtr() { Reset(); }

    void Reset() {
        if (Interface* object = std::exchange(object_, nullptr))
            object->Release();
    }

    // Releases what is held and gives the out parameter for a call that hands over a reference.
    void** PutVoid() {
        Reset();
        return reinterpret_cast<void**>(&object_);
    }

    Interface* Get() const { return object_; }
    Interface* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

  private:
    Interface* object_ = nullptr;
};

// Owns one BSTR and frees it when the scope ends.
class UniqueBstr {
  public:
    explicit UniqueBstr(ComApi& com, Bstr text = nullptr) : com_(&com), text_(text) {}
    UniqueBstr(const UniqueBstr&) = delete;
    UniqueBstr& operator=(const UniqueBstr&) = delete;
    UniqueBstr(UniqueBstr&& other) noexcept
        : com_(other.com_), text_(std::exchange(other.text_, nullptr)) {}
    UniqueBstr& operator=(UniqueBstr&& other) noexcept {
        if (this != &other) {
            Reset();
            com_ = other.com_;
            text_ = std::exchange(other.text_, nullptr);
        }
        return *this;
    }
    ~UniqueBstr() { Reset(); }

    void Reset() {
        if (Bstr text = std::exchange(text_, nullptr))
            com_->FreeString(text);
    }

    Bstr Get() const { return text_; }
    explicit operator bool() const { return text_ != nullptr; }

  private:
    ComApi* com_;
    Bstr text_;
};

// Opens the calling thread's apartment and, when that succeeded, closes it as the scope ends.
class ApartmentScope {
  public:
    explicit ApartmentScope(ComApi& com) : com_(com), result_(com.Initialize()) {}
    ApartmentScope(const ApartmentScope&) = delete;
    ApartmentScope& operator=(const ApartmentScope&) = delete;
    ~ApartmentScope() {
        if (Succeeded(result_))
            com_.Uninitialize();
    }

    bool IsOpen() const { return Succeeded(result_); }

  private:
    ComApi& com_;
    HResult result_;
};

} // namespace taxlink
