// SPDX-License-Identifier: MIT
// sheetsize: print the paper size of the environment's locale, in millimetres.

#include "program_name.h"

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <error.h>
#include <langinfo.h>

// For the paper items the C library returns the number itself, cast to a
// pointer; it is not a string and must not be read as one.
static int paper_item(nl_item item)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(nl_langinfo(item)));
}

// The line may wait in the stream's buffer until stdout is closed, so a
// failed write can show as late as fclose. Returns 0 when all went out,
// otherwise the reason (-1 when none is known).
static int write_line(int width, int height)
{
    if (printf("%d %d\n", width, height) < 0)
        return errno != 0 ? errno : -1;
    const bool failed_before = ferror(stdout) != 0;
    if (fclose(stdout) != 0)
        return errno != 0 ? errno : -1;
    return failed_before ? -1 : 0;
}

int main(int /*argc*/, char *argv[])
{
    init_program_name(argv[0]);
    // A locale that cannot be loaded leaves the C locale in place: use its paper.
    static_cast<void>(setlocale(LC_ALL, ""));
    const int height = paper_item(_NL_PAPER_HEIGHT);
    const int width = paper_item(_NL_PAPER_WIDTH);
    const int err = write_line(width, height);
    if (err != 0)
        error(EXIT_FAILURE, err > 0 ? err : 0, "write error");
    return EXIT_SUCCESS;
}
