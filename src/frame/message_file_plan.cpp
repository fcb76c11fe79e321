// The plan of the message file's folders and name, and the making of its folders, apart
// from the code that opens it, so that the field check resolves the same file as the
// library without linking the module.
#include <cstring>
#include <string>

#include "frame/message_file.h"
#include "frame/platform.h"

namespace vlx {

namespace {

constexpr char file_leaf[] = "nagifail.txt";
constexpr char host_folder[] = "Varlox";
constexpr char result_folder[] = "res";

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

std::vector<std::string> folder_levels(const std::string& folder, char separator) {
    std::vector<std::string> levels;
    for (size_t end = folder.find(separator); end != std::string::npos;
         end = folder.find(separator, end + 1))
        if (end > 0 && folder[end - 1] != separator) levels.push_back(folder.substr(0, end));
    if (!folder.empty()) levels.push_back(folder);
    return levels;
}

namespace {

std::string trimmed_file_name(const MessageFilePlan& plan) {
    std::string name(plan.file_name, path_field_length);
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

// The name in the current folder: the module opens it whatever it is, unless it is a
// pipe or a device, whose open or first write could wait for ever.
MessageFilePlan in_current_folder(char separator) {
    MessageFilePlan plan = plan_message_file("", separator);
    plan.no_file = platform::is_special_file(trimmed_file_name(plan).c_str());
    return plan;
}

}  // namespace

MessageFilePlan settled_message_file(const MessageFilePlan& plan, char separator) {
    if (plan.directory_count == 0) return in_current_folder(separator);
    const std::string& file_folder = plan.directories[plan.directory_count - 1];
    for (const std::string& level : folder_levels(file_folder, separator))
        platform::create_directory(level.c_str());
    if (platform::file_can_be_written(trimmed_file_name(plan).c_str())) return plan;
    return in_current_folder(separator);
}

}  // namespace vlx
