// A small host: loads the library by file name, finds routines by exported name and
// calls them with every argument by address, as the host application does.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include <algorithm>

#include "demo_sections.h"

#if defined(_WIN32)
#include <shlobj.h>
#endif

namespace {

using RealOfReal = double(const double* x, int* ifail);
using TailProbability = double(const char* tail, const double* x, int* ifail, long long length);
using MachineConstant = double();

// Where the library puts its message file: Varlox/res/nagifail.txt in Documents.
std::string message_file_path() {
#if defined(_WIN32)
    char documents[MAX_PATH + 1] = {};
    SHGetSpecialFolderPathA(nullptr, documents, CSIDL_PERSONAL, FALSE);
    std::string folder = documents;
    const char separator = '\\';
#else
    const char* xdg = std::getenv("XDG_DOCUMENTS_DIR");
    const char* home = std::getenv("HOME");
    std::string folder = xdg && *xdg ? xdg : std::string(home ? home : "") + "/Documents";
    const char separator = '/';
#endif
    if (!folder.empty() && folder.back() == separator) folder.pop_back();
    if (folder.empty()) return "nagifail.txt";
    return folder + separator + "Varlox" + separator + "res" + separator + "nagifail.txt";
}

struct SectionEntry {
    int order;
    const char* title;
    demo::Section section;
};

std::vector<SectionEntry>& sections() {
    static std::vector<SectionEntry> list;
    return list;
}

}  // namespace

demo::AddSection::AddSection(int order, const char* title, Section section) {
    sections().push_back({order, title, section});
}

int main() {
    host::Library library(host::library_file);
    auto* normal_probability = library.routine<RealOfReal>("S15ABF$");
    auto* tail_probability = library.routine<TailProbability>("G01EAF$");
    auto* normal_deviate = library.routine<RealOfReal>("G01CEF$");
    auto* machine_precision = library.routine<MachineConstant>("X02AJF$");

    int ifail = 0;
    const double x = 1.96;
    double value = normal_probability(&x, &ifail);
    std::printf("S15ABF$(1.96)            = %.17g   IFAIL = %d\n", value, ifail);

    value = tail_probability("Upper", &x, &ifail, 5);
    std::printf("G01EAF$(\"Upper\", 1.96)   = %.17g   IFAIL = %d\n", value, ifail);

    const double p = 0.975;
    value = normal_deviate(&p, &ifail);
    std::printf("G01CEF$(0.975)           = %.17g   IFAIL = %d\n", value, ifail);

    std::printf("X02AJF$()                = %.17g\n", machine_precision());

    // A tail code the module does not know: a failure code back, a message in the file.
    value = tail_probability("Q", &x, &ifail, 1);
    std::printf("G01EAF$(\"Q\", 1.96)       -> IFAIL = %d (message written to the message file)\n",
                ifail);

    std::stable_sort(sections().begin(), sections().end(),
                     [](const SectionEntry& a, const SectionEntry& b) { return a.order < b.order; });
    for (const SectionEntry& entry : sections()) {
        std::printf("\n-- %s\n", entry.title);
        entry.section(library);
    }

    const std::string file = message_file_path();
    std::ifstream messages(file);
    std::printf("\nMessage file: %s%s\n", file.c_str(), messages ? "" : " (not found)");
    for (std::string line; std::getline(messages, line);) std::printf("  | %s\n", line.c_str());
    return 0;
}
