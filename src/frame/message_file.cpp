#include "frame/message_file.h"

#include <cstring>

#include "frame/getifa.h"
#include "frame/platform.h"
#include "module_words.h"

namespace vlx {

int message_file_pending = 1;

namespace {

constexpr int message_unit = 101;
constexpr int select_unit = 1;   // X04AAF/X04ABF: set the unit rather than read it
constexpr int write_mode = 1;    // X04ACF: open for writing
constexpr char file_title[] = "FTN95 NAG error/message file";
constexpr char file_leaf[] = "nagifail.txt";
constexpr char host_folder[] = "Varlox";
constexpr char result_folder[] = "res";

DocumentsLookup documents_lookup = platform::lookup_documents_folder;

// Text fields are blank-padded, and their working length ends at the last non-blank.
void fill_blank(char* field) { std::memset(field, ' ', path_field_length); }

int working_length(const char* field) {
    int length = path_field_length;
    while (length > 0 && field[length - 1] == ' ') --length;
    return length;
}

// Appends separator + piece at position length; the caller has checked that it fits.
int append_piece(char* field, int length, char separator, const char* piece) {
    field[length++] = separator;
    const int piece_length = static_cast<int>(std::strlen(piece));
    std::memcpy(field + length, piece, piece_length);
    return length + piece_length;
}

}  // namespace

void set_documents_lookup(DocumentsLookup lookup) { documents_lookup = lookup; }

MessageFilePlan plan_message_file(const char* documents, char separator) {
    MessageFilePlan plan;
    fill_blank(plan.file_name);

    char folder[path_field_length];
    fill_blank(folder);
    const size_t documents_length = std::strlen(documents);
    int length = 0;
    if (documents_length <= static_cast<size_t>(path_field_length)) {
        std::memcpy(folder, documents, documents_length);
        length = working_length(folder);
    }
    // Only one trailing separator goes, so that a drive root such as D:\ works.
    if (length > 0 && folder[length - 1] == separator) folder[--length] = ' ';

    // A path too long for both folder pieces and the file name within the field falls
    // back to the relative name, as a failed lookup does, instead of running over it.
    const int longest = length + 1 + int(sizeof host_folder - 1) + 1 +
                        int(sizeof result_folder - 1) + 1 + int(sizeof file_leaf - 1);
    if (length > 0 && longest <= path_field_length) {
        length = append_piece(folder, length, separator, host_folder);
        plan.directories[plan.directory_count++].assign(folder, length);
        length = append_piece(folder, length, separator, result_folder);
        plan.directories[plan.directory_count++].assign(folder, length);
        std::memcpy(plan.file_name, folder, length);
        append_piece(plan.file_name, length, separator, file_leaf);
    } else {
        std::memcpy(plan.file_name, file_leaf, sizeof file_leaf - 1);
    }
    return plan;
}

void prepare_message_file() {
    message_file_pending = 0;  // first, so that nothing below ever runs twice

    char documents[path_field_length + 1] = {};
    documents_lookup(documents, sizeof documents);
    documents[path_field_length] = '\0';
    MessageFilePlan plan = plan_message_file(documents, platform::path_separator);
    for (int k = 0; k < plan.directory_count; ++k)
        platform::create_directory(plan.directories[k].c_str());

    int unit = message_unit;
    int mode = write_mode;
    int open_ifail = 0;  // not looked at afterwards
    X04ACF(word_of(&unit), word_of(plan.file_name), word_of(&mode), word_of(&open_ifail),
           Word{path_field_length});
    int select = select_unit;
    X04AAF(word_of(&select), word_of(&unit));
    X04ABF(word_of(&select), word_of(&unit));
    X04BAF(word_of(&unit), word_of(file_title), Word{sizeof file_title - 1});
}

}  // namespace vlx

void vlx_GETIFA(int* ifail) { vlx::preset_ifail(ifail); }
