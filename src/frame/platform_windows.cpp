#include <windows.h>
#include <shlobj.h>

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

}  // namespace vlx::platform
