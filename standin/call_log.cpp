#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "standin/standin.h"

namespace standin {
namespace {

struct Entry {
    const RoutineInfo* routine;
    std::vector<Word> words;
    int ifail_on_entry;
};

struct Script {
    int ifail;
    std::uint64_t result_bits;
};

std::vector<Entry>& call_log() {
    static std::vector<Entry> log;
    return log;
}
bool logging = true;

std::map<std::string, Implementation>& implementations() {
    static std::map<std::string, Implementation> registered;
    return registered;
}

// Scripted replies by routine index; looked up on every call, so kept flat.
std::vector<const Script*>& scripts() {
    static std::vector<const Script*> by_routine(routine_count, nullptr);
    return by_routine;
}

Implementation implementation_of(int routine) {
    static const std::vector<Implementation> by_routine = [] {
        std::vector<Implementation> table(routine_count, nullptr);
        for (int k = 0; k < routine_count; ++k) {
            auto found = implementations().find(routine_table[k].name);
            if (found != implementations().end()) table[k] = found->second;
        }
        return table;
    }();
    return by_routine[routine];
}

const Entry* entry_at(int entry) {
    const auto& log = call_log();
    return entry >= 0 && entry < static_cast<int>(log.size()) ? &log[entry] : nullptr;
}

}  // namespace

Register::Register(const char* routine, Implementation implementation) {
    implementations()[routine] = implementation;
}

std::uint64_t enter(int routine, const Word* words) {
    const RoutineInfo& info = routine_table[routine];
    Call call(info, words);
    if (info.ifail_place != 0) call.set_ifail_on_entry(call.integer(info.ifail_place));
    if (logging)
        call_log().push_back({&info, std::vector<Word>(words, words + info.words),
                              call.ifail_on_entry()});
    if (const Script* script = scripts()[routine]) {
        if (info.ifail_place != 0) *call.at<int>(info.ifail_place) = script->ifail;
        return script->result_bits;
    }
    if (Implementation implementation = implementation_of(routine)) implementation(call);
    return call.result_bits;
}

std::string Call::text(int place, int length_place) const {
    const std::int64_t length = this->length(length_place);
    std::string value(at<const char>(place), length > 0 ? static_cast<size_t>(length) : 0);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
}

void Call::fail(int code, const std::string& reason) {
    set_ifail(code);
    if (ifail_on_entry_ != 1)
        write_record(error_unit(), std::string(" ** ") + name() + ": IFAIL = " +
                                       std::to_string(code) + ": " + reason);
}

}  // namespace standin

using standin::entry_at;

extern "C" {

int standin_log_size() { return static_cast<int>(standin::call_log().size()); }
void standin_log_clear() { standin::call_log().clear(); }
void standin_log_enable(int enabled) { standin::logging = enabled != 0; }

const char* standin_log_routine(int entry) {
    const auto* found = entry_at(entry);
    return found ? found->routine->name : "";
}

int standin_log_word_count(int entry) {
    const auto* found = entry_at(entry);
    return found ? static_cast<int>(found->words.size()) : -1;
}

std::int64_t standin_log_word(int entry, int place) {
    const auto* found = entry_at(entry);
    if (!found || place < 1 || place > static_cast<int>(found->words.size())) return 0;
    return found->words[place - 1];
}

int standin_log_has_ifail(int entry) {
    const auto* found = entry_at(entry);
    return found && found->routine->ifail_place != 0;
}

int standin_log_ifail_on_entry(int entry) {
    const auto* found = entry_at(entry);
    return found ? found->ifail_on_entry : 0;
}

void standin_script_reply(const char* routine, int ifail, std::uint64_t result_bits) {
    for (int k = 0; k < standin::routine_count; ++k) {
        if (std::strcmp(standin::routine_table[k].name, routine) != 0) continue;
        delete standin::scripts()[k];
        standin::scripts()[k] = new standin::Script{ifail, result_bits};
    }
}

void standin_script_clear() {
    for (auto& script : standin::scripts()) {
        delete script;
        script = nullptr;
    }
}

}
