// The message file's plan from whatever Documents path the platform hands over: any
// length, any bytes, either separator. The plan must stay inside its fields and name the
// file beneath the folders it creates.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/message_file.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzz::Input in(data, size);
    const char separator = (in.byte() & 1) ? '\\' : '/';
    std::string documents = in.rest_as_text();
    documents = documents.c_str();  // the platform's text ends at its first NUL
    if (documents.size() > 4096) return 0;

    const vlx::MessageFilePlan plan = vlx::plan_message_file(documents.c_str(), separator);
    const std::string file(plan.file_name, vlx::path_field_length);
    const std::size_t last = file.find_last_not_of(' ');
    if (last == std::string::npos) std::abort();  // never an empty file name
    const std::string name = file.substr(0, last + 1);
    if (plan.directory_count != 0 && plan.directory_count != 2) std::abort();
    if (plan.directory_count == 0 && name != "nagifail.txt") std::abort();
    if (plan.directory_count == 2) {
        // Each folder lies inside the one before, and the file inside the last.
        if (plan.directories[1].compare(0, plan.directories[0].size(), plan.directories[0]) != 0)
            std::abort();
        if (name != plan.directories[1] + separator + "nagifail.txt") std::abort();
    }
    return 0;
}
