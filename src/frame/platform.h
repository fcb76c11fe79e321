#pragma once
#include <cstdint>

// The little that the message file and the trace need from the operating system.
namespace vlx::platform {

#if defined(_WIN32)
constexpr char path_separator = '\\';
#else
constexpr char path_separator = '/';
#endif

// See DocumentsLookup in message_file.h. On Windows the path is the one that the ANSI
// functions (and so the module) open: the folder's own name where the ANSI code page can
// spell it, else its short (8.3) name where that one can be spelt, else the empty text.
void lookup_documents_folder(char* path, int capacity);

// Creates one directory by its full path; every failure, an existing directory
// included, is ignored.
void create_directory(const char* path);

// Whether path names something other than a regular file or a folder: a pipe, a device,
// a socket. Writing to one can block the host, kill it (a pipe whose reader has gone) or
// hand its data to another program, so such a path is treated as one that cannot be
// opened.
bool is_special_file(const char* path);

// Whether the file can be opened for writing: opens it as the module would, creating it
// if need be but keeping what it holds, and closes it again. False for a special file.
bool file_can_be_written(const char* path);

// The value of an environment variable, if it is set, not empty and fits into capacity.
bool environment_value(const char* name, char* value, int capacity);

// A regular file opened (created if need be) for appending only, so that each write
// lands whole at its end, or no_file (a special file among them).
constexpr std::intptr_t no_file = -1;
std::intptr_t open_for_append(const char* path);

// One write of length bytes at the end of the file; a failure is ignored.
void append(std::intptr_t file, const char* text, int length);

// The operating system's number of the calling thread.
std::uint64_t current_thread_id();

}  // namespace vlx::platform
