#pragma once
// The open calls of a library loaded with LD_PRELOAD (open_calls.cpp), each
// passed on to OpenCalled with its mode read as the call would read it. The
// library defines OpenCalled: what it does with an open, with the name of
// the C library's call that opens for real (openat or openat64).

#include <sys/types.h>

using OpenAt = int (*)(int, const char*, int, ...);

int OpenCalled(const char* name, int folder, const char* path, int flags, mode_t mode);
