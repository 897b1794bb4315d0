// Seeded bad input for the repair: headers and sectors drawn from the
// families that matter to the classifiers (FAT chains from any start,
// sparse FATs, sectors of 0xFF or zeros, root directory sectors, text,
// random bytes), mutated at random.
#pragma once

#include "EngineTestFiles.h"
#include "SeededRandom.h"

#include <cstdint>

// One sector of a random family, for a file of n sectors.
void FillSector(unsigned char* p, CRandom& r, uint32_t n);
// A header of interesting values, or random bytes, for a file of n sectors.
void FillHeader(Bytes& h, CRandom& r, uint32_t n);
// A file of size bytes: a bad header and bad sectors.
Bytes BadFile(CRandom& r, size_t size);
