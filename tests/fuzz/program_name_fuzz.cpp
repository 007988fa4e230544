// SPDX-License-Identifier: MIT
// Fuzzes init_program_name with any string as argv[0] and checks, without
// redoing its work, the properties every result must have.

#include "program_name.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <errno.h> // NOLINT(modernize-deprecated-headers): the GNU program names are here
#include <memory>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // argv[0] ends at the first NUL; a buffer of exactly its size lets the
    // sanitizer catch any read past the end.
    const void *nul = std::memchr(data, 0, size);
    const size_t len =
        nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t *>(nul) - data) : size;
    const std::unique_ptr<char[]> argv0(new char[len + 1]);
    std::memcpy(argv0.get(), data, len);
    argv0[len] = '\0';
    const char *s = argv0.get();

    char *const saved_name = program_invocation_name;
    char *const saved_short = program_invocation_short_name;
    init_program_name(s);
    const char *name = program_invocation_name;
    const char *short_name = program_invocation_short_name;
    program_invocation_name = saved_name;
    program_invocation_short_name = saved_short;

    check(name >= s && name <= s + len);
    const char *slash = std::strrchr(s, '/');
    const char *base = slash != nullptr ? slash + 1 : s;
    const bool lt_dropped = name - base == 3;
    check(name == s || name == base || lt_dropped);
    // Anything but the whole string means a .libs directory was dropped.
    if (name != s)
        check(base - s >= 7 && std::memcmp(base - 7, "/.libs/", 7) == 0);
    if (lt_dropped)
        check(std::memcmp(base, "lt-", 3) == 0);
    check(lt_dropped ? short_name == name : short_name == saved_short);
    return 0;
}
