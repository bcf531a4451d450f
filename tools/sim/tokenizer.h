// Splits one scenario line into words: blanks separate words, double quotes
// group (with \" and \\ inside), and "#" outside quotes starts a comment.
#ifndef TALLYHAWK_TOOLS_SIM_TOKENIZER_H
#define TALLYHAWK_TOOLS_SIM_TOKENIZER_H

#include <string>
#include <vector>

namespace sim {

// False with `error` set for an unterminated quote.
bool SplitWords(const std::string& line, std::vector<std::string>* words, std::string* error);

}  // namespace sim

#endif
