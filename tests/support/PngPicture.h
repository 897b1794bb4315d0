// A small valid PNG picture made in memory: the corpus's stand-in for the
// picture a user picks by mistake instead of a document.
#pragma once

#include <cstdint>
#include <vector>

// nWidth x nHeight pixels of 8-bit RGB in a colour gradient, the image
// data in stored (uncompressed) deflate blocks.
std::vector<unsigned char> PngPicture(uint32_t nWidth, uint32_t nHeight);
