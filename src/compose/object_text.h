// A JSON object's compact text written member by member, byte for byte what
// JsonCpp's stream writer (no comments, no indentation) gives for the same
// Json::Value: "{", members in byte order of their names joined by ",", "}",
// each name and string value quoted as JsonCpp's valueToQuotedString does.
// No Json::Value tree is built: "udf_kv" is written once per event, and the
// tree was most of the worker's time.
#ifndef TALLYHAWK_COMPOSE_OBJECT_TEXT_H
#define TALLYHAWK_COMPOSE_OBJECT_TEXT_H

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "compose/packed_pairs.h"

namespace compose {

// Appends `text` quoted as JsonCpp's writer quotes a string (non-ASCII as
// lower-case \u escapes, an embedded NUL as \u0000), with the writer's own
// rules written out here so that no text is copied or allocated for it.
// Meant for valid UTF-8; other bytes get the writer's replacements too.
void AppendQuoted(std::string& out, std::string_view text);

// Members are set in any order; a member set again under the same name
// replaces the earlier one, as assigning into a Json::Value does. Views
// handed in must stay alive until Text returns; Keep stores a text that
// would not.
class ObjectText {
 public:
  // A string member; name and value valid UTF-8.
  void String(std::string_view name, std::string_view value) { Add(name, value, false); }
  // A member whose value is JSON text the same writer made.
  void Raw(std::string_view name, std::string_view json) { Add(name, json, true); }
  // Every pair as a string member, the first of a repeated key; they are
  // sorted once and merged among the other members.
  void Pairs(const PackedPairs& pairs);
  // A copy of `text` that lives as long as this object.
  std::string_view Keep(std::string text);

  // Writes the object's text over `out`, reusing its storage.
  void Text(std::string& out);
  // Empties the object for another, keeping its storage (but giving back
  // what a very large object made it grow to), so that an object reused
  // event after event allocates nothing for its members.
  void Clear();
  // The calling thread's object, cleared; valid until that thread asks
  // again.
  static ObjectText& ForThread();

 private:
  struct Member {
    std::string_view name;
    std::string_view value;
    uint32_t order;  // when it was set; the later of two equal names wins
    bool raw;
  };
  void Add(std::string_view name, std::string_view value, bool raw);

  std::vector<Member> members_;
  std::vector<PackedPairs::Pair> pairs_;  // sorted, unique
  // The pairs' keys quoted, each followed by ":", for the key layout
  // numbered keysLayout_ (see PackedPairs::Sorted): kept from object to
  // object, as the same keys come event after event.
  uint64_t keysLayout_ = 0;
  std::string quotedKeys_;
  std::vector<size_t> quotedKeyEnds_;
  uint32_t pairsOrder_ = 0;
  uint32_t next_ = 0;
  std::deque<std::string> kept_;
};

}  // namespace compose

#endif
