// SPDX-License-Identifier: MIT
#include "program_name.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <errno.h> // NOLINT(modernize-deprecated-headers): the GNU program names are here

void init_program_name(const char *argv0)
{
    if (argv0 == nullptr) {
        // Without a name no message could say who failed: refuse to run at all.
        static_cast<void>(
            std::fwrite("A NULL argv[0] was passed through an exec system call.\n", 1, 55, stderr));
        std::abort();
    }

    const char *name = argv0;
    const char *slash = std::strrchr(argv0, '/');
    if (slash != nullptr) {
        const char *base = slash + 1;
        // A build tree keeps not-yet-installed programs in .libs, behind an
        // lt- prefix; the user knows them by their plain name.
        if (base - argv0 >= 7 && std::strncmp(base - 7, "/.libs/", 7) == 0) {
            name = base;
            if (std::strncmp(base, "lt-", 3) == 0) {
                name = base + 3;
                program_invocation_short_name = const_cast<char *>(name);
            }
        }
    }
    // The C library declares these non-const, but nothing writes through them.
    program_invocation_name = const_cast<char *>(name);
}
