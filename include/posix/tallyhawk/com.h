// The COM vocabulary of POSIX builds, where no system header has one:
// status codes, interface identifiers, IUnknown, IDispatch's shape,
// length-prefixed UTF-16 strings (BSTR), RECT and the export marker. This is
// the one public header that differs per platform: the build picks the
// folder of its backend (include/<backend>/), and an install carries that
// platform's copy as tallyhawk/com.h.
#ifndef TALLYHAWK_COM_H
#define TALLYHAWK_COM_H

#include <cstddef>
#include <cstdint>

#define STDMETHODCALLTYPE
#define TALLYHAWK_EXPORT __attribute__((visibility("default")))

typedef int32_t HRESULT;
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef intptr_t LONG_PTR;
typedef uintptr_t UINT_PTR;
typedef uint32_t LCID;
typedef int32_t DISPID;
typedef uint16_t WORD;
typedef char16_t OLECHAR;

// A BSTR points at the first code unit of a UTF-16 text that is preceded by
// its length in bytes (32 bits) and followed by a NUL. A null BSTR is an
// absent string, distinct from an empty one. Allocate and free them only
// with the Sys* functions below, which the module exports.
typedef OLECHAR* BSTR;

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_FAIL ((HRESULT)0x80004005)
#define E_UNEXPECTED ((HRESULT)0x8000FFFF)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
// A call made on a thread the operation does not accept; nothing was done.
#define RPC_E_WRONG_THREAD ((HRESULT)0x8001010E)
#define DISP_E_BADINDEX ((HRESULT)0x8002000B)
#define TYPE_E_LIBNOTREGISTERED ((HRESULT)0x8002801D)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
typedef GUID IID;
typedef const IID& REFIID;

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

// {00000000-0000-0000-C000-000000000046}
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {00020400-0000-0000-C000-000000000046}
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

class IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  ~IUnknown() = default;
};

// Opaque automation types: this platform has no type libraries, so the
// dispatch operations only carry them through.
struct ITypeInfo;
struct DISPPARAMS;
struct VARIANT;
struct EXCEPINFO;

class IDispatch : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(uint32_t* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(uint32_t index, LCID locale, ITypeInfo** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, OLECHAR** names, uint32_t count,
                                                  LCID locale, DISPID* ids) = 0;
  virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID riid, LCID locale, WORD flags,
                                           DISPPARAMS* params, VARIANT* result,
                                           EXCEPINFO* exception, uint32_t* argError) = 0;

 protected:
  ~IDispatch() = default;
};

extern "C" {
// Copies a NUL-terminated text; null in gives null out.
TALLYHAWK_EXPORT BSTR SysAllocString(const OLECHAR* text);
// Copies `length` code units (embedded NULs kept); null text gives a string
// of `length` zero units. Null on allocation failure.
TALLYHAWK_EXPORT BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length);
// Number of code units; 0 for null.
TALLYHAWK_EXPORT uint32_t SysStringLen(BSTR text);
// Frees a string from SysAllocString*; null is ignored.
TALLYHAWK_EXPORT void SysFreeString(BSTR text);
}

#endif
