#include <windows.h>
#include <shlobj.h>

#include <atomic>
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
