// salvadoc-repair: the command-line front end of the repair engine.
#include "Product.h"
#include "RepairCommand.h"
#include "Report.h"
#include "SignalGuard.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Exit statuses: 0 when every file opens, 1 when any file does not open, the folder check fails or
// the report cannot be written, and 2 for a usage error, which UsageError returns.
const int EXIT_OK = 0;
const int EXIT_SOME_FAILED = 1;
const int EXIT_USAGE = 2;

// One line in the GNU form, so that help2man takes it for the man page's
// synopsis; the options follow in the help.
const char kUsageLine[] = "Usage: salvadoc-repair [--classic | --check] [OPTION]... FILE...\n";

// The release's version and the notice are the program's (Product.h); the
// text is laid out as the GNU tools lay out theirs, so that help2man makes
// the man page from it.
const char kVersionText[] = "salvadoc-repair (Salvadoc) " SALVADOC_RELEASE_VERSION "\n"
                            SALVADOC_COPYRIGHT "\n"
                            "All rights reserved.\n";

#ifdef _WIN32
// Fills the help's last %s, after the list of escapes; it is empty here, so that sentence ends
// with "the others".
const char kBackslashNote[] = "";
// Fills the help's second %s, the place each FILE is copied into.
const char kTempFolder[] = "the Windows temporary folder (TMP or TEMP)";
#else
// The C literal holds two backslash characters. Passed as a %s argument, it is printed unchanged,
// so the help shows a doubled backslash.
const char kBackslashNote[] = "; a backslash is written \\\\";
const char kTempFolder[] = "the temporary folder (TMPDIR, else /tmp)";
#endif

// Builds the whole help in one Format call. Its four %s take, in order, the usage line, the
// temporary folder, DEFAULT_SUFFIX and the backslash note, so moving a placeholder means moving
// its argument too. The text goes through the CReportWriter, so the caller's FinishReport catches
// a failed write.
void PrintUsage(CReportWriter& out)
{
    CString text;
    text.Format("%s"
            "\n"
            "Repairs each damaged Word .doc FILE (or other compound file: a\n"
            "spreadsheet, a presentation, a mail message). Each FILE is copied into\n"
            "%s; unless the file opens as it is,\n"
            "the copy's header is rebuilt from the file's own structure (its\n"
            "allocation tables, directory and mini stream, found by their content;\n"
            "of several saves kept in the file, the latest), or when no structure\n"
            "fits, the classic repair is made. When the result still does not open,\n"
            "the file is salvaged: a new, sound file is written with every stream\n"
            "that can be brought back (the file found after bytes in front of it,\n"
            "chains that loop or break taken as the runs writers make, the\n"
            "directory's tree made again from the entries that can be, streams whose\n"
            "entries are lost found by their content). The result is read as a\n"
            "strict reader would and moved to DIR as the file name up to its last\n"
            "\".\", then the suffix, then the name's own extension (\".doc\" for a name\n"
            "without one). FILE itself is never written.\n"
            "\n"
            "  --classic      make the classic repair only: the header as the Salvadoc\n"
            "                 Windows program rebuilds it, byte for byte\n"
            "  --check        write nothing; only say whether each FILE opens as it is\n"
            "  --suffix TEXT  text between the base name and the extension (default\n"
            "                 \"%s\"); it may not hold a path separator\n"
            "  --out DIR      folder for the repaired files (default: the current folder)\n"
            "  --force        replace an output file that exists already\n"
            "  --explain      also say what the rebuild found (the sectors taken for the\n"
            "                 FAT, the DIFAT, the directory and the mini FAT, and why)\n"
            "                 and every header field that changed; for a salvaged file,\n"
            "                 what was mended and each stream: whole, cut, found by\n"
            "                 its content or lost, and why; with --check, every stream\n"
            "                 of a file that opens\n"
            "  --json         report each file as one JSON object on a line of its own:\n"
            "                 file, output, verdict, reason, and the streams (path,\n"
            "                 size, kept, fate, why); with --explain, also \"explain\";\n"
            "                 with --text, also \"text\" (path or null, characters,\n"
            "                 from, reason)\n"
            "  --text         also write the document's words, as UTF-8 plain text,\n"
            "                 beside the output: the same name with \".txt\" for its\n"
            "                 extension; also when no output could be made. They come\n"
            "                 from the output's piece table; when its table stream is\n"
            "                 lost, from the document stream's text range (formatting\n"
            "                 marks may show); when no document stream is left, from\n"
            "                 the sectors of FILE that start one. Main text, footnotes\n"
            "                 and endnotes; fields give their results, tables a line a\n"
            "                 row with cells apart by tabs. With --check, nothing\n"
            "                 more\n"
            "  --help         print this text\n"
            "  --version      print the version\n"
            "\n"
            "Prints one line per file: the output path and \"Repaired\" when the result\n"
            "opens as the file's latest save with every stream whole; the output path\n"
            "and \"salvaged: \" with how many streams came back whole and the first that\n"
            "did not, when the file was salvaged; the output path and what it is when\n"
            "it is an earlier save, or may not be the latest; the output path and what\n"
            "still stands in the way when it does not open (the output is written all\n"
            "the same: a tolerant word processor may still read it); or the file and\n"
            "why it failed (\"failed: ...\"; also when several saves open and nothing\n"
            "tells which is the latest). Only the first kind of line ends in\n"
            "\"Repaired\"; with --text, each line then ends with \" (text: \", the text's\n"
            "path, its characters and where it came from, \")\", or \" (no text: \" and\n"
            "why, \")\". With --check: \"opens\" with the number of streams and their\n"
            "bytes, or \"does not open\" and why. Control characters in a line are\n"
            "escaped, so that every file is one line: \\n, \\t, \\r, and \\xHH for the\n"
            "others%s.\n"
            "\n"
            "Only regular files are repaired: a directory, device, FIFO or socket\n"
            "fails as \"not a regular file\", without being read. No output replaces\n"
            "an input of the run, nor an output the run wrote earlier, not even\n"
            "with --force. The output folder and the temporary folder are checked\n"
            "before any work; when either cannot take files, nothing is done.\n"
            "\n"
            "Exit status: 0 when every file was repaired (with --check: opens), 1 when\n"
            "any was not, when a folder could not be used or the report could not be\n"
            "written, 2 for a usage error.\n",
            kUsageLine, kTempFolder, DEFAULT_SUFFIX, kBackslashNote);
    out.Text(text);
}

// A message on standard error, escaped as the report is.
void PrintError(const CString& text)
{
    // Writes straight to stderr, not through a CReportWriter, so a failure here changes no exit
    // status.
    fprintf(stderr, "salvadoc-repair: %s\n", (const char*)EscapeForReport(text));
}

// Example: UsageError("unknown option", "--foo") prints "salvadoc-repair: unknown option: --foo",
// then the usage line and the hint, and returns 2, which main returns as it is. Without pszArg, no
// ": " is added.
int UsageError(const char* pszWhat, const char* pszArg = nullptr)
{
    PrintError(CString(pszWhat) + (pszArg ? CString(": ") + pszArg : CString()));
    fputs(kUsageLine, stderr);
    fputs("Try 'salvadoc-repair --help' for more.\n", stderr);
    return EXIT_USAGE;
}

// The value of "--name VALUE" or "--name=VALUE"; nullptr when arg is not that option.
const char* OptionValue(const char* pszName, int argc, char** argv, int& i, bool& bMissing)
{
    // Matches pszName as a prefix, then looks at the next character. With "--out": "--out=DIR"
    // gives "DIR", "--out=" gives an empty string (not nullptr), "--output" gives nullptr, and
    // "--out" as the last argument sets bMissing.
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
    // Moves i past the separate value, so that main's loop does not take it as a file.
    return argv[++i];
}

// The options, as data: the loop in main finds an argument's row and does
// what its action says.
enum class OptionAction { Help, Version, Classic, Check, Force, Explain, Json, Text, Suffix, Out };
// One option. FindOption compares pszName and pszShortName exactly for flags; for a row with
// bTakesValue, it lets OptionValue accept both value forms.
struct OptionRow {
    const char* pszName;
    const char* pszShortName;   // nullptr: none
    bool bTakesValue;           // "--name VALUE" or "--name=VALUE"
    OptionAction action;
};
// Searched in this order, and the first match wins; only --help has a short name.
const OptionRow kOptions[] = {
    {"--help", "-h", false, OptionAction::Help},
    {"--version", nullptr, false, OptionAction::Version},
    {"--classic", nullptr, false, OptionAction::Classic},
    {"--check", nullptr, false, OptionAction::Check},
    {"--force", nullptr, false, OptionAction::Force},
    {"--explain", nullptr, false, OptionAction::Explain},
    {"--json", nullptr, false, OptionAction::Json},
    {"--text", nullptr, false, OptionAction::Text},
    {"--suffix", nullptr, true, OptionAction::Suffix},
    {"--out", nullptr, true, OptionAction::Out},
};

// The row argv[i] names, its value taken (i moves past a separate one);
// nullptr when none does. bMissing: the row takes a value and none follows.
const OptionRow* FindOption(int argc, char** argv, int& i, const char*& pszValue, bool& bMissing)
{
    const char* arg = argv[i];
    for (const OptionRow& row : kOptions) {
        // Flags match only whole: "--json=1" or "--jsonx" find no row and are unknown options.
        if (!row.bTakesValue) {
            if (strcmp(arg, row.pszName) == 0 || (row.pszShortName && strcmp(arg, row.pszShortName) == 0))
                return &row;
            continue;
        }
        // OptionValue may advance i; it is called for each value row until one matches.
        pszValue = OptionValue(row.pszName, argc, argv, i, bMissing);
        // A missing value ends the search at once with nullptr, so main reports "option needs a
        // value" instead of "unknown option".
        if (pszValue || bMissing)
            return pszValue ? &row : nullptr;
    }
    return nullptr;
}

// On Windows, '/', '\\' and ':' count as separators, elsewhere only '/': "--suffix=_fixed" passes,
// and "--suffix=../x" is refused.
bool HasPathSeparator(const char* psz)
{
#ifdef _WIN32
    return strpbrk(psz, "/\\:") != nullptr;
#else
    return strchr(psz, '/') != nullptr;
#endif
}

// The exit status once the report is closed: a report that could not be
// written fails the run.
int FinishReport(CReportWriter& report, int status)
{
    // report.Finish gives the OS error code on failure. A failed report turns any status into 1,
    // also for --help or --version, since their text goes through a CReportWriter too.
    int nOsError = 0;
    if (report.Finish(nOsError))
        return status;
    PrintError(CString("write error: ") + strerror(nOsError));
    return EXIT_SOME_FAILED;
}

}  // namespace

int main(int argc, char** argv)
{
    CRepairOptions options;
    std::vector<const char*> files;
    bool bOptionsEnd = false;
    // Options and files may come in any order; a bad option ends the run before any file is
    // touched.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A lone "-" and every argument after "--" is a file, so a file named "-x" is given as "--
        // -x".
        if (bOptionsEnd || arg[0] != '-' || strcmp(arg, "-") == 0) {
            files.push_back(arg);
            continue;
        }
        if (strcmp(arg, "--") == 0) {
            bOptionsEnd = true;
            continue;
        }
        bool bMissing = false;
        const char* value = nullptr;
        const OptionRow* pOption = FindOption(argc, argv, i, value, bMissing);
        // Example: "--out" as the last argument gives "option needs a value: --out", and "--bogus"
        // gives "unknown option: --bogus".
        if (!pOption)
            return UsageError(bMissing ? "option needs a value" : "unknown option", arg);
        switch (pOption->action) {
        // --help and --version end the run at once, before any file is checked: "a.doc --help"
        // prints the help and repairs nothing, and with no FILE it is not a usage error.
        case OptionAction::Help: {
            CReportWriter help;
            PrintUsage(help);
            return FinishReport(help, EXIT_OK);
        }
        case OptionAction::Version: {
            CReportWriter version;
            version.Text(kVersionText);
            return FinishReport(version, EXIT_OK);
        }
        case OptionAction::Classic:
        case OptionAction::Check: {
            const RepairMode mode = pOption->action == OptionAction::Classic ? RepairMode::Classic : RepairMode::Check;
            // While m_mode is still Rebuild, either flag may set it, and repeating the same flag
            // is accepted; "--classic --check" in either order is a usage error.
            if (options.m_mode != RepairMode::Rebuild && options.m_mode != mode)
                return UsageError("--classic and --check exclude each other");
            options.m_mode = mode;
            break;
        }
        // Flags are only ever set to TRUE, so repeating one changes nothing.
        case OptionAction::Force:
            options.m_bForce = TRUE;
            break;
        case OptionAction::Explain:
            options.m_bExplain = TRUE;
            break;
        case OptionAction::Json:
            options.m_bJson = TRUE;
            break;
        case OptionAction::Text:
            options.m_bText = TRUE;
            break;
        case OptionAction::Suffix:
            // The suffix is part of a file name; a separator in it would
            // put the output somewhere else than DIR.
            if (HasPathSeparator(value))
                return UsageError("the suffix must not contain a path separator", value);
            // A later --suffix replaces an earlier one; an empty value from "--suffix=" is
            // accepted.
            options.m_strSuffix = value;
            break;
        case OptionAction::Out:
            // Not checked here: CheckFolders tests the folder after all arguments are read and
            // before any file is repaired.
            options.m_strOutFolder = value;
            break;
        }
    }
    // Reached only when no --help or --version came first.
    if (files.empty())
        return UsageError("no FILE given");

    // Installs the signal handlers before the command writes any temporary copy or output, as
    // PrepareSignals requires.
    PrepareSignals();
    // The command receives the whole list of files before the first repair.
    CRepairCommand command(options, std::vector<CString>(files.begin(), files.end()));
    CString strProblem;
    // A folder that cannot be used ends the run with 1 before the report writer is made, so no
    // report line is printed at all.
    if (!command.CheckFolders(strProblem)) {
        PrintError(strProblem);
        return EXIT_SOME_FAILED;
    }
    CReportWriter report;
    int status = EXIT_OK;
    // Files are repaired in argument order; one that fails does not stop the others.
    for (const char* file : files) {
        CRepairOutcome outcome;
        command.RepairFile(file, outcome);
        // Status only moves from 0 to 1: one file that does not open makes the whole run exit 1,
        // whatever the files after it give.
        if (!outcome.m_bOpens)
            status = EXIT_SOME_FAILED;
        if (options.m_bJson) {
            // Escaped as JSON escapes, not as the report's lines are.
            report.Text(FormatFileJson(file, outcome) + "\n");
        } else {
            // In the text form, the file's line comes first, then each entry of m_changes on its
            // own line, indented by two spaces.
            report.Line(FormatFileLine(file, outcome, options.m_mode));
            for (POSITION pos = outcome.m_changes.GetHeadPosition(); pos;)
                report.Line("  " + outcome.m_changes.GetNext(pos));
        }
        // Called after every file, in both the JSON and the text form.
        report.EndFile();
    }
    // Gives status unchanged unless closing the report fails.
    return FinishReport(report, status);
}
