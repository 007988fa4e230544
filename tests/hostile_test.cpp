// SPDX-License-Identifier: MIT
// sheetsize under locale variables and locale data that no one would set on
// purpose: it must still print one line of two integers, silently, with
// status 0.

#include "child.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ios>
#include <iostream>
#include <iterator>
#include <ostream>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What LOCPATH holds: the fixture locales as built, no locale at all, or a
// copy of xx_XX whose LC_PAPER is left whole or damaged.
enum class locales : std::uint8_t {
    fixtures,
    none,
    copied,
    empty,
    truncated,
    bad_magic,
    random_bytes
};

struct hostile_case {
    const char *what;
    std::vector<std::string> env;
    const char *out; // expected line; nullptr for any two integers
    locales locpath = locales::fixtures;
    unsigned tries = 1; // for random damage: how many seeds
};

void PrintTo(const hostile_case &c, std::ostream *os)
{
    *os << c.what;
}

// A folder of the test's own, new for each run and made by mkdtemp in
// TMPDIR, so that runs by other users or at the same time never meet. It
// goes when the test ends, unless the test failed: then it stays for a look.
struct scratch_dir {
    fs::path path;
    scratch_dir()
    {
        std::string name = (fs::temp_directory_path() / "sheetsize-test.XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr)
            throw std::runtime_error("mkdtemp " + name + ": " + std::strerror(errno));
        path = name;
    }
    scratch_dir(const scratch_dir &) = delete;
    scratch_dir &operator=(const scratch_dir &) = delete;
    ~scratch_dir()
    {
        if (testing::Test::HasFailure()) {
            std::cerr << "scratch kept in " << path.string() << '\n';
            return;
        }
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// LOCPATH in a new folder under root, as the case asks for it: no locale,
// or xx_XX with its LC_PAPER left whole or damaged. The other categories
// are links to the fixture's files, which are shared and never changed.
std::string scratch_locpath(const fs::path &root, locales how, unsigned seed)
{
    const fs::path dir = root / ("seed-" + std::to_string(seed));
    const fs::path locale = dir / "xx_XX.UTF-8";
    fs::create_directories(locale);
    if (how == locales::none)
        return "LOCPATH=" + dir.string();
    const fs::path fixture = fs::path(LOCALE_DIR) / "xx_XX.UTF-8";
    for (const auto &entry : fs::directory_iterator(fixture)) {
        if (entry.path().filename() != "LC_PAPER")
            fs::create_symlink(entry.path(), locale / entry.path().filename());
    }

    std::string bytes;
    {
        std::ifstream in(fixture / "LC_PAPER", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    switch (how) {
    case locales::fixtures:
    case locales::none:
    case locales::copied:
        break;
    case locales::empty:
        bytes.clear();
        break;
    case locales::truncated:
        bytes.resize(bytes.size() / 2);
        break;
    case locales::bad_magic:
        bytes[0] = static_cast<char>(bytes[0] ^ 0x5a);
        break;
    case locales::random_bytes: {
        std::mt19937 rng(seed);
        for (int i = 0; i < 4; ++i)
            bytes[rng() % bytes.size()] = static_cast<char>(rng());
        break;
    }
    }
    std::ofstream(locale / "LC_PAPER", std::ios::binary) << bytes;
    return "LOCPATH=" + dir.string();
}

class Hostile : public testing::TestWithParam<hostile_case> {};

TEST_P(Hostile, StillPrintsOneLineOfTwoIntegers)
{
    const hostile_case &c = GetParam();
    const scratch_dir scratch;
    for (unsigned seed = 1; seed <= c.tries; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        auto env = c.env;
        if (c.locpath != locales::fixtures)
            env.push_back(scratch_locpath(scratch.path, c.locpath, seed));

        const auto r = run_sheetsize({.env = env});

        EXPECT_TRUE(std::regex_match(r.out, std::regex("-?[0-9]+ -?[0-9]+\n"))) << r.out;
        if (c.out != nullptr) {
            EXPECT_EQ(r.out, c.out);
        }
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, "exit 0");
    }
}

const std::string huge(size_t{100} * 1024, 'a');
const std::string fixture_path = std::string(LOCALE_DIR) + "/xx_XX.UTF-8";

// Wherever the C library refuses a value, every category stays in the C
// locale, and so the line carries the C paper.
INSTANTIATE_TEST_SUITE_P(
    Environments,
    Hostile,
    testing::Values(
        hostile_case{"LC_ALL of 100 KiB", {"LC_ALL=" + huge}, c_paper},
        hostile_case{"LC_PAPER of 100 KiB", {"LC_PAPER=" + huge, "LANG=en_US.UTF-8"}, c_paper},
        hostile_case{"LOCPATH of 100 KiB", {"LOCPATH=/" + huge, "LC_ALL=xx_XX.UTF-8"}, c_paper},
        // Names that hold a slash are refused, even one naming a real locale.
        hostile_case{"absolute path to a locale", {"LC_ALL=" + fixture_path}, c_paper},
        hostile_case{"relative path to a locale", {"LC_PAPER=../locales/xx_XX.UTF-8"}, c_paper},
        hostile_case{"dot-dot inside a name", {"LC_ALL=xx_XX.UTF-8/../xx_XX.UTF-8"}, c_paper},
        hostile_case{"dot-dot alone", {"LANG=.."}, c_paper},
        hostile_case{"a file as locale", {"LC_ALL=/etc/passwd"}, c_paper},
        hostile_case{"bytes that are not UTF-8", {"LC_ALL=\xff\xfe\x80"}, c_paper},
        hostile_case{"non-UTF-8 code set", {"LANG=xx_XX.\xc3\x28"}, c_paper},
        hostile_case{"LOCPATH that does not exist",
                     {"LOCPATH=/nonexistent/locales", "LC_ALL=xx_XX.UTF-8"},
                     c_paper},
        hostile_case{
            "LOCPATH at an empty directory", {"LC_ALL=xx_XX.UTF-8"}, c_paper, locales::none}));

INSTANTIATE_TEST_SUITE_P(
    DamagedPaper,
    Hostile,
    testing::Values(
        // The undamaged copy shows that the copies are found at all.
        hostile_case{"undamaged copy", {"LC_ALL=xx_XX.UTF-8"}, xx_paper, locales::copied},
        hostile_case{"empty LC_PAPER", {"LC_ALL=xx_XX.UTF-8"}, c_paper, locales::empty},
        hostile_case{"truncated LC_PAPER", {"LC_ALL=xx_XX.UTF-8"}, c_paper, locales::truncated},
        hostile_case{"LC_PAPER with a bad magic number",
                     {"LC_ALL=xx_XX.UTF-8"},
                     c_paper,
                     locales::bad_magic},
        // Whatever numbers the damaged words hold, they come out as integers.
        hostile_case{"LC_PAPER overwritten at random",
                     {"LC_ALL=xx_XX.UTF-8"},
                     nullptr,
                     locales::random_bytes,
                     64}));

} // namespace
