// The key/value set of one event: UTF-8 keys in byte-wise order, unique,
// and writing a present key replaces its value.
#ifndef TALLYHAWK_COMPOSE_PARAM_MAP_H
#define TALLYHAWK_COMPOSE_PARAM_MAP_H

#include <functional>
#include <map>
#include <string>

// std::string compares its bytes as unsigned char, which is the byte-wise
// order the host sees; keys are also found by string_view, without a copy.
using ParamMap = std::map<std::string, std::string, std::less<>>;

#endif
