// Turns one token of the input text into a 32-bit signed number. A token is
// an optional "+" or "-", then either decimal digits or "$" and hexadecimal
// digits; every byte must take part.
#ifndef PEXOLIN_TEXTIO_CONVERT_TOKEN_H_
#define PEXOLIN_TEXTIO_CONVERT_TOKEN_H_

#include <cstdint>

namespace pexolin {

// Converts token[0..length) (length >= 1). Returns false for an invalid
// token, leaving *value untouched; else stores the value and returns true.
bool convertToken(const uint8_t* token, uint32_t length, int32_t* value);

}  // namespace pexolin

#endif  // PEXOLIN_TEXTIO_CONVERT_TOKEN_H_
