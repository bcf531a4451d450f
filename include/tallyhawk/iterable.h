// Plain key/value set interfaces with UTF-8 texts, used in both directions:
// the reporter hands one to IReportChannel::Report, and the host hands one to
// ITallyhawk::ReportElementEvent. No reference counting, no interface query.
#ifndef TALLYHAWK_ITERABLE_H
#define TALLYHAWK_ITERABLE_H

#include "tallyhawk/com.h"

class IIterator {
 public:
  // Destroys the iterator.
  virtual void STDMETHODCALLTYPE Release() = 0;
  // A new iterator at the same position; the caller owns it.
  virtual IIterator* STDMETHODCALLTYPE Clone() = 0;
  // Moves to the next entry in key order.
  virtual void STDMETHODCALLTYPE Next() = 0;
  // True when the two iterators are at different positions.
  virtual bool STDMETHODCALLTYPE NotEqual(IIterator* other) = 0;
  // Current key / value as NUL-terminated UTF-8; "" past the last entry.
  virtual const char* STDMETHODCALLTYPE Key() = 0;
  virtual const char* STDMETHODCALLTYPE Value() = 0;

 protected:
  ~IIterator() = default;
};

class IIterable {
 public:
  // Called when the holder of the reference lets go of it.
  virtual void STDMETHODCALLTYPE Release() = 0;
  // New iterators at the first entry / past the last; the caller owns them.
  virtual IIterator* STDMETHODCALLTYPE Begin() = 0;
  virtual IIterator* STDMETHODCALLTYPE End() = 0;
  virtual uint32_t STDMETHODCALLTYPE Size() = 0;
  // True when an entry with exactly this key (byte-wise) exists.
  virtual bool STDMETHODCALLTYPE Contains(const char* key) = 0;

 protected:
  ~IIterable() = default;
};

#endif
