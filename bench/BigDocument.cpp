// salvadoc-big-document OUT MIB: writes a Word 97 document of about MIB MiB
// (its text one 8-bit piece of plain words, a paragraph a line) to OUT, for
// timing salvadoc-repair --text against a plain copy of the same file.
#include "CfbWriter.h"
#include "CraftedDocuments.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3 || atoi(argv[2]) <= 0) {
        fprintf(stderr, "usage: salvadoc-big-document OUT MIB\n");
        return 2;
    }
    const size_t nBytes = (size_t)atoi(argv[2]) << 20;
    std::u16string text;
    const std::u16string line = u"The quick brown fox jumps over the lazy dog, and then some more words.\r";
    while (text.size() + line.size() < nBytes)
        text += line;
    const crafted::Document d = crafted::Make({{text, true}});
    const cfbtest::CfbImage image =
        cfbtest::WriteCompoundFile({{"WordDocument", d.doc}, {"1Table", d.table}});
    FILE* f = fopen(argv[1], "wb");
    if (!f || fwrite(image.bytes.data(), 1, image.bytes.size(), f) != image.bytes.size() || fclose(f) != 0) {
        perror(argv[1]);
        return 1;
    }
    return 0;
}
