// SPDX-License-Identifier: MIT
#ifndef SHEETSIZE_TESTS_CHILD_H
#define SHEETSIZE_TESTS_CHILD_H

#include <cstdint>
#include <string>
#include <vector>

// Where the child's standard output goes.
enum class child_stdout : std::uint8_t {
    pipe,        // captured
    dev_full,    // every write fails with ENOSPC
    closed,      // descriptor 1 not open at all
    broken_pipe, // a pipe whose reader has already gone
    hung_up,     // a terminal whose master side has already gone: EIO
};

struct child_setup {
    std::string argv0 = "sheetsize"; // what the child sees as argv[0]
    std::vector<std::string> args{}; // argv[1] onwards
    std::vector<std::string> env{};  // the child's whole environment
    child_stdout out = child_stdout::pipe;
    bool ignore_sigpipe = false; // otherwise SIGPIPE is at its default
};

struct child_result {
    std::string out;
    std::string err;
    std::string status; // "exit N" or "signal NAME"
};

// Runs the program at path with exactly the given argv[0], arguments and
// environment, and waits for it.
child_result run_child(const std::string &path, const child_setup &setup);

// Runs the built sheetsize with LOCPATH at the fixture locales unless setup.env sets it.
child_result run_sheetsize(child_setup setup);

// Papers of the C locale and of the fixture locales: en_US has Letter,
// xx_XX and yy_YY numbers that no real locale has.
inline constexpr const char *c_paper = "210 297\n";
inline constexpr const char *letter = "216 279\n";
inline constexpr const char *xx_paper = "123457 987654\n";
inline constexpr const char *yy_paper = "2147483647 -1\n";

#endif
