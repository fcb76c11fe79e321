// Linux stand-in for the Windows shell: the Documents folder as the desktop names it;
// and the trace file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool is_special_file(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

namespace {

// Opens path for appending, creating it, unless it is a special file. The open itself
// never waits (a pipe that became one since the test fails, or is caught by fstat).
int open_regular_for_append(const char* path) {
    if (is_special_file(path)) return -1;
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) return -1;
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool file_can_be_written(const char* path) {
    const int fd = open_regular_for_append(path);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool environment_value(const char* name, char* value, int capacity) {
    const char* found = std::getenv(name);
    if (found == nullptr || *found == '\0') return false;
    const size_t length = std::strlen(found);
    if (length >= static_cast<size_t>(capacity)) return false;
    std::memcpy(value, found, length + 1);
    return true;
}

std::intptr_t open_for_append(const char* path) {
    const int fd = open_regular_for_append(path);
    return fd < 0 ? no_file : fd;
}

void append(std::intptr_t file, const char* text, int length) {
    // One write: a short one is not continued, since a second write could land after
    // another thread's line.
    [[maybe_unused]] const ssize_t written = write(static_cast<int>(file), text, static_cast<size_t>(length));
}

std::uint64_t current_thread_id() { return static_cast<std::uint64_t>(gettid()); }

}  // namespace vlx::platform
