// SHA-256 of a byte string, as lower-case hex: the corpus manifest names
// each expected stream by it, and Python's hashlib checks it.
#pragma once

#include <cstddef>
#include <string>

std::string Sha256Hex(const unsigned char* p, size_t n);
