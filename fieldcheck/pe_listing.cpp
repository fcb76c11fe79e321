// pe_listing FILE: what the field check's reader finds in a DLL or program file, one item
// a line, for the tools and tests that run on the build machine:
//   architecture x86-64 (PE32+)
//   x64 yes|no
//   import DLL NAME        one a routine imported by name ("#N" by ordinal)
//   export NAME
//   version 1.1.0.0        and "string KEY VALUE" a string of the version resource
// A file that the reader refuses gives "refused <reason>" and exit code 1.
#include <cstdio>
#include <string>

#include "fieldcheck/pe_image.h"

int main(int argc, char** argv) {
    using namespace vlx::fieldcheck;
    if (argc != 2) {
        std::fprintf(stderr, "usage: pe_listing FILE\n");
        return 2;
    }
    std::string error;
    const auto image = PeImage::read(argv[1], error);
    if (!image) {
        std::printf("refused %s\n", error.c_str());
        return 1;
    }
    std::printf("architecture %s\nx64 %s\n", image->architecture().c_str(),
                image->is_x64() ? "yes" : "no");
    for (const ImportedDll& dll : image->imports())
        for (const ImportedRoutine& routine : dll.routines)
            std::printf("import %s %s\n", dll.dll.c_str(), routine.text().c_str());
    for (const std::string& name : image->exported_names()) std::printf("export %s\n", name.c_str());
    if (const auto version = image->version()) {
        std::printf("version %s\n", version_text(*version).c_str());
        for (const auto& [key, value] : version->strings)
            std::printf("string %s %s\n", key.c_str(), value.c_str());
    }
    return 0;
}
