// vlxcheck.exe: the field check shipped beside vlxnum.dll. It says whether the vendor's
// module is where Windows will look for it and holds every routine that the library
// imports, whether the library loads and answers a few known cases, and whether the
// message file can be written; one line a check, then a summary.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fieldcheck/import_users.h"
#include "fieldcheck/known_answers.h"
#include "fieldcheck/pe_image.h"
#include "standin_recognition.h"
#include "frame/message_file.h"
#include "frame/platform.h"

namespace {

using vlx::fieldcheck::PeImage;
using vlx::fieldcheck::VersionResource;

constexpr char library_file[] = "vlxnum.dll";
constexpr char module_file[] = "nlw6i27de_nag.dll";
// A list of needing routines longer than this ends with a count.
constexpr std::size_t users_shown = 12;

constexpr char help_text[] =
    "usage: vlxcheck.exe [--stand-in] [FOLDER]\n"
    "\n"
    "Checks a vlxnum.dll installation: FOLDER is the folder of the host program, where\n"
    "vlxnum.dll is (default: the folder of vlxcheck.exe). One line a check, ok or FAILED\n"
    "with the reason, then a summary; the exit code is 0 only when every check passes.\n"
    "\n"
    "  module        finds nlw6i27de_nag.dll as Windows would for vlxnum.dll (FOLDER, the\n"
    "                system folder, the Windows folder, the folders of PATH) and prints its\n"
    "                path and version; fails if it is built for another architecture than\n"
    "                x86-64, if its tables are damaged, or if it is the vlxnum project's\n"
    "                own stand-in\n"
    "  imports       reads the routines that vlxnum.dll imports from the module out of\n"
    "                vlxnum.dll's import table and looks each one up in the module's export\n"
    "                table, without loading either; names every missing routine and the\n"
    "                exported routines of vlxnum.dll that need it (Windows refuses to load\n"
    "                vlxnum.dll when one is missing)\n"
    "  versions      prints the versions of vlxnum.dll and of vlxcheck.exe; fails when\n"
    "                they differ (the two come from one package)\n"
    "  library       loads vlxnum.dll, prints its version and runs known-answer cases, some\n"
    "                done in the library, some answered by the module; the first of those\n"
    "                creates the message file, as the host's first call would, so a message\n"
    "                file found there is first copied beside it, to\n"
    "                nagifail.before-check.txt (.2.txt, ... when that is there)\n"
    "  message file  resolves Documents\\Varlox\\res\\nagifail.txt as the library does and\n"
    "                says whether the folder exists or can be created and the file written\n"
    "\n"
    "  --stand-in    accept the vlxnum project's stand-in module (for the project's own\n"
    "                tests only: the stand-in gives wrong values silently)\n"
    "  --help        this text\n";

class Report {
public:
    void ok(const std::string& text) { line("ok      ", text, ok_); }
    void failed(const std::string& text) { line("FAILED  ", text, failed_); }
    void skipped(const std::string& text) { line("skipped ", text, skipped_); }
    int finish() const {
        const int checks = ok_ + failed_ + skipped_;
        std::printf("summary: %d checks: %d ok, %d FAILED, %d skipped\n", checks, ok_, failed_,
                    skipped_);
        return failed_ == 0 && skipped_ == 0 ? 0 : 1;
    }

private:
    static void line(const char* status, const std::string& text, int& count) {
        std::printf("%s%s\n", status, text.c_str());
        std::fflush(stdout);
        ++count;
    }
    int ok_ = 0, failed_ = 0, skipped_ = 0;
};

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string join(const std::string& folder, const char* file) {
    if (folder.empty()) return file;
    const char last = folder.back();
    return folder + (last == '\\' || last == '/' ? "" : "\\") + file;
}

bool is_file(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool is_directory(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

std::string program_folder() {
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string program(path, length);
    const auto slash = program.find_last_of("\\/");
    return slash == std::string::npos ? "." : program.substr(0, slash);
}

// The absolute form with Windows separators, as the lines print it.
std::string full_path(const std::string& path) {
    char full[MAX_PATH + 1] = {};
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    std::string result = length > 0 && length < MAX_PATH ? std::string(full, length) : path;
    std::replace(result.begin(), result.end(), '/', '\\');
    if (result.size() > 3 && result.back() == '\\') result.pop_back();
    return result;
}

std::string system_error_text(DWORD code) {
    char text[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   text, sizeof text - 1, nullptr);
    std::string message = text;
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back())))
        message.pop_back();
    return "error " + std::to_string(code) + (message.empty() ? "" : ": " + message);
}

// The folders in which Windows looks for the module of a DLL in folder, in its order
// (the standard search with the folder of the host program first), each with a label.
std::vector<std::pair<std::string, std::string>> module_search_folders(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> folders = {{folder, "the host's folder"}};
    char path[MAX_PATH + 1] = {};
    if (UINT n = GetSystemDirectoryA(path, MAX_PATH); n > 0 && n < MAX_PATH)
        folders.push_back({path, "the system folder"});
    if (UINT n = GetWindowsDirectoryA(path, MAX_PATH); n > 0 && n < MAX_PATH)
        folders.push_back({path, "the Windows folder"});
    if (const char* search = std::getenv("PATH")) {
        std::stringstream entries(search);
        for (std::string entry; std::getline(entries, entry, ';');)
            if (!entry.empty()) folders.push_back({entry, "PATH"});
    }
    return folders;
}

std::string version_words(const std::optional<VersionResource>& version) {
    if (!version) return "no version resource";
    std::string text = "version " + vlx::fieldcheck::version_text(*version);
    const auto description = version->strings.find("FileDescription");
    if (description != version->strings.end() && !description->second.empty())
        text += ", \"" + description->second + "\"";
    return text;
}

// The stand-in says so in its version resource and exports the tests' interface.
bool is_standin(const PeImage& module, const std::optional<VersionResource>& version) {
    using vlx::fieldcheck::standin_export_prefix;
    using vlx::fieldcheck::standin_product_name;
    if (version) {
        const auto product = version->strings.find("ProductName");
        if (product != version->strings.end() && product->second == standin_product_name)
            return true;
    }
    for (const std::string& name : module.exported_names())
        if (name.rfind(standin_export_prefix, 0) == 0) return true;
    return false;
}

std::string users_of(const std::string& routine) {
    for (int k = 0; k < vlx::fieldcheck::import_users_count; ++k) {
        const auto& row = vlx::fieldcheck::import_users[k];
        if (routine != row.routine) continue;
        std::stringstream words(row.users);
        std::vector<std::string> users;
        for (std::string user; words >> user;) users.push_back(user);
        std::string text;
        for (std::size_t j = 0; j < users.size() && j < users_shown; ++j)
            text += (j ? ", " : "") + users[j];
        if (users.size() > users_shown)
            text += " and " + std::to_string(users.size() - users_shown) + " more";
        return "needed by " + text;
    }
    return "needed by no exported routine that this check knows of";
}

std::string file_name_of(const vlx::MessageFilePlan& plan) {
    std::string file(plan.file_name, vlx::path_field_length);
    file.erase(file.find_last_not_of(' ') + 1);
    return file;
}

struct MessageFileCheck {
    bool ok = false;
    std::string line;       // the result line, not yet printed
    std::string found;      // the message file that the library would open, where one was there
};

// Resolves the message file as the library does, creating its folders as the first
// call would (the file too, empty, where it is missing; an existing one is left as it
// was).
MessageFileCheck check_message_file() {
    char documents[vlx::path_field_length + 1] = {};
    vlx::platform::lookup_documents_folder(documents, sizeof documents);
    const vlx::MessageFilePlan plan =
        vlx::plan_message_file(documents, vlx::platform::path_separator);
    const std::string file = file_name_of(plan);
    const std::string in_current_folder = "nagifail.txt";
    const bool file_was_there = is_file(file), fallback_was_there = is_file(in_current_folder);
    if (plan.directory_count == 0)
        return {false, "message file: no Documents folder found; the library would write " + file +
                           " in the host's current folder",
                fallback_was_there ? full_path(in_current_folder) : ""};
    const std::string& folder = plan.directories[plan.directory_count - 1];
    const bool existed = is_directory(folder);
    const vlx::MessageFilePlan settled = vlx::settled_message_file(plan, vlx::platform::path_separator);
    if (settled.directory_count == 0)
        return {false, "message file: " + file + " cannot be written (folder " + folder +
                           (is_directory(folder) ? " exists" : " cannot be created") +
                           (settled.no_file ? "); nagifail.txt in the host's current folder is a "
                                              "pipe or a device too: the library would write no "
                                              "message file"
                                            : "); the library would write nagifail.txt in the "
                                              "host's current folder"),
                !settled.no_file && fallback_was_there ? full_path(in_current_folder) : ""};
    return {true, "message file: " + file + " (folder " + (existed ? "exists" : "created") +
                      ", file can be written)",
            file_was_there ? file : ""};
}

// Whether a message file holds any message: a file of nothing but the title line (and
// blank lines) holds none, such as the one that an earlier run of this check left.
bool holds_messages(const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) return true;  // unreadable: kept, or refused, by the copy
    char text[4096];
    const std::size_t length = std::fread(text, 1, sizeof text, f);
    const bool longer = std::fgetc(f) != EOF;
    std::fclose(f);
    if (longer) return true;
    std::stringstream lines(std::string(text, length));
    for (std::string line; std::getline(lines, line);) {
        line.erase(line.find_last_not_of(" \r\t") + 1);
        if (!line.empty() && line != vlx::message_file_title) return true;
    }
    return false;
}

// A copy of the message file found, beside it, before the known-answer cases start the
// library as a host's first call does (which may empty it): nagifail.before-check.txt, or
// .2, .3, ... where an earlier check's copy is there, so that running the check twice
// never overwrites the host's messages with the first check's own. The copy's path, or
// nothing where it could not be made (error says why).
std::optional<std::string> keep_message_file(const std::string& file, std::string& error) {
    const auto slash = file.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "" : file.substr(0, slash + 1);
    for (int k = 1; k <= 999; ++k) {
        const std::string copy = folder + "nagifail.before-check" +
                                 (k == 1 ? std::string() : "." + std::to_string(k)) + ".txt";
        if (CopyFileA(file.c_str(), copy.c_str(), TRUE)) return copy;
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
            error = system_error_text(code);
            return std::nullopt;
        }
    }
    error = "999 earlier copies are there";
    return std::nullopt;
}

// The module routines that the exported routine reaches, for a failure line.
std::string module_routines_of(const std::string& exported) {
    std::string routines;
    for (int k = 0; k < vlx::fieldcheck::import_users_count; ++k) {
        std::stringstream words(vlx::fieldcheck::import_users[k].users);
        for (std::string user; words >> user;) {
            if (user != exported) continue;
            routines += (routines.empty() ? "" : ", ") + std::string(vlx::fieldcheck::import_users[k].routine);
            break;
        }
    }
    return routines.empty() ? "done in the library alone" : "it calls the module's " + routines;
}

std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

void run_known_answers(HMODULE library, Report& report) {
    for (int k = 0; k < vlx::fieldcheck::known_answer_count; ++k) {
        const auto& c = vlx::fieldcheck::known_answers[k];
        void* entry = reinterpret_cast<void*>(GetProcAddress(library, c.routine));
        const std::string head = std::string(c.routine) + ": " + c.input;
        if (entry == nullptr) {
            report.failed(head + ": vlxnum.dll does not export " + c.routine);
            continue;
        }
        double value = 0;
        int ifail = 0;
        c.run(entry, value, ifail);
        char tolerance[32];
        std::snprintf(tolerance, sizeof tolerance, "%.3g", c.tolerance);
        const std::string expected = "expected " + number(c.expected) + " +- " + tolerance;
        if (ifail != 0) {
            report.failed(head + ": IFAIL = " + std::to_string(ifail) + " (" + expected + "; " +
                          module_routines_of(c.routine) + ")");
        } else if (!(std::fabs(value - c.expected) <= c.tolerance)) {
            report.failed(head + " = " + number(value) + ", " + expected + " (" + c.source + "; " +
                          module_routines_of(c.routine) + ")");
        } else {
            report.ok(head + " = " + number(value) + " (" + expected + ")");
        }
    }
}

// What the checks find out about the installation, for the checks after them.
struct Installation {
    std::string folder;
    std::string library_path;
    std::optional<PeImage> library_image;  // read, and built for x86-64
    std::string library_error;             // why there is no library_image
    std::string module_path;
    std::optional<PeImage> module_image;   // read and built for x86-64
    bool imports_complete = false;
};

// vlxnum.dll's file, read without loading it. Its failure is reported by the imports
// check, the first that needs it.
void read_library(Installation& at) {
    at.library_path = join(at.folder, library_file);
    if (!is_file(at.library_path)) {
        at.library_error = std::string(library_file) + " not found in " + at.folder;
        return;
    }
    std::string error;
    auto image = PeImage::read(at.library_path, error);
    if (!image) {
        at.library_error = at.library_path + " " + error;
    } else if (!image->is_x64()) {
        at.library_error = at.library_path + " is built for " + image->architecture() +
                           ", not for x86-64 (PE32+) as a 64-bit host needs";
    } else {
        at.library_image = std::move(image);
    }
}

// The module, where Windows would look for it: found, readable, built for x86-64, and the
// vendor's (or the stand-in, when accepted).
void check_module(Installation& at, bool accept_standin, Report& report) {
    for (const auto& [candidate, label] : module_search_folders(at.folder)) {
        if (is_file(join(candidate, module_file))) {
            at.module_path = join(candidate, module_file);
            break;
        }
    }
    if (at.module_path.empty()) {
        std::string looked;
        int path_folders = 0;
        for (const auto& [candidate, label] : module_search_folders(at.folder)) {
            if (label == "PATH")
                ++path_folders;
            else
                looked += (looked.empty() ? "" : ", ") + candidate + " (" + label + ")";
        }
        report.failed(std::string("module: ") + module_file + " not found; looked in " + looked +
                      " and the " + std::to_string(path_folders) + " folders of PATH");
        return;
    }
    std::string error;
    auto image = PeImage::read(at.module_path, error);
    if (!image) {
        report.failed("module: " + at.module_path + " " + error);
        return;
    }
    if (!image->is_x64()) {
        report.failed("module: " + at.module_path + " is built for " + image->architecture() +
                      ", not for x86-64 (PE32+): Windows refuses to load it into a 64-bit host; "
                      "install the vendor's 64-bit " + module_file);
        return;
    }
    const auto version = image->version();
    const bool standin = is_standin(*image, version);
    if (standin && !accept_standin) {
        report.failed("module: " + at.module_path +
                      " is the vlxnum project's test stand-in, not the vendor's module: "
                      "it gives wrong values silently (S14AAF$ returns 0); install the "
                      "vendor's " + module_file + " in its place");
    } else {
        report.ok("module: " + at.module_path + ", " + version_words(version) +
                  (standin ? " (the project's stand-in, accepted by --stand-in)" : ""));
    }
    // A refused stand-in still answers the later checks, which then show what else holds.
    at.module_image = std::move(image);
}

// Every routine that vlxnum.dll imports from the module, looked up in the module's
// export table: by name, or by ordinal where the import entry says so.
void check_imports(Installation& at, Report& report) {
    if (!at.library_image) {
        report.failed("library: " + at.library_error);
        report.skipped("imports: no vlxnum.dll to read them from");
        return;
    }
    if (!at.module_image) {
        report.skipped(std::string("imports: no usable ") + module_file + " to look them up in");
        return;
    }
    std::vector<vlx::fieldcheck::ImportedRoutine> imported;
    for (const auto& dll : at.library_image->imports())
        if (lower(dll.dll) == module_file)
            imported.insert(imported.end(), dll.routines.begin(), dll.routines.end());
    const auto& names = at.module_image->exported_names();
    const std::set<std::string> exported(names.begin(), names.end());
    int missing = 0;
    for (const auto& routine : imported) {
        const bool present = routine.by_ordinal ? at.module_image->exports_ordinal(routine.ordinal)
                                                : exported.count(routine.name) > 0;
        if (present) continue;
        ++missing;
        report.failed("imports: " + at.module_path + " lacks " + routine.text() + ", " +
                      users_of(routine.text()) + "; Windows refuses to load vlxnum.dll without it");
    }
    if (imported.empty()) {
        report.failed(std::string("imports: vlxnum.dll imports nothing from ") + module_file);
    } else if (missing == 0) {
        report.ok("imports: all " + std::to_string(imported.size()) +
                  " routines that vlxnum.dll imports are in " + at.module_path);
        at.imports_complete = true;
    }
}

// The version resources of vlxnum.dll and of this check: one package holds both, so two
// versions mean a DLL rolled back or upgraded without its check (or the other way round).
void check_versions(const Installation& at, Report& report) {
    if (!at.library_image) {
        report.skipped("versions: no vlxnum.dll to read its version from");
        return;
    }
    std::string error;
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const auto own_image = PeImage::read(std::string(path, length), error);
    const auto own = own_image ? own_image->version() : std::nullopt;
    const auto library = at.library_image->version();
    const std::string library_text =
        library ? vlx::fieldcheck::version_text(*library) : "without a version resource";
    const std::string own_text = own ? vlx::fieldcheck::version_text(*own) : "without a version resource";
    const std::string both = "vlxnum.dll " + library_text + ", vlxcheck.exe " + own_text;
    if (library && own && library_text == own_text) {
        report.ok("versions: " + both + ", of one release");
    } else {
        report.failed("versions: " + both + ": not of one release (a DLL rolled back or upgraded "
                      "without its field check?); install vlxnum.dll and vlxcheck.exe of one "
                      "package, and compare the DLL's version with the one the host expects");
    }
}

// The library, loaded as the host loads it, and its known answers; the first of them
// creates the message file, so a message file found is copied first (kept: the copy's
// path; kept_error: why no copy could be made, and the cases are not run).
void check_library(const Installation& at, const std::string& kept_error, Report& report) {
    if (!at.library_image) return;  // reported by the imports check
    if (!at.imports_complete) {
        report.skipped(std::string("library: not loaded, since Windows refuses to load vlxnum.dll ") +
                       (at.module_image ? "while its module lacks a routine that it imports"
                                        : "without a usable module") +
                       "; known-answer cases not run");
        return;
    }
    if (!kept_error.empty()) {
        report.skipped("library: not loaded, so that the message file stays as it was: " +
                       kept_error + "; known-answer cases not run");
        return;
    }
    // Windows looks for the module beside the DLL only with this flag, when the DLL is
    // not in the folder of the program that loads it.
    HMODULE library = LoadLibraryExA(at.library_path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr) {
        report.failed("library: " + at.library_path + " does not load (" +
                      system_error_text(GetLastError()) + ")");
        return;
    }
    report.ok("library: " + at.library_path + ", " + version_words(at.library_image->version()));
    run_known_answers(library, report);
}

}  // namespace

int main(int argc, char** argv) {
    bool accept_standin = false;
    std::optional<std::string> given_folder;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        if (argument == "--help" || argument == "-h" || argument == "/?") {
            std::fputs(help_text, stdout);
            return 0;
        }
        if (argument == "--stand-in") {
            accept_standin = true;
        } else if (!argument.empty() && argument[0] == '-') {
            std::fprintf(stderr, "vlxcheck: unknown option %s (see --help)\n", argument.c_str());
            return 2;
        } else if (given_folder) {
            std::fprintf(stderr, "vlxcheck: one folder only (see --help)\n");
            return 2;
        } else {
            given_folder = argument;
        }
    }
    Installation at;
    at.folder = full_path(given_folder ? *given_folder : program_folder());
    Report report;
    read_library(at);
    check_module(at, accept_standin, report);
    check_imports(at, report);
    check_versions(at, report);
    // Resolved before the library's first call opens the file, reported last.
    MessageFileCheck message_file = check_message_file();
    std::string kept_error;
    if (at.library_image && at.imports_complete && !message_file.found.empty() &&
        holds_messages(message_file.found)) {
        std::string error;
        if (const auto copy = keep_message_file(message_file.found, error)) {
            message_file.line += "; the file found was kept as " + *copy +
                                 " before the known-answer cases, which start the library as "
                                 "a host's first call does";
        } else {
            kept_error = "the message file " + message_file.found + " could not be copied (" +
                         error + ")";
        }
    }
    check_library(at, kept_error, report);
    if (message_file.ok) {
        report.ok(message_file.line);
    } else {
        report.failed(message_file.line);
    }
    return report.finish();
}
