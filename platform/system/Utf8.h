#pragma once
// UTF-8 checks shared by the writers of this folder.
#include <string>
#include <string_view>

namespace tarvo {

// The length of the well-formed UTF-8 sequence at the start of `s`, or 0 when it is not one
// (stray continuation bytes, overlong forms, surrogates, code points above U+10FFFF, truncation).
std::size_t utf8SequenceLength(std::string_view s);

bool isValidUtf8(std::string_view s);

// `s` with every byte that does not start a well-formed sequence replaced by U+FFFD.
std::string toValidUtf8(std::string_view s);

} // namespace tarvo
