// SPDX-License-Identifier: MIT
// sheetsize: print the paper size of the environment's locale, in millimetres.

#include "program_name.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <errno.h> // NOLINT(modernize-deprecated-headers): the GNU program names are here
#include <error.h>
#include <langinfo.h>
#include <nl_types.h>

namespace {

// For the paper items the C library returns no string: the number shares the
// pointer's storage as an unsigned int, which on a 64-bit big-endian machine
// is the pointer's high half, not its low one.
int paper_item(nl_item item)
{
    const char *value = nl_langinfo(item);
    unsigned int number = 0;
    std::memcpy(&number, static_cast<const void *>(&value), sizeof number);
    return static_cast<int>(number);
}

// The line may wait in the stream's buffer until stdout is closed, so a
// failed write can show as late as fclose. Returns 0 when all went out,
// otherwise the reason (-1 when none is known).
int write_line(int width, int height)
{
    if (std::printf("%d %d\n", width, height) < 0)
        return errno != 0 ? errno : -1;
    const bool failed_before = std::ferror(stdout) != 0;
    if (std::fclose(stdout) != 0)
        return errno != 0 ? errno : -1;
    return failed_before ? -1 : 0;
}

// The kernel turns a null argv[0] into an empty one, and a message that
// begins ": write error" would not say who wrote it.
void print_fallback_name()
{
    static_cast<void>(std::fputs("sheetsize: ", stderr));
}

// Exits with status 1, as error does for a non-zero status.
void report_write_error(int err)
{
    if (*program_invocation_name == '\0')
        error_print_progname = print_fallback_name;
    error(EXIT_FAILURE, err > 0 ? err : 0, "write error");
}

} // namespace

int main(int /*argc*/, char *argv[])
{
    init_program_name(argv[0]);
    // A locale that cannot be loaded leaves the C locale in place: use its paper.
    static_cast<void>(std::setlocale(LC_ALL, ""));
    const int height = paper_item(_NL_PAPER_HEIGHT);
    const int width = paper_item(_NL_PAPER_WIDTH);
    const int err = write_line(width, height);
    if (err != 0)
        report_write_error(err);
    return EXIT_SUCCESS;
}
