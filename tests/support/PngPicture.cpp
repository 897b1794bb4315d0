/*
 * Builds a whole PNG file in memory: the signature, then IHDR, one IDAT and an empty IEND chunk,
 * each framed by PutChunk with a big-endian length and a CRC-32. The pixel rows go into a zlib
 * stream of stored deflate blocks, so no compressor is needed and a given size always gives the
 * same bytes.
 */
#include "PngPicture.h"

#include <cstring>

namespace {

typedef std::vector<unsigned char> Bytes;

// A CRC-32 worked bit by bit with no table. The mask 0u - (crc & 1) is all ones only when the low
// bit is set, so the polynomial is applied without a branch.
uint32_t Crc32(const unsigned char* p, size_t n, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < n; i++) {
        crc ^= p[i];
        for (int k = 0; k < 8; k++)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void PutBe32(Bytes& b, uint32_t v)
{
    for (int i = 3; i >= 0; i--)
        b.push_back((unsigned char)(v >> (8 * i)));
}

// The length counts the data alone, but the CRC covers the type and the data, so both are gathered
// in body first.
void PutChunk(Bytes& png, const char* type, const Bytes& data)
{
    PutBe32(png, (uint32_t)data.size());
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBe32(png, Crc32(body.data(), body.size()));
}

}  // namespace

std::vector<unsigned char> PngPicture(uint32_t nWidth, uint32_t nHeight)
{
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes png(kSignature, kSignature + 8);

    Bytes ihdr;
    PutBe32(ihdr, nWidth);
    PutBe32(ihdr, nHeight);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});   // 8 bits, RGB, deflate, no filter method, no interlace
    PutChunk(png, "IHDR", ihdr);

    // Rows of filter type 0 and the pixels.
    Bytes raw;
    for (uint32_t y = 0; y < nHeight; y++) {
        raw.push_back(0);
        for (uint32_t x = 0; x < nWidth; x++) {
            raw.push_back((unsigned char)(x * 255 / (nWidth > 1 ? nWidth - 1 : 1)));
            raw.push_back((unsigned char)(y * 255 / (nHeight > 1 ? nHeight - 1 : 1)));
            // Unsigned wrap, then truncation to a byte: x = 0 and y = 200 give 184.
            raw.push_back((unsigned char)(128 + x - y));
        }
    }
    // zlib: header, stored blocks of up to 65535 bytes, Adler-32.
    Bytes z = {0x78, 0x01};
    size_t at = 0;
    do {
        // The do-while writes one final block even when raw is empty, as it is for a zero-height
        // picture.
        size_t len = raw.size() - at < 65535 ? raw.size() - at : 65535;
        z.push_back(at + len == raw.size() ? 1 : 0);
        z.push_back((unsigned char)len);
        z.push_back((unsigned char)(len >> 8));
        z.push_back((unsigned char)~len);
        z.push_back((unsigned char)(~len >> 8));
        z.insert(z.end(), raw.begin() + (long)at, raw.begin() + (long)(at + len));
        at += len;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBe32(z, (b << 16) | a);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", Bytes());
    return png;
}
