// Input/output units of the message routines: a unit number connected to a file,
// and the units chosen for error and advisory messages.
#include <cstdio>
#include <map>

#include "standin/standin.h"

namespace standin {
namespace {

constexpr int standard_output_unit = 6;
int chosen_error_unit = standard_output_unit;
int chosen_advisory_unit = standard_output_unit;

std::map<int, std::FILE*>& connected_units() {
    static std::map<int, std::FILE*> units;
    return units;
}

std::FILE* stream_of(int unit) {
    if (unit == standard_output_unit) return stdout;
    auto found = connected_units().find(unit);
    return found == connected_units().end() ? nullptr : found->second;
}

// X04AAF and X04ABF: flag 0 reads the unit into the second argument, else sets it.
void choose_unit(Call& call, int& chosen) {
    if (call.integer(1) == 0)
        *call.at<int>(2) = chosen;
    else
        chosen = call.integer(2);
}

}  // namespace

int error_unit() { return chosen_error_unit; }

void write_record(int unit, const std::string& record) {
    std::FILE* stream = stream_of(unit);
    if (stream == nullptr) return;
    std::fprintf(stream, "%s\n", record.c_str());
    std::fflush(stream);  // every record reaches the file even if the process dies
}

}  // namespace standin

// X04ACF(unit, name, mode, ifail, length): mode 1 opens the named file for writing,
// replacing what it held; mode 0 for reading; mode 2 for appending.
STANDIN_ROUTINE(X04ACF) {
    const int unit = call.integer(1);
    const std::string name = call.text(2, 5);
    const int mode = call.integer(3);
    const char* how = mode == 0 ? "r" : mode == 1 ? "w" : mode == 2 ? "a" : nullptr;
    if (how == nullptr) return call.fail(2, "mode " + std::to_string(mode) + " not known");
    std::FILE* stream = std::fopen(name.c_str(), how);
    if (stream == nullptr) return call.fail(3, "cannot open " + name);
    auto& units = standin::connected_units();
    if (auto old = units.find(unit); old != units.end()) std::fclose(old->second);
    units[unit] = stream;
    call.succeed();
}

STANDIN_ROUTINE(X04AAF) { standin::choose_unit(call, standin::chosen_error_unit); }

STANDIN_ROUTINE(X04ABF) { standin::choose_unit(call, standin::chosen_advisory_unit); }

// X04BAF(unit, record, length): the record as one line, trailing blanks dropped.
STANDIN_ROUTINE(X04BAF) { standin::write_record(call.integer(1), call.text(2, 3)); }
