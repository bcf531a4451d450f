// The reporter's IIterable over one event's ParamMap, handed to the host's
// report channel for the duration of one Report call. The map must outlive
// the call and stay unchanged during it; iterators must not be used after.
#ifndef TALLYHAWK_CORE_ITERABLE_H
#define TALLYHAWK_CORE_ITERABLE_H

#include "compose/param_map.h"
#include "tallyhawk/iterable.h"

class CIterable final : public IIterable {
 public:
  explicit CIterable(const ParamMap& map) : map_(map) {}

  // Does nothing: the reporter owns the object for one call.
  void STDMETHODCALLTYPE Release() override {}
  // Null when memory runs out; never throws into the host.
  IIterator* STDMETHODCALLTYPE Begin() override;
  IIterator* STDMETHODCALLTYPE End() override;
  uint32_t STDMETHODCALLTYPE Size() override;
  // False for a null key.
  bool STDMETHODCALLTYPE Contains(const char* key) override;

  // A position in the map; Release deletes it. Next past the end stays at
  // the end. Against an iterator of another set, a foreign iterator or
  // null, NotEqual is true until this one reaches its end, so a loop that
  // tests against the wrong end still stops.
  class CIterator final : public IIterator {
   public:
    CIterator(const ParamMap& map, ParamMap::const_iterator position)
        : map_(&map), current_(position), end_(map.end()) {}

    void STDMETHODCALLTYPE Release() override;
    IIterator* STDMETHODCALLTYPE Clone() override;
    void STDMETHODCALLTYPE Next() override;
    bool STDMETHODCALLTYPE NotEqual(IIterator* other) override;
    const char* STDMETHODCALLTYPE Key() override;
    const char* STDMETHODCALLTYPE Value() override;

   private:
    ~CIterator() = default;

    const ParamMap* map_;  // identifies the set, for NotEqual
    ParamMap::const_iterator current_;
    ParamMap::const_iterator end_;
  };

 private:
  const ParamMap& map_;
};

#endif
