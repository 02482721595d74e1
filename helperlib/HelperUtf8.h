#pragma once

#include <cstdint>

// The library's UTF-8 codec. Both directions check their buffers: a result
// that does not fit answers 0 and writes nothing past the capacity. An unpaired
// surrogate is written as U+FFFD (EF BF BD); invalid UTF-8 decodes to U+FFFD.
namespace HelperUtf8 {
// Bytes written, or 0 when the result does not fit or an argument is invalid.
int32_t Encode(const char16_t* source, int32_t count, char* destination, int32_t capacity);
// Units written, or 0 when the result does not fit or an argument is invalid.
// Each source unit carries one byte in its low 8 bits.
int32_t Decode(const char16_t* source, int32_t count, char16_t* destination, int32_t capacity);
} // namespace HelperUtf8
