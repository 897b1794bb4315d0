// salvadoc-corpus: writes the damage corpus into a folder, with a manifest
// for the tool's tests (one JSON object a line: the file, its kind, the
// variant and damage it comes from, whether its sound file keeps another
// save's directory that nothing orders, and the SHA-256 of every stream a
// reader must find in it); or, with --shapes, the crafted files that make
// the rebuild's search work hardest.
#include "DamageCorpus.h"
#include "HostileShapes.h"
#include "Sha256.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

using namespace corpus;

namespace {

std::string JsonString(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += (char)c;
        }
    }
    return out + "\"";
}

// An empty string means no value, so an empty variant or damage is written as null, never as "".
std::string JsonOrNull(const std::string& s)
{
    return s.empty() ? "null" : JsonString(s);
}

// One JSON Lines record. size is the byte count of the whole file, and streams stays an empty
// array when the entry has no stream list.
std::string ManifestLine(const CorpusEntry& e)
{
    std::string line = "{\"file\": " + JsonString(e.strFile) + ", \"kind\": " + JsonString(KindName(e.kind)) +
                        ", \"variant\": " + JsonOrNull(e.strVariant) + ", \"damage\": " + JsonOrNull(e.strDamage) +
                        ", \"size\": " + std::to_string(e.bytes.size()) +
                        ", \"unordered_saves\": " + (e.bUnorderedSaves ? "true" : "false") + ", \"streams\": [";
    if (e.pStreams) {
        const char* sep = "";
        for (const auto& s : *e.pStreams) {
            line += sep;
            line += "{\"path\": " + JsonString(s.first) + ", \"size\": " + std::to_string(s.second.size()) +
                    ", \"sha256\": \"" + Sha256Hex(s.second.data(), s.second.size()) + "\"}";
            sep = ", ";
        }
    }
    return line + "]}\n";
}

int Usage()
{
    fprintf(stderr,
            "usage: salvadoc-corpus [--fixtures DIR] [--large-bytes N | --no-large] OUT_DIR\n"
            "       salvadoc-corpus --shapes MIB OUT_DIR\n"
            "\n"
            "Writes the damage corpus into OUT_DIR (made when missing): sound compound\n"
            "files, the same with damaged headers, and garbage, with manifest.jsonl.\n"
            "  --fixtures DIR   also the LibreOffice documents of DIR (tests/fixtures)\n"
            "  --large-bytes N  the WordDocument stream of the large file (default 7500000)\n"
            "  --no-large       leave the large file out\n"
            "  --shapes MIB     instead, the crafted files, MIB MiB each, as SHAPE.doc\n");
    // Status 2 for every usage error; failures while writing return 1 instead.
    return 2;
}

// The crafted files of HostileShapes, nMiB each.
int WriteShapes(const std::filesystem::path& dir, size_t nMiB)
{
    std::filesystem::create_directories(dir);
    for (const cfbtest::HostileShapeInfo& info : cfbtest::kHostileShapes) {
        // nMiB << 20 turns MiB into bytes; main keeps nMiB within 1 to 1024.
        const std::vector<unsigned char> bytes = cfbtest::HostileShapeBytes(info.shape, nMiB << 20);
        std::ofstream out(dir / (std::string(info.pszName) + ".doc"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        // The stream state after the write shows a failed open or a short write. Either one throws
        // to main's catch, which returns 1.
        if (!out)
            throw std::runtime_error("cannot write into " + dir.string());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    CorpusOptions options;
    std::string outDir;
    size_t nShapeMiB = 0;
    // An option that takes a value matches only when a value follows it. A bare trailing --shapes
    // falls through to the dash test below and gets the usage text.
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (strcmp(arg, "--shapes") == 0 && i + 1 < argc) {
            char* end = nullptr;
            nShapeMiB = strtoul(argv[++i], &end, 10);
            // end must reach the string's end, so trailing characters are refused. An empty value
            // parses as 0 and then fails the range test.
            if (*end || nShapeMiB < 1 || nShapeMiB > 1024)
                return Usage();
        } else if (strcmp(arg, "--fixtures") == 0 && i + 1 < argc) {
            options.strFixtureDir = argv[++i];
        } else if (strcmp(arg, "--large-bytes") == 0 && i + 1 < argc) {
            char* end = nullptr;
            options.nLargeDocumentBytes = strtoul(argv[++i], &end, 10);
            if (*end || options.nLargeDocumentBytes < 4096)
                return Usage();
        } else if (strcmp(arg, "--no-large") == 0) {
            options.bLarge = false;
        } else if (arg[0] == '-' || !outDir.empty()) {
            return Usage();
        } else {
            outDir = arg;
        }
    }
    if (outDir.empty())
        return Usage();

    try {
        std::filesystem::path dir(outDir);
        // With --shapes only the crafted files are written; --fixtures and the large-file options
        // then do nothing.
        if (nShapeMiB)
            return WriteShapes(dir, nShapeMiB);
        std::filesystem::create_directories(dir);
        std::ofstream manifest(dir / "manifest.jsonl", std::ios::binary | std::ios::trunc);
        std::map<std::string, int> counts;
        // Each entry's file is written and checked before its manifest line is added.
        VisitCorpus(options, [&](const CorpusEntry& e) {
            std::ofstream out(dir / e.strFile, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(e.bytes.data()), (std::streamsize)e.bytes.size());
            if (!out)
                throw std::runtime_error("cannot write " + (dir / e.strFile).string());
            manifest << ManifestLine(e);
            // Every kind is counted, but only sound, damaged and garbage are printed. operator[]
            // gives 0 for a kind that never came.
            counts[KindName(e.kind)]++;
        });
        // Closing flushes the buffered lines, so the check below also catches errors raised during
        // that flush.
        manifest.close();
        if (!manifest)
            throw std::runtime_error("cannot write the manifest");
        printf("%d sound, %d damaged, %d garbage files in %s\n", counts["sound"], counts["damaged"],
               counts["garbage"], outDir.c_str());
    } catch (const std::exception& e) {
        fprintf(stderr, "salvadoc-corpus: %s\n", e.what());
        return 1;
    }
    return 0;
}
