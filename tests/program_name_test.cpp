// SPDX-License-Identifier: MIT
#include "program_name.h"

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <errno.h> // NOLINT(modernize-deprecated-headers): the GNU program names are here
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// GoogleTest before 1.11 has no GTEST_FLAG_SET.
#ifndef GTEST_FLAG_SET
#define GTEST_FLAG_SET(name, value) static_cast<void>(::testing::GTEST_FLAG(name) = (value))
#endif

namespace {

struct name_case {
    const char *argv0;
    const char *name; // expected program_invocation_name, a suffix of argv0
    bool short_set;   // whether program_invocation_short_name is set to it
};

// Cases are printed by argv[0] when one fails.
void PrintTo(const name_case &c, std::ostream *os)
{
    *os << '"' << c.argv0 << '"';
}

class ProgramName : public testing::TestWithParam<name_case> {
protected:
    // Each case starts from, and leaves behind, the names the process had.
    void SetUp() override
    {
        saved_name = program_invocation_name;
        saved_short = program_invocation_short_name;
    }
    void TearDown() override
    {
        program_invocation_name = saved_name;
        program_invocation_short_name = saved_short;
    }
    char *saved_name = nullptr;
    char *saved_short = nullptr;
};

TEST_P(ProgramName, RecordsSuffixOfArgv0)
{
    const name_case &c = GetParam();
    std::string argv0 = c.argv0; // storage of our own, to check where the names point

    init_program_name(argv0.c_str());

    const size_t offset = argv0.size() - strlen(c.name);
    ASSERT_EQ(std::string(argv0, offset), c.name) << "bad case: name is not a suffix";
    EXPECT_EQ(program_invocation_name, argv0.data() + offset);
    EXPECT_STREQ(program_invocation_name, c.name);
    if (c.short_set)
        EXPECT_EQ(program_invocation_short_name, program_invocation_name);
    else
        EXPECT_EQ(program_invocation_short_name, saved_short);
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         ProgramName,
                         testing::Values(
                             // Found through the search path.
                             name_case{"sheetsize", "sheetsize", false},
                             name_case{"", "", false},
                             // Installed or elsewhere: the whole path stays.
                             name_case{"/usr/bin/sheetsize", "/usr/bin/sheetsize", false},
                             name_case{"/usr/bin/lt-x", "/usr/bin/lt-x", false},
                             // A build tree's .libs directory.
                             name_case{"build/src/.libs/lt-sheetsize", "sheetsize", true},
                             name_case{"build/src/.libs/sheetsize", "sheetsize", false},
                             name_case{"a/.libs/lt-", "", true},
                             name_case{"a/.libs/", "", false},
                             // Exactly seven characters before the file name, and one too few.
                             name_case{"/.libs/lt-x", "x", true},
                             name_case{".libs/lt-x", ".libs/lt-x", false},
                             // Only a last directory named exactly .libs counts.
                             name_case{"foo.libs/lt-x", "foo.libs/lt-x", false},
                             name_case{"a/.libs/b/lt-x", "a/.libs/b/lt-x", false},
                             name_case{"a/.LIBS/lt-x", "a/.LIBS/lt-x", false},
                             name_case{"a/.libs/LT-x", "LT-x", false},
                             name_case{"a/.libs/lt", "lt", false}));

// Standard error must be exactly one of these, compared as whole strings, so
// that a stray byte after the newline fails: a regular expression would be
// matched against a C string, which ends at a NUL.
class stderr_is : public testing::MatcherInterface<const std::string &> {
public:
    explicit stderr_is(std::vector<std::string> accepted) : accepted_(std::move(accepted)) {}
    bool MatchAndExplain(const std::string &err,
                         testing::MatchResultListener * /*listener*/) const override
    {
        return std::ranges::find(accepted_, err) != accepted_.end();
    }
    void DescribeTo(std::ostream *os) const override
    {
        *os << "is exactly one of " << testing::PrintToString(accepted_);
    }

private:
    std::vector<std::string> accepted_;
};

testing::Matcher<const std::string &> null_argv0_stderr()
{
    const std::string message = "A NULL argv[0] was passed through an exec system call.\n";
#ifdef SHEETSIZE_EMULATED
    // qemu-user reports the signal that ends the program it runs.
    return testing::MakeMatcher(new stderr_is(
        {message, message + "qemu: uncaught target signal 6 (Aborted) - core dumped\n"}));
#else
    return testing::MakeMatcher(new stderr_is({message}));
#endif
}

TEST(ProgramNameDeathTest, NullArgv0AbortsWithMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(init_program_name(nullptr), testing::KilledBySignal(SIGABRT), null_argv0_stderr());
}

} // namespace
