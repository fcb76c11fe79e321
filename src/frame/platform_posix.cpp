// Linux stand-in for the Windows shell: the Documents folder as the desktop names it.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "frame/platform.h"

namespace vlx::platform {
namespace {

// The XDG_DOCUMENTS_DIR entry of ~/.config/user-dirs.dirs: a quoted path, absolute or
// starting with $HOME.
std::string documents_from_user_dirs(const std::string& home) {
    std::ifstream dirs(home + "/.config/user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR=";
    for (std::string line; std::getline(dirs, line);) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        return value;
    }
    return {};
}

}  // namespace

void lookup_documents_folder(char* path, int capacity) {
    std::string documents;
    const char* xdg = std::getenv("XDG_DOCUMENTS_DIR");
    const char* home = std::getenv("HOME");
    if (xdg != nullptr && *xdg != '\0') {
        documents = xdg;
    } else if (home != nullptr && *home != '\0') {
        documents = documents_from_user_dirs(home);
        if (documents.empty()) documents = std::string(home) + "/Documents";
    }
    if (documents.size() >= static_cast<size_t>(capacity)) documents.clear();
    std::memcpy(path, documents.c_str(), documents.size() + 1);
}

void create_directory(const char* path) { mkdir(path, 0777); }

}  // namespace vlx::platform
