#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

#include "frame/platform.h"

namespace vlx::platform {

namespace {

// The text in the ANSI code page that names the same path as wide, if there is one: read
// back it must give the very same characters, so that none was replaced by '?' or by a
// look-alike. The ANSI functions read a path back in just this way.
bool ansi_spelling(const wchar_t* wide, std::string& ansi) {
    ansi.clear();
    const int wide_length = static_cast<int>(std::wcslen(wide));
    if (wide_length == 0) return true;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, wide_length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    ansi.resize(static_cast<size_t>(bytes));
    WideCharToMultiByte(CP_ACP, 0, wide, wide_length, ansi.data(), bytes, nullptr, nullptr);
    const int chars = MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, nullptr, 0);
    std::wstring back(static_cast<size_t>(chars > 0 ? chars : 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, back.data(), chars);
    return back == std::wstring_view(wide, static_cast<size_t>(wide_length));
}

}  // namespace

void lookup_documents_folder(char* path, int capacity) {
    wchar_t documents[MAX_PATH + 1] = {};
    // The result is not looked at: a failed lookup leaves the empty text, and the shell
    // may give the path of a folder that does not exist along with a failure (Wine does),
    // which the first call then makes.
    SHGetSpecialFolderPathW(nullptr, documents, CSIDL_PERSONAL, FALSE);
    documents[MAX_PATH] = L'\0';
    std::string ansi;
    if (!ansi_spelling(documents, ansi)) {
        // A name that the code page cannot spell (a Chinese one on a Western system) has
        // a short name only where the folder exists and its volume keeps short names;
        // without one the message file falls back to the current folder.
        wchar_t short_form[MAX_PATH + 1] = {};
        const DWORD length = GetShortPathNameW(documents, short_form, MAX_PATH + 1);
        if (length == 0 || length > MAX_PATH || !ansi_spelling(short_form, ansi)) ansi.clear();
    }
    if (ansi.size() >= static_cast<size_t>(capacity)) ansi.clear();
    std::memcpy(path, ansi.c_str(), ansi.size() + 1);
}

void create_directory(const char* path) { CreateDirectoryA(path, nullptr); }

namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A handle of path for appending only, created if need be, or INVALID_HANDLE_VALUE; one
// that is not a file on a disk (a pipe, a console, NUL, a serial port; under Wine also a
// Unix FIFO or device) is closed again and refused.
HANDLE open_regular_for_append(const char* path) {
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, share_all, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

}  // namespace

bool is_special_file(const char* path) {
    // Opened for its attributes only, which neither waits on a pipe nor creates anything;
    // a folder needs the backup flag to be opened at all.
    HANDLE file = CreateFileA(path, FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool special = GetFileType(file) != FILE_TYPE_DISK;
    CloseHandle(file);
    return special;
}

bool file_can_be_written(const char* path) {
    if (is_special_file(path)) return false;
    HANDLE file = open_regular_for_append(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool environment_value(const char* name, char* value, int capacity) {
    const DWORD length = GetEnvironmentVariableA(name, value, static_cast<DWORD>(capacity));
    // 0: not set or empty; capacity or more: too long, and value holds nothing.
    return length != 0 && length < static_cast<DWORD>(capacity);
}

std::intptr_t open_for_append(const char* path) {
    if (is_special_file(path)) return no_file;
    HANDLE file = open_regular_for_append(path);
    return file == INVALID_HANDLE_VALUE ? no_file : reinterpret_cast<std::intptr_t>(file);
}

// Windows writes each WriteFile of an append-only handle whole at the end of the file,
// whichever process or thread writes. Wine does not: it asks for the file's size and
// then writes there, so that two writers can write at the same place (four processes
// sharing a file under Wine 8 kept a fifth of their lines, some torn). Each line is
// therefore written while its writer holds an exclusive lock on one byte far beyond any
// end of file: under Wine the lock, kept by the Wine server, orders every writer of every
// process; on Windows it costs a call and orders nothing that needs it. A lock that
// cannot be taken leaves the write to the append access alone.
void append(std::intptr_t file, const char* text, int length) {
    const DWORD saved_error = GetLastError();
    const HANDLE handle = reinterpret_cast<HANDLE>(file);
    OVERLAPPED lock_byte{};
    lock_byte.Offset = 0xffffffffu;
    lock_byte.OffsetHigh = 0x7fffffffu;
    const bool locked = LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &lock_byte);
    DWORD written = 0;
    WriteFile(handle, text, static_cast<DWORD>(length), &written, nullptr);
    if (locked) UnlockFileEx(handle, 0, 1, 0, &lock_byte);
    SetLastError(saved_error);
}

std::uint64_t current_thread_id() { return GetCurrentThreadId(); }

}  // namespace vlx::platform
