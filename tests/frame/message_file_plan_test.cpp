// Where the message file goes for a given Documents folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/message_file.h"

namespace {

struct PlanCase {
    std::string documents;
    char separator;
    std::vector<std::string> directories;
    std::string file;
};

std::string trimmed_field(const char* field) {
    std::string text(field, vlx::path_field_length);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

void expect_plans(const std::vector<PlanCase>& cases) {
    for (const PlanCase& c : cases) {
        SCOPED_TRACE("documents = \"" + c.documents.substr(0, 40) + "\", length " +
                     std::to_string(c.documents.size()));
        const vlx::MessageFilePlan plan = vlx::plan_message_file(c.documents.c_str(), c.separator);
        ASSERT_EQ(plan.directory_count, static_cast<int>(c.directories.size()));
        for (size_t k = 0; k < c.directories.size(); ++k)
            EXPECT_EQ(plan.directories[k], c.directories[k]);
        EXPECT_EQ(trimmed_field(plan.file_name), c.file);
    }
}

TEST(MessageFilePlan, FoldersAndFileNameFollowTheDocumentsPath) {
    const std::vector<PlanCase> cases = {
        {R"(C:\Home\Documents)", '\\',
         {R"(C:\Home\Documents\Varlox)", R"(C:\Home\Documents\Varlox\res)"},
         R"(C:\Home\Documents\Varlox\res\nagifail.txt)"},
        {R"(D:\)", '\\', {R"(D:\Varlox)", R"(D:\Varlox\res)"}, R"(D:\Varlox\res\nagifail.txt)"},
        // Only one trailing separator is removed.
        {R"(D:\\)", '\\', {R"(D:\\Varlox)", R"(D:\\Varlox\res)"}, R"(D:\\Varlox\res\nagifail.txt)"},
        {R"(\)", '\\', {}, "nagifail.txt"},
        {"", '\\', {}, "nagifail.txt"},
        {"   ", '\\', {}, "nagifail.txt"},
        // Trailing blanks are not part of the path; inner ones are.
        {R"(C:\My Documents  )", '\\',
         {R"(C:\My Documents\Varlox)", R"(C:\My Documents\Varlox\res)"},
         R"(C:\My Documents\Varlox\res\nagifail.txt)"},
        {"/home/ada/Documents", '/',
         {"/home/ada/Documents/Varlox", "/home/ada/Documents/Varlox/res"},
         "/home/ada/Documents/Varlox/res/nagifail.txt"},
        {"/", '/', {}, "nagifail.txt"},
        // A backslash is an ordinary character where it is not the separator.
        {"/srv/x\\", '/', {"/srv/x\\/Varlox", "/srv/x\\/Varlox/res"},
         "/srv/x\\/Varlox/res/nagifail.txt"},
    };
    expect_plans(cases);
}

TEST(MessageFilePlan, PathTooLongForTheFieldGivesTheRelativeName) {
    const std::string d1000(1000, 'd');
    const std::vector<PlanCase> cases = {
        // The longest path whose file name still fits the field exactly...
        {d1000, '/', {d1000 + "/Varlox", d1000 + "/Varlox/res"}, d1000 + "/Varlox/res/nagifail.txt"},
        // ...and one character more falls back to the relative name.
        {d1000 + "e", '/', {}, "nagifail.txt"},
        {std::string(1030, 'f'), '/', {}, "nagifail.txt"},
    };
    expect_plans(cases);
}

TEST(MessageFilePlan, FileNameIsBlankPaddedToTheWholeField) {
    const vlx::MessageFilePlan plan = vlx::plan_message_file("C:\\Docs", '\\');
    const std::string field(plan.file_name, vlx::path_field_length);
    const std::string name = "C:\\Docs\\Varlox\\res\\nagifail.txt";
    EXPECT_EQ(field, name + std::string(vlx::path_field_length - name.size(), ' '));
}

// The folders that the first call makes, in the order made, for the path forms of both
// platforms.
TEST(MessageFilePlan, FolderLevelsOutermostFirst) {
    struct LevelsCase {
        std::string folder;
        char separator;
        std::vector<std::string> levels;
    };
    const std::vector<LevelsCase> cases = {
        {R"(C:\Users\ada\Documents\Varlox\res)", '\\',
         {"C:", R"(C:\Users)", R"(C:\Users\ada)", R"(C:\Users\ada\Documents)",
          R"(C:\Users\ada\Documents\Varlox)", R"(C:\Users\ada\Documents\Varlox\res)"}},
        {R"(\\server\share\res)", '\\', {R"(\\server)", R"(\\server\share)", R"(\\server\share\res)"}},
        {R"(D:\\Varlox)", '\\', {"D:", R"(D:\\Varlox)"}},
        {"/home/ada/Documents", '/', {"/home", "/home/ada", "/home/ada/Documents"}},
        {"Varlox/res", '/', {"Varlox", "Varlox/res"}},
        {"C:\\Users", '/', {"C:\\Users"}},
        {"", '/', {}},
    };
    for (const LevelsCase& c : cases) {
        SCOPED_TRACE("folder = \"" + c.folder + "\"");
        EXPECT_EQ(vlx::folder_levels(c.folder, c.separator), c.levels);
    }
}

}  // namespace
