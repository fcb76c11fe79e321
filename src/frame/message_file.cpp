#include "frame/message_file.h"

#include <cstring>
#include <string>

#include "frame/getifa.h"
#include "frame/platform.h"
#include "module_words.h"

namespace vlx {

int message_file_pending = 1;

namespace {

constexpr int message_unit = 101;
constexpr int select_unit = 1;   // X04AAF/X04ABF: set the unit rather than read it
constexpr int write_mode = 1;    // X04ACF: open for writing

DocumentsLookup documents_lookup = platform::lookup_documents_folder;

}  // namespace

void set_documents_lookup(DocumentsLookup lookup) { documents_lookup = lookup; }

void prepare_message_file() {
    message_file_pending = 0;  // first, so that nothing below ever runs twice

    char documents[path_field_length + 1] = {};
    documents_lookup(documents, sizeof documents);
    documents[path_field_length] = '\0';
    MessageFilePlan plan = plan_message_file(documents, platform::path_separator);
    plan = settled_message_file(plan, platform::path_separator);

    int unit = message_unit;
    int mode = write_mode;
    int open_ifail = 0;  // not looked at afterwards
    // Without a file the unit is chosen all the same, as after an open that failed.
    if (!plan.no_file)
        X04ACF(word_of(&unit), word_of(plan.file_name), word_of(&mode), word_of(&open_ifail),
               Word{path_field_length});
    int select = select_unit;
    X04AAF(word_of(&select), word_of(&unit));
    X04ABF(word_of(&select), word_of(&unit));
    X04BAF(word_of(&unit), word_of(message_file_title), Word{sizeof message_file_title - 1});
}

}  // namespace vlx

void vlx_GETIFA(int* ifail) { vlx::preset_ifail(ifail); }
