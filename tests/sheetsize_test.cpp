// SPDX-License-Identifier: MIT
// The built sheetsize, run as a child process with an environment of the
// test's own and the fixture locales under LOCPATH.

#include "child.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the built sheetsize as a child and compares its output, messages and exit status with
// tables of expected values. Each TEST_P body takes one row from the INSTANTIATE_TEST_SUITE_P
// tables below it and passes it to run_sheetsize, which supplies LOCPATH. The paper tables vary
// the environment, the failure tables vary where standard output goes and what argv[0] says. The
// last test runs readelf on the executable through run_child instead, to see which shared
// libraries it asks for.
struct paper_case {
    std::vector<std::string> env;
    const char *out;
};

// GoogleTest finds this overload by the parameter's type and uses it to show the row. Variables
// are joined by single spaces, and an empty list gets words of its own so that the row is not
// blank.
void PrintTo(const paper_case &c, std::ostream *os)
{
    if (c.env.empty())
        *os << "(no locale variable)";
    for (size_t i = 0; i < c.env.size(); ++i)
        *os << (i ? " " : "") << c.env[i];
}

class Paper : public testing::TestWithParam<paper_case> {};

// Standard error is checked too, so a warning about a locale that cannot be loaded would fail the
// row even with the right paper.
TEST_P(Paper, FollowsLocaleEnvironment)
{
    const paper_case &c = GetParam();
    const auto r = run_sheetsize({.env = c.env});
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, "exit 0");
}

// LC_ALL beats LC_PAPER, which beats LANG, and an empty value counts as unset. The locales have
// different papers, so the line printed shows which variable won: with all three set to yy_YY,
// xx_XX and en_US, yy_paper must come out.
INSTANTIATE_TEST_SUITE_P(
    Precedence,
    Paper,
    testing::Values(paper_case{{"LANG=en_US.UTF-8"}, letter},
                    paper_case{{"LC_PAPER=xx_XX.UTF-8"}, xx_paper},
                    paper_case{{"LC_PAPER=xx_XX.UTF-8", "LANG=en_US.UTF-8"}, xx_paper},
                    paper_case{{"LC_ALL=yy_YY.UTF-8", "LC_PAPER=xx_XX.UTF-8", "LANG=en_US.UTF-8"},
                               yy_paper},
                    paper_case{{"LC_ALL=", "LC_PAPER=xx_XX.UTF-8", "LANG=en_US.UTF-8"}, xx_paper},
                    paper_case{{"LC_ALL=", "LC_PAPER=", "LANG=en_US.UTF-8"}, letter},
                    paper_case{{"LC_ALL=C", "LC_PAPER=xx_XX.UTF-8", "LANG=en_US.UTF-8"}, c_paper},
                    // Other categories do not move the paper.
                    paper_case{{"LC_MEASUREMENT=xx_XX.UTF-8", "LC_NUMERIC=yy_YY.UTF-8"}, c_paper}));

// Five ways to end up in the C locale: nothing set, C or POSIX by name, or every variable empty.
// The child gets only the row's variables and LOCPATH, so the locale of whoever runs the tests
// cannot leak in.
INSTANTIATE_TEST_SUITE_P(CLocale,
                         Paper,
                         testing::Values(paper_case{{}, c_paper},
                                         paper_case{{"LC_ALL=C"}, c_paper},
                                         paper_case{{"LC_ALL=POSIX"}, c_paper},
                                         paper_case{{"LANG=C"}, c_paper},
                                         paper_case{{"LC_ALL=", "LC_PAPER=", "LANG="}, c_paper}));

// The C library then leaves every category in the C locale, silently.
INSTANTIATE_TEST_SUITE_P(
    MissingLocale,
    Paper,
    testing::Values(paper_case{{"LC_ALL=zz_ZZ.UTF-8"}, c_paper},
                    paper_case{{"LANG=zz_ZZ.UTF-8"}, c_paper},
                    paper_case{{"LC_PAPER=zz_ZZ.UTF-8", "LANG=en_US.UTF-8"}, c_paper},
                    paper_case{{"LC_PAPER=en_US.UTF-8", "LC_MESSAGES=zz_ZZ.UTF-8"}, c_paper},
                    // Under a non-empty LC_ALL no other variable is looked at.
                    paper_case{{"LC_ALL=en_US.UTF-8", "LANG=zz_ZZ.UTF-8"}, letter}));

// Options, operands and even an empty argument must neither alter the line nor raise an error. The
// empty list is the baseline, and en_US is used so that the expected Letter differs from the C
// locale's paper.
TEST(Arguments, ChangeNothing)
{
    const std::vector<std::vector<std::string>> arg_lists = {
        {}, {"--help"}, {"--version"}, {"-h", "-V"}, {"--", "a4"}, {"", "two words"}};
    for (const auto &args : arg_lists) {
        // Names the argument list in any failure message, as all the lists share one test.
        SCOPED_TRACE(testing::PrintToString(args));
        const auto r = run_sheetsize({.args = args, .env = {"LANG=en_US.UTF-8"}});
        EXPECT_EQ(r.out, letter);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, "exit 0");
    }
}

// One way for the write to fail. err is the whole of standard error, not a part of it, and status
// has the form run_child gives, such as "exit 1" or "signal PIPE".
struct failure_case {
    const char *argv0;
    child_stdout out;
    bool ignore_sigpipe;
    const char *err;
    const char *status;
};

void PrintTo(const failure_case &c, std::ostream *os)
{
    // Indexed by the value of child_stdout, so the order must match its enumerators, from pipe at
    // 0 to hung_up at 4. A new enumerator needs its string here, or the index runs past the end.
    static const char *const outputs[] = {
        "pipe", "/dev/full", "closed", "broken pipe", "a hung-up terminal"};
    *os << '"' << c.argv0 << "\" to " << outputs[static_cast<int>(c.out)]
        << (c.ignore_sigpipe ? ", SIGPIPE ignored" : "");
}

class WriteFailure : public testing::TestWithParam<failure_case> {};

TEST_P(WriteFailure, IsReportedUnderProgramName)
{
    const failure_case &c = GetParam();
    // Designated initializers must follow the order of child_setup's members; args is left out and
    // stays empty. r.out is not compared, because none of the rows captures standard output.
    const auto r = run_sheetsize({.argv0 = c.argv0,
                                  .env = {"LANG=en_US.UTF-8"},
                                  .out = c.out,
                                  .ignore_sigpipe = c.ignore_sigpipe});
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

// The name stays the same while the output varies, so each row pins the errno text for one kind of
// failure. broken_pipe comes twice: with SIGPIPE ignored the write returns an error that can be
// reported, otherwise the signal kills the process.
INSTANTIATE_TEST_SUITE_P(
    Outputs,
    WriteFailure,
    testing::Values(failure_case{"sheetsize",
                                 child_stdout::dev_full,
                                 false,
                                 "sheetsize: write error: No space left on device\n",
                                 "exit 1"},
                    failure_case{"sheetsize",
                                 child_stdout::closed,
                                 false,
                                 "sheetsize: write error: Bad file descriptor\n",
                                 "exit 1"},
                    failure_case{"sheetsize",
                                 child_stdout::broken_pipe,
                                 true,
                                 "sheetsize: write error: Broken pipe\n",
                                 "exit 1"},
                    // Line-buffered: the failure shows in printf, not in fclose.
                    failure_case{"sheetsize",
                                 child_stdout::hung_up,
                                 false,
                                 "sheetsize: write error: Input/output error\n",
                                 "exit 1"},
                    // At its default, SIGPIPE ends the process before any message.
                    failure_case{
                        "sheetsize", child_stdout::broken_pipe, false, "", "signal PIPE"}));

// Here the output stays at /dev/full and argv[0] varies, to show the name init_program_name
// records reaching the message. In "/.libs/lt-x" the file name starts at offset 7, just enough for
// "/.libs/" to match, so "x" is left; in ".libs/lt-x" it starts at 6 and the whole path stays.
INSTANTIATE_TEST_SUITE_P(
    Names,
    WriteFailure,
    testing::Values(failure_case{"anything/.libs/lt-sheetsize",
                                 child_stdout::dev_full,
                                 false,
                                 "sheetsize: write error: No space left on device\n",
                                 "exit 1"},
                    failure_case{"/usr/local/bin/sheetsize",
                                 child_stdout::dev_full,
                                 false,
                                 "/usr/local/bin/sheetsize: write error: No space left on device\n",
                                 "exit 1"},
                    failure_case{"/.libs/lt-x",
                                 child_stdout::dev_full,
                                 false,
                                 "x: write error: No space left on device\n",
                                 "exit 1"},
                    failure_case{".libs/lt-x",
                                 child_stdout::dev_full,
                                 false,
                                 ".libs/lt-x: write error: No space left on device\n",
                                 "exit 1"},
                    failure_case{"foo.libs/lt-x",
                                 child_stdout::dev_full,
                                 false,
                                 "foo.libs/lt-x: write error: No space left on device\n",
                                 "exit 1"},
                    // What the kernel passes for a null argv[0].
                    failure_case{"",
                                 child_stdout::dev_full,
                                 false,
                                 "sheetsize: write error: No space left on device\n",
                                 "exit 1"}));

// One stray use of the C++ runtime would double the start-up cost.
TEST(Binary, NeedsOnlyTheCLibrary)
{
#ifdef SHEETSIZE_SANITIZED
    // GTEST_SKIP returns from the test, so the check below does not run in such a build.
    GTEST_SKIP() << "sanitizer runtimes are linked in this build";
#endif
    // The empty environment keeps readelf in the C locale, so the English words searched for below
    // are not translated. READELF has to be a path, as posix_spawn does not search PATH.
    const auto r = run_child(READELF, {.argv0 = "readelf", .args = {"-d", SHEETSIZE_EXE}});
    // Stops here on failure, as a list parsed from missing output would only mislead.
    ASSERT_EQ(r.status, "exit 0") << r.err;
    std::vector<std::string> needed;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        // The text searched for is 17 characters long, so the name starts at open + 17 and runs up
        // to the last bracket. For "Shared library: [libc.so.6]" the bracket is at open + 26,
        // which leaves 9 characters, "libc.so.6".
        const auto open = line.find("Shared library: [");
        if (line.find("(NEEDED)") != std::string::npos && open != std::string::npos)
            needed.push_back(line.substr(open + 17, line.rfind(']') - open - 17));
    }
    // Comparing the whole list also fails when nothing was found, so a change in readelf's format
    // cannot pass unnoticed.
    EXPECT_EQ(needed, std::vector<std::string>{"libc.so.6"});
}

} // namespace
