// salvadoc-repair: the command-line front end of the repair engine.
#include "RepairCommand.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const int EXIT_ALL_REPAIRED = 0;
const int EXIT_SOME_FAILED = 1;
const int EXIT_USAGE = 2;

void PrintUsage(FILE* out)
{
    fprintf(out,
            "usage: salvadoc-repair [--suffix TEXT] [--out DIR] [--force] [--explain] FILE...\n"
            "\n"
            "Repairs the compound-file header of each damaged Word .doc FILE. Each FILE\n"
            "is copied into the temporary folder (TMPDIR, else /tmp) and the copy is\n"
            "repaired and moved to DIR as the file name up to its last \".\", then the\n"
            "suffix, then \".doc\". FILE itself is never written.\n"
            "\n"
            "  --suffix TEXT  text between the base name and \".doc\" (default \"%s\");\n"
            "                 it may not hold a path separator\n"
            "  --out DIR      folder for the repaired files (default: the current folder)\n"
            "  --force        replace an output file that exists already\n"
            "  --explain      also print every header field the repair changed\n"
            "  --help         print this text\n"
            "\n"
            "Prints one line per file. Exit status: 0 when every file was repaired,\n"
            "1 when any failed, 2 for a usage error.\n",
            DEFAULT_SUFFIX);
}

int UsageError(const char* pszWhat, const char* pszArg = nullptr)
{
    fprintf(stderr, "salvadoc-repair: %s%s%s\n", pszWhat, pszArg ? ": " : "", pszArg ? pszArg : "");
    fprintf(stderr, "usage: salvadoc-repair [--suffix TEXT] [--out DIR] [--force] [--explain] FILE...\n"
                    "Try 'salvadoc-repair --help' for more.\n");
    return EXIT_USAGE;
}

// The value of "--name VALUE" or "--name=VALUE"; nullptr when arg is not that option.
const char* OptionValue(const char* pszName, int argc, char** argv, int& i, bool& bMissing)
{
    size_t len = strlen(pszName);
    const char* arg = argv[i];
    if (strncmp(arg, pszName, len) != 0)
        return nullptr;
    if (arg[len] == '=')
        return arg + len + 1;
    if (arg[len] != 0)
        return nullptr;
    if (i + 1 >= argc) {
        bMissing = true;
        return nullptr;
    }
    return argv[++i];
}

bool HasPathSeparator(const char* psz)
{
#ifdef _WIN32
    return strpbrk(psz, "/\\:") != nullptr;
#else
    return strchr(psz, '/') != nullptr;
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    CRepairOptions options;
    std::vector<const char*> files;
    bool bOptionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (bOptionsEnd || arg[0] != '-' || strcmp(arg, "-") == 0) {
            files.push_back(arg);
            continue;
        }
        bool bMissing = false;
        const char* value;
        if (strcmp(arg, "--") == 0) {
            bOptionsEnd = true;
        } else if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
            PrintUsage(stdout);
            return EXIT_ALL_REPAIRED;
        } else if (strcmp(arg, "--force") == 0) {
            options.m_bForce = TRUE;
        } else if (strcmp(arg, "--explain") == 0) {
            options.m_bExplain = TRUE;
        } else if ((value = OptionValue("--suffix", argc, argv, i, bMissing)) != nullptr) {
            // The suffix is part of a file name; a separator in it would
            // put the output somewhere else than DIR.
            if (HasPathSeparator(value))
                return UsageError("the suffix must not contain a path separator", value);
            options.m_strSuffix = value;
        } else if ((value = OptionValue("--out", argc, argv, i, bMissing)) != nullptr) {
            options.m_strOutFolder = value;
        } else if (bMissing) {
            return UsageError("option needs a value", arg);
        } else {
            return UsageError("unknown option", arg);
        }
    }
    if (files.empty())
        return UsageError("no FILE given");

    CRepairCommand command(options, std::vector<CString>(files.begin(), files.end()));
    int status = EXIT_ALL_REPAIRED;
    for (const char* file : files) {
        CRepairOutcome outcome;
        command.RepairFile(file, outcome);
        if (outcome.m_bRepaired) {
            printf("%s: Repaired\n", (const char*)outcome.m_strOutPath);
            for (POSITION pos = outcome.m_changes.GetHeadPosition(); pos;)
                printf("  %s\n", (const char*)outcome.m_changes.GetNext(pos));
            if (options.m_bExplain && outcome.m_changes.IsEmpty())
                printf("  no header field changed\n");
        } else {
            printf("%s: failed: %s\n", file, (const char*)outcome.m_strReason);
            status = EXIT_SOME_FAILED;
        }
        fflush(stdout);
    }
    return status;
}
