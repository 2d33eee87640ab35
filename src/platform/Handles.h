// One owner type per handle kind: a small template and a one-line traits class
// and alias each. Closing keeps the thread's last-error value, so a failure
// read after an owner went out of scope still tells the truth.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <type_traits>
#include <utility>

template <typename TTraits>
class TOwnedHandle {
public:
  using THandle = typename TTraits::THandle;

  TOwnedHandle() = default;
  explicit TOwnedHandle(THandle aHandle) : FHandle(aHandle) {}
  TOwnedHandle(TOwnedHandle&& aOther) noexcept : FHandle(aOther.Release()) {}
  TOwnedHandle& operator=(TOwnedHandle&& aOther) noexcept {
    if (this != &aOther) Reset(aOther.Release());
    return *this;
  }
  ~TOwnedHandle() { Reset(); }

  THandle Get() const { return FHandle; }
  // A COM interface is called through its owner, as through the pointer.
  THandle operator->() const
    requires std::is_base_of_v<IUnknown, std::remove_pointer_t<THandle>>
  {
    return FHandle;
  }
  explicit operator bool() const { return IsValid(FHandle); }
  THandle Release() { return std::exchange(FHandle, THandle{}); }
  void Reset(THandle aHandle = THandle{}) {
    THandle old = std::exchange(FHandle, aHandle);
    if (IsValid(old)) {
      DWORD lastError = GetLastError();
      TTraits::Close(old);
      SetLastError(lastError);
    }
  }
  // For calls that hand the handle back through a pointer.
  THandle* Put() {
    Reset();
    return &FHandle;
  }

  static bool IsValid(THandle aHandle) { return TTraits::IsValid(aHandle); }

private:
  THandle FHandle{};
};

template <typename T, auto AClose>
struct TNullIsInvalid {
  using THandle = T;
  static bool IsValid(T aHandle) { return aHandle != T{}; }
  static void Close(T aHandle) { AClose(aHandle); }
};

template <auto AClose>
struct TNullOrMinusOneIsInvalid {
  using THandle = HANDLE;
  static bool IsValid(HANDLE aHandle) { return aHandle && aHandle != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE aHandle) { AClose(aHandle); }
};

namespace handle_closers {
inline void Kernel(HANDLE h) { CloseHandle(h); }
inline void Find(HANDLE h) { FindClose(h); }
inline void Key(HKEY h) { RegCloseKey(h); }
inline void Service(SC_HANDLE h) { CloseServiceHandle(h); }
inline void Module(HMODULE h) { FreeLibrary(h); }
inline void Window(HWND h) { DestroyWindow(h); }
inline void Gdi(HGDIOBJ h) { DeleteObject(h); }
inline void Com(IUnknown* p) { p->Release(); }
inline void MemoryDC(HDC h) { DeleteDC(h); }
inline void Local(HLOCAL h) { LocalFree(h); }
inline void Sid(PSID h) { FreeSid(h); }
}  // namespace handle_closers

using TOwnedKernelHandle = TOwnedHandle<TNullOrMinusOneIsInvalid<handle_closers::Kernel>>;
using TOwnedFindHandle = TOwnedHandle<TNullOrMinusOneIsInvalid<handle_closers::Find>>;
using TOwnedKey = TOwnedHandle<TNullIsInvalid<HKEY, handle_closers::Key>>;
using TOwnedServiceHandle = TOwnedHandle<TNullIsInvalid<SC_HANDLE, handle_closers::Service>>;
using TOwnedModule = TOwnedHandle<TNullIsInvalid<HMODULE, handle_closers::Module>>;
using TOwnedWindow = TOwnedHandle<TNullIsInvalid<HWND, handle_closers::Window>>;
using TOwnedGdiObject = TOwnedHandle<TNullIsInvalid<HGDIOBJ, handle_closers::Gdi>>;
using TOwnedMemoryDC = TOwnedHandle<TNullIsInvalid<HDC, handle_closers::MemoryDC>>;  // CreateCompatibleDC
using TOwnedLocalMemory = TOwnedHandle<TNullIsInvalid<HLOCAL, handle_closers::Local>>;  // LocalAlloc and the APIs that use it
using TOwnedSid = TOwnedHandle<TNullIsInvalid<PSID, handle_closers::Sid>>;  // AllocateAndInitializeSid

// A window's device context (GetDC), released with the object.
class TWindowDC {
public:
  explicit TWindowDC(HWND aWindow) : FWindow(aWindow), FDC(GetDC(aWindow)) {}
  ~TWindowDC() {
    if (FDC) {
      DWORD lastError = GetLastError();
      ReleaseDC(FWindow, FDC);
      SetLastError(lastError);
    }
  }
  TWindowDC(const TWindowDC&) = delete;
  TWindowDC& operator=(const TWindowDC&) = delete;
  HDC Get() const { return FDC; }

private:
  HWND FWindow;
  HDC FDC;
};

// A COM interface pointer that releases its reference.
template <typename T>
using TComPtr = TOwnedHandle<TNullIsInvalid<T*, handle_closers::Com>>;
