#pragma once
#include <string>
#include <vector>

namespace vlx {

// Length of the blank-padded text fields that hold the folder path and the file name.
constexpr int path_field_length = 1024;
// The first line of the message file.
inline constexpr char message_file_title[] = "FTN95 NAG error/message file";

// Where the message file goes, worked out from the Documents folder before anything
// is created or opened.
struct MessageFilePlan {
    int directory_count = 0;
    std::string directories[2];          // created in this order
    char file_name[path_field_length];   // blank-padded; handed on with its full length
    // The name in the current folder is a pipe or a device too: the module is not asked
    // to open it, and the rest goes on as after an open that failed.
    bool no_file = false;
};

// documents: the Documents folder as the platform gave it, NUL-terminated; empty when
// the lookup failed. separator: the platform's path separator.
MessageFilePlan plan_message_file(const char* documents, char separator);

// Every level of folder that leads down to it, outermost first, ending with folder
// itself: the text up to each separator that does not follow another one.
// C:\Users\ada gives C:, C:\Users and C:\Users\ada. Creating them in this order makes
// a folder whose parents are missing too; a level that is no folder to create (a drive,
// an existing folder, a server's name) just fails.
std::vector<std::string> folder_levels(const std::string& folder, char separator);

// Makes every level of the plan's folders, the Documents folder itself included (a
// profile whose Documents folder is missing would otherwise lose every message), and
// gives the plan the file is then written by: this one, or, where its file still cannot
// be opened, the file name in the current folder, as when there is no Documents folder.
// A pipe or a device in the place of the file counts as a file that cannot be opened;
// where the name in the current folder is one too, the plan has no_file.
MessageFilePlan settled_message_file(const MessageFilePlan& plan, char separator);

// Fills path (capacity bytes, NUL-terminated) with the Documents folder, or with the
// empty text when it cannot be found or does not fit.
using DocumentsLookup = void (*)(char* path, int capacity);

// The lookup that the first GETIFA call uses; tests put their own in its place.
void set_documents_lookup(DocumentsLookup lookup);

}  // namespace vlx
