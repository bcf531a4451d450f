// A JSON object written by the compact writer in which some members arrive
// as text the same writer made earlier. The page context objects are shared
// by many events, so they are written once and spliced into each event's
// object instead of being copied and written again.
#ifndef TALLYHAWK_COMPOSE_SPLICED_JSON_H
#define TALLYHAWK_COMPOSE_SPLICED_JSON_H

#include <json/value.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace compose {

// `N` members are spliced, named by plain ASCII names (no character that
// JSON escapes) in byte-wise order. Every other member is set through
// operator[] and lands in the run of members between its spliced
// neighbours, so the text comes out in the writer's member order: byte for
// byte what ToCompactJson gives for the whole object.
template <size_t N>
class SplicedObject {
 public:
  explicit SplicedObject(const std::array<std::string_view, N>& names) : names_(names) {}

  // The member `name` among the written ones. A spliced member that is
  // given replaces a written member of the same name; one that is absent
  // leaves it.
  Json::Value& operator[](const std::string& name);

  // The text of spliced member `index`, or null when it is absent. The
  // text must stay alive until ToCompactJson returns.
  void Splice(size_t index, const std::string* text) { spliced_[index] = text; }

  std::string ToCompactJson();

 private:
  std::array<std::string_view, N> names_;
  std::array<const std::string*, N> spliced_{};
  // runs_[i]: the written members after spliced name i - 1 (or equal to
  // it) and before spliced name i.
  std::array<Json::Value, N + 1> runs_{};
};

// The member runs and spliced texts joined into one object's text.
std::string JoinMembers(Json::Value* runs, const std::string_view* names, const std::string* const* spliced,
                        size_t count);

template <size_t N>
Json::Value& SplicedObject<N>::operator[](const std::string& name) {
  size_t run = 0;
  while (run < N && names_[run] <= name) ++run;
  return runs_[run][name];
}

template <size_t N>
std::string SplicedObject<N>::ToCompactJson() {
  return JoinMembers(runs_.data(), names_.data(), spliced_.data(), N);
}

}  // namespace compose

#endif
