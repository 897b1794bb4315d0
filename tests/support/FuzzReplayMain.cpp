// main of a fuzz target in the gcc builds, which have no libFuzzer: runs
// every file of the folders given (or the files given) through the target
// once, so that the seed corpus and every reproducer kept in regressions/
// are checked on every test run. A missing folder counts as empty (a
// target without regressions yet); no input at all is an error, since the
// seed corpus is never empty.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> InputsOf(const fs::path& where)
{
    std::vector<fs::path> inputs;
    std::error_code error;
    if (fs::is_regular_file(where, error)) {
        inputs.push_back(where);
    } else if (fs::is_directory(where, error)) {
        for (const fs::directory_entry& e : fs::directory_iterator(where))
            if (e.is_regular_file() && e.path().filename().string()[0] != '.')
                inputs.push_back(e.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

}  // namespace

int main(int argc, char** argv)
{
    size_t nRun = 0;
    for (int i = 1; i < argc; i++) {
        const std::vector<fs::path> inputs = InputsOf(argv[i]);
        printf("%s: %zu input(s)\n", argv[i], inputs.size());
        for (const fs::path& p : inputs) {
            std::ifstream in(p, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in.is_open() || in.bad()) {
                fprintf(stderr, "cannot read %s\n", p.string().c_str());
                return 1;
            }
            // The target's own buffer of exactly the input's size, as
            // libFuzzer hands it over, so that ASan sees a read past it.
            std::vector<uint8_t> data(bytes.begin(), bytes.end());
            printf("  %s (%zu bytes)\n", p.filename().string().c_str(), data.size());
            fflush(stdout);
            LLVMFuzzerTestOneInput(data.empty() ? nullptr : data.data(), data.size());
            nRun++;
        }
    }
    if (nRun == 0) {
        fprintf(stderr, "no inputs found\n");
        return 1;
    }
    printf("%zu input(s) passed\n", nRun);
    return 0;
}
