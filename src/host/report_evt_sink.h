// The sink through which the host framework's events reach the reporter:
// an IJWZRReportEvt object that hands every OnZRReport call, unchanged, to
// one bound member function of its owner and returns that function's status.
//
// Use (owner type T, handler HRESULT T::OnHostEvent(LONG, IUnknown*, LONG, LONG)):
//
//   CJWZRReportEvtPtr<T> reportEvtSink;                     // empty holder
//   reportEvtSink = CJWZRReportEvtPtr<T>::Create(this);     // new sink, owner = this;
//                                                           // throws std::bad_alloc
//   reportEvtSink.Bind(&T::OnHostEvent);                    // replaces (destroys) a previous binding
//   IJWZRReportEvt* sink = reportEvtSink.Get();             // for SubscribeEvents; no reference added
//
// The holder keeps one reference; the framework takes its own by COM rules.
// Thread: single-threaded model. The reference count is not atomic and the
// handler runs on the calling thread (the host's UI thread), inside the
// framework's call. This platform has no type libraries: the dispatch
// operations answer TYPE_E_LIBNOTREGISTERED, and the framework calls
// OnZRReport directly.
#ifndef TALLYHAWK_HOST_REPORT_EVT_SINK_H
#define TALLYHAWK_HOST_REPORT_EVT_SINK_H

#include <memory>
#include <utility>
#include <vector>

#include "tallyhawk/host.h"

// Base of callbacks that refer to their target without owning it.
class FWeakCallback {
 public:
  virtual ~FWeakCallback() = default;
};

// Calls `method` on `object` (not owned) with the event's four arguments.
template <class T, class Callback>
class OnZRReportRawMethod final : public Callback {
 public:
  using Method = HRESULT (T::*)(LONG kind, IUnknown* object, LONG detail1, LONG detail2);

  OnZRReportRawMethod(T* object, Method method) : object_(object), method_(method) {}

  HRESULT Invoke(LONG kind, IUnknown* object, LONG detail1, LONG detail2) override {
    return (object_->*method_)(kind, object, detail1, detail2);
  }

 private:
  T* object_;
  Method method_;
};

// The sink proper: the owner, the callback and the IDispatch answers. The
// reference counting comes from CParamComObjectNoLock.
template <class T>
class CJWZRReportEvt : public IJWZRReportEvt {
 public:
  class FOnZRReport : public FWeakCallback {
   public:
    ~FOnZRReport() override = default;
    virtual HRESULT Invoke(LONG kind, IUnknown* object, LONG detail1, LONG detail2) = 0;
  };

  CJWZRReportEvt(const CJWZRReportEvt&) = delete;
  CJWZRReportEvt& operator=(const CJWZRReportEvt&) = delete;

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(uint32_t* count) override {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfo(uint32_t index, LCID, ITypeInfo** out) override {
    if (index != 0) return DISP_E_BADINDEX;
    if (!out) return E_POINTER;
    *out = nullptr;
    return TYPE_E_LIBNOTREGISTERED;
  }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, OLECHAR**, uint32_t, LCID, DISPID*) override {
    return TYPE_E_LIBNOTREGISTERED;
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   uint32_t*) override {
    return TYPE_E_LIBNOTREGISTERED;
  }

  // E_UNEXPECTED without an owner, E_NOTIMPL without a callback, else the
  // callback's status. The sink and the running callback stay alive through
  // the call even if the handler drops references or rebinds.
  HRESULT STDMETHODCALLTYPE OnZRReport(LONG kind, IUnknown* object, LONG detail1,
                                       LONG detail2) override {
    if (!owner) return E_UNEXPECTED;
    if (!callback) return E_NOTIMPL;
    AddRef();
    ++invoking;
    const HRESULT status = callback->Invoke(kind, object, detail1, detail2);
    if (--invoking == 0) retired.clear();
    Release();
    return status;
  }

  T* Owner() const { return owner; }

  // Installs `next`, destroying the previous callback (once no call of it runs).
  void SetCallback(std::unique_ptr<FOnZRReport> next) {
    if (callback && invoking > 0) retired.push_back(std::move(callback));
    callback = std::move(next);
  }

 protected:
  explicit CJWZRReportEvt(T* sinkOwner) : owner(sinkOwner) {}
  virtual ~CJWZRReportEvt() = default;

  // Called when the last reference goes.
  void Shutdown() {
    callback.reset();
    retired.clear();
    owner = nullptr;
  }

  LONG refCount = 0;  // changed without atomics: single-threaded model

 private:
  T* owner;                                            // not owned; null once shut down
  std::unique_ptr<FOnZRReport> callback;               // null until bound
  int invoking = 0;                                    // OnZRReport calls in progress
  std::vector<std::unique_ptr<FOnZRReport>> retired;   // replaced while invoking
};

// The concrete sink: IUnknown over Base, constructed with its owner. It does
// not keep the module loaded.
template <class Base, class Param>
class CParamComObjectNoLock final : public Base {
 public:
  // Reference count 0: the first holder adds the reference that keeps it.
  explicit CParamComObjectNoLock(Param* owner) : Base(owner) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid != IID_IUnknown && riid != IID_IDispatch && riid != IID_IJWZRReportEvt) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IJWZRReportEvt*>(this);
    AddRef();
    return S_OK;
  }

  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++this->refCount); }

  ULONG STDMETHODCALLTYPE Release() override {
    const LONG remaining = --this->refCount;
    if (remaining == 0) {
      this->Shutdown();
      delete this;
    }
    return static_cast<ULONG>(remaining);
  }

 private:
  ~CParamComObjectNoLock() override = default;
};

// A smart pointer holding one reference to a sink.
template <class Sink>
class CComSinkPtr {
 public:
  CComSinkPtr() = default;
  CComSinkPtr(const CComSinkPtr& other) : sink_(other.sink_) {
    if (sink_) sink_->AddRef();
  }
  CComSinkPtr(CComSinkPtr&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}
  CComSinkPtr& operator=(CComSinkPtr other) noexcept {
    std::swap(sink_, other.sink_);
    return *this;
  }
  ~CComSinkPtr() {
    if (sink_) sink_->Release();
  }

  Sink* Get() const { return sink_; }
  explicit operator bool() const { return sink_ != nullptr; }

 protected:
  // Takes a reference of its own on `sink`.
  explicit CComSinkPtr(Sink* sink) : sink_(sink) {
    if (sink_) sink_->AddRef();
  }

 private:
  Sink* sink_ = nullptr;
};

// The reporter's holder of its sink.
template <class T>
class CJWZRReportEvtPtr : public CComSinkPtr<CJWZRReportEvt<T>> {
 public:
  using Sink = CJWZRReportEvt<T>;
  using FOnZRReport = typename Sink::FOnZRReport;
  using Method = typename OnZRReportRawMethod<T, FOnZRReport>::Method;

  CJWZRReportEvtPtr() = default;
  // A new sink whose owner is `owner`, held by this holder. Throws
  // std::bad_alloc when it cannot be made.
  explicit CJWZRReportEvtPtr(T* owner)
      : CComSinkPtr<Sink>(new CParamComObjectNoLock<Sink, T>(owner)) {}

  static CJWZRReportEvtPtr Create(T* owner) { return CJWZRReportEvtPtr(owner); }

  // Routes every event to `method` on the sink's owner. Does nothing on an
  // empty holder. Throws std::bad_alloc, keeping the previous binding.
  void Bind(Method method) {
    Sink* sink = this->Get();
    if (!sink || !sink->Owner()) return;
    sink->SetCallback(std::make_unique<OnZRReportRawMethod<T, FOnZRReport>>(sink->Owner(), method));
  }
};

#endif
