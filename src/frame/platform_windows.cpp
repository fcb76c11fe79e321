#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>

#include "frame/platform.h"

namespace vlx::platform {

void lookup_documents_folder(char* path, int capacity) {
    char shell_path[MAX_PATH + 1] = {};
    // The result is not looked at: a failed lookup leaves the empty text.
    SHGetSpecialFolderPathA(nullptr, shell_path, CSIDL_PERSONAL, FALSE);
    shell_path[MAX_PATH] = '\0';
    const size_t length = std::strlen(shell_path);
    if (length >= static_cast<size_t>(capacity)) {
        path[0] = '\0';
        return;
    }
    std::memcpy(path, shell_path, length + 1);
}

void create_directory(const char* path) { CreateDirectoryA(path, nullptr); }

bool file_can_be_written(const char* path) {
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool environment_value(const char* name, char* value, int capacity) {
    const DWORD length = GetEnvironmentVariableA(name, value, static_cast<DWORD>(capacity));
    // 0: not set or empty; capacity or more: too long, and value holds nothing.
    return length != 0 && length < static_cast<DWORD>(capacity);
}

namespace {

// Windows writes each WriteFile of an append-only handle whole at the end of the file.
// Wine emulates that by asking for the file's size and then writing there, so that two
// threads can write at the same place. Under Wine the library places each line itself
// instead: one atomic addition reserves its bytes at the end that this process knows
// (no lock is taken), and the line is written at that offset.
bool under_wine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool place_lines_here = false;
std::atomic<long long> end_of_file{0};

}  // namespace

std::intptr_t open_for_append(const char* path) {
    place_lines_here = under_wine();
    // Append access alone (no FILE_WRITE_DATA): every write goes to the current end.
    const DWORD access = place_lines_here ? FILE_WRITE_DATA : FILE_APPEND_DATA;
    HANDLE file = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return no_file;
    LARGE_INTEGER size{};
    if (place_lines_here && GetFileSizeEx(file, &size)) end_of_file = size.QuadPart;
    return reinterpret_cast<std::intptr_t>(file);
}

void append(std::intptr_t file, const char* text, int length) {
    const DWORD saved_error = GetLastError();
    DWORD written = 0;
    if (place_lines_here) {
        const long long offset = end_of_file.fetch_add(length);
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        WriteFile(reinterpret_cast<HANDLE>(file), text, static_cast<DWORD>(length), &written, &at);
    } else {
        WriteFile(reinterpret_cast<HANDLE>(file), text, static_cast<DWORD>(length), &written, nullptr);
    }
    SetLastError(saved_error);
}

std::uint64_t current_thread_id() { return GetCurrentThreadId(); }

}  // namespace vlx::platform
