// SPDX-License-Identifier: MIT
#ifndef SHEETSIZE_PROGRAM_NAME_H
#define SHEETSIZE_PROGRAM_NAME_H

// Records argv0 in program_invocation_name (and, for a libtool "lt-"
// wrapper target, program_invocation_short_name) so that messages name the
// program as the user knows it. Aborts with a message when argv0 is null.
void init_program_name(const char *argv0);

#endif
