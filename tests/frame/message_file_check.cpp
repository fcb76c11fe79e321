// A host process and the real message file: the first routine that calls GETIFA
// creates Documents/Varlox/res/nagifail.txt, and a failing module routine's message
// follows the title. Run as "first" (removes any earlier file) and then as "again",
// in a second process, which must open the file anew.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "host_library.h"

#if defined(_WIN32)
#include <shlobj.h>
#endif

namespace {

std::string documents_folder() {
#if defined(_WIN32)
    char path[MAX_PATH + 1] = {};
    SHGetSpecialFolderPathA(nullptr, path, CSIDL_PERSONAL, FALSE);
    return path;
#else
    const char* xdg = std::getenv("XDG_DOCUMENTS_DIR");
    return xdg ? xdg : "";
#endif
}

int failures = 0;
void check(bool ok, const std::string& what) {
    if (!ok) {
        std::printf("FAILED: %s\n", what.c_str());
        ++failures;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string run = argc > 1 ? argv[1] : "first";
#if defined(_WIN32)
    const std::string file = documents_folder() + "\\Varlox\\res\\nagifail.txt";
#else
    const std::string file = documents_folder() + "/Varlox/res/nagifail.txt";
#endif
    check(!documents_folder().empty(), "a Documents folder to work in");
    if (run == "first") std::remove(file.c_str());

    host::Library library(host::library_file);
    int ifail = 0;
    std::string failing_routine;
    if (run == "first") {
        const double x = 1.0;
        library.routine<double(const char*, const double*, int*, long long)>("G01EAF$")(
            "Q", &x, &ifail, 1);
        failing_routine = "G01EAF";
    } else {
        const double p = 2.0;
        library.routine<double(const char*, const double*, int*, long long)>("G01FAF$")(
            "L", &p, &ifail, 1);
        failing_routine = "G01FAF";
    }
    check(ifail != 0, "the module routine fails");

    std::ifstream in(file);
    check(static_cast<bool>(in), "message file exists: " + file);
    std::string title, message, extra;
    std::getline(in, title);
    std::getline(in, message);
    check(title == "FTN95 NAG error/message file", "first line is the title: " + title);
    check(message.find(failing_routine) != std::string::npos &&
              message.find(std::to_string(ifail)) != std::string::npos,
          "second line names " + failing_routine + " and its code: " + message);
    check(!std::getline(in, extra), "nothing after the message");
    std::printf("%s: %s\n", failures ? "FAILED" : "ok", file.c_str());
    return failures ? 1 : 0;
}
