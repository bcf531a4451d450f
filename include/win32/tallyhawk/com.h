// The COM vocabulary of Windows builds is the platform's own: IUnknown,
// IDispatch, BSTR with oleaut32's SysAllocString family, HRESULT and its
// status codes, GUID/IID (IID_IUnknown and IID_IDispatch from the system's
// uuid library), RECT and STDMETHODCALLTYPE (__stdcall on 32-bit) come from
// <windows.h> and <oaidl.h>, so a host written against those headers uses
// the interfaces as its own and the vtable layout is the ABI. This is the
// one public header that differs per platform: the build picks the folder
// of its backend (include/<backend>/), and an install carries that
// platform's copy as tallyhawk/com.h.
#ifndef TALLYHAWK_COM_H
#define TALLYHAWK_COM_H

#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

#include <cstddef>
#include <cstdint>

// The module's .def file names its exports.
#define TALLYHAWK_EXPORT

#endif
