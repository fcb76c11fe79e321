#pragma once

// The little that the message file needs from the operating system.
namespace vlx::platform {

#if defined(_WIN32)
constexpr char path_separator = '\\';
#else
constexpr char path_separator = '/';
#endif

// See DocumentsLookup in message_file.h.
void lookup_documents_folder(char* path, int capacity);

// Creates one directory by its full path; every failure, an existing directory
// included, is ignored.
void create_directory(const char* path);

}  // namespace vlx::platform
