/*
 * Looks up the module's exported C-style functions once, at construction, then turns their
 * index-based answers into ordinary C++ values. The log and the scripts live in the module, not in
 * this object, which is why even the clearing methods are const. Clearing the log and clearing the
 * scripts are separate calls.
 */
#pragma once
// The stand-in module's call log and scripted replies, reached by exported name.
#include <cstdint>
#include <string>
#include <vector>

#include "host_library.h"

namespace test {

struct LoggedCall {
    std::string routine;
    std::vector<std::int64_t> words;  // words[0] is argument place 1
    bool has_ifail;
    int ifail_on_entry;
};

class StandinLog {
public:
    // Builds a snapshot: names and words are copied, so the result stays usable after clear().
    std::vector<LoggedCall> calls() const {
        std::vector<LoggedCall> result;
        for (int entry = 0; entry < size_(); ++entry) {
            LoggedCall call{routine_(entry), {}, has_ifail_(entry) != 0, ifail_on_entry_(entry)};
            // Entries count from 0 but places from 1, so place 3 lands in words[2].
            for (int place = 1; place <= word_count_(entry); ++place)
                call.words.push_back(word_(entry, place));
            result.push_back(call);
        }
        return result;
    }
    void clear() const { clear_(); }
    void script(const char* routine, int ifail, std::uint64_t result_bits) const {
        script_(routine, ifail, result_bits);
    }
    void clear_scripts() const { clear_scripts_(); }

private:
    // Must stay the first member: members initialise in declaration order, and every pointer below
    // is looked up through it.
    host::Library module_{host::module_file};
    int (*size_)() = module_.routine<int()>("standin_log_size");
    void (*clear_)() = module_.routine<void()>("standin_log_clear");
    const char* (*routine_)(int) = module_.routine<const char*(int)>("standin_log_routine");
    int (*word_count_)(int) = module_.routine<int(int)>("standin_log_word_count");
    std::int64_t (*word_)(int, int) = module_.routine<std::int64_t(int, int)>("standin_log_word");
    int (*has_ifail_)(int) = module_.routine<int(int)>("standin_log_has_ifail");
    int (*ifail_on_entry_)(int) = module_.routine<int(int)>("standin_log_ifail_on_entry");
    void (*script_)(const char*, int, std::uint64_t) =
        module_.routine<void(const char*, int, std::uint64_t)>("standin_script_reply");
    void (*clear_scripts_)() = module_.routine<void()>("standin_script_clear");
};

}  // namespace test
