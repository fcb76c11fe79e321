// GETIFA and the preparation of the message file. Every test runs in a process of
// its own (see CMakeLists.txt), since the preparation happens once per process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "frame/getifa.h"
#include "frame/message_file.h"
#include "frame/platform.h"
#include "passthrough.h"
#include "support/standin_log.h"

namespace fs = std::filesystem;

namespace {

const char title[] = "FTN95 NAG error/message file";

// What the seam hands to the first GETIFA call, and how often it was asked.
std::string supplied_documents;
bool lookup_fails = false;
int lookups = 0;

void supplied_lookup(char* path, int capacity) {
    ++lookups;
    const std::string text = lookup_fails ? "" : supplied_documents;
    ASSERT_LT(text.size(), static_cast<size_t>(capacity));
    std::copy(text.c_str(), text.c_str() + text.size() + 1, path);
}

class Getifa : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        scratch_ = fs::temp_directory_path() /
                   ("vlx-getifa-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(scratch_);
        fs::current_path(scratch_);  // where a relative message file lands
        vlx::set_documents_lookup(supplied_lookup);
        log_.clear();
    }
    void TearDown() override {
        fs::current_path(fs::temp_directory_path());
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }

    static std::string first_line(const fs::path& file) {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        return line;
    }

    fs::path scratch_;
    test::StandinLog log_;
};

TEST_F(Getifa, FirstCallPreparesTheMessageFileAndLaterCallsOnlyPreset) {
    const fs::path documents = scratch_ / "Documents";
    fs::create_directories(documents);
    supplied_documents = documents.string();

    int ifail = 7;
    vlx_GETIFA(&ifail);
    EXPECT_EQ(ifail, -1);
    EXPECT_EQ(vlx::message_file_pending, 0);
    EXPECT_EQ(lookups, 1);

    const auto calls = log_.calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].routine, "X04ACF");
    EXPECT_EQ(calls[0].words.size(), 5u);
    EXPECT_EQ(calls[0].ifail_on_entry, 0);
    EXPECT_EQ(calls[0].words[4], 1024);  // the file name with its whole field
    EXPECT_EQ(calls[1].routine, "X04AAF");
    EXPECT_EQ(calls[2].routine, "X04ABF");
    EXPECT_EQ(calls[3].routine, "X04BAF");
    EXPECT_EQ(calls[3].words[2], 28);

    const fs::path file = documents / "Varlox" / "res" / "nagifail.txt";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(first_line(file), title);

    log_.clear();
    for (int start : {0, 1, -1, 123456}) {
        ifail = start;
        vlx_GETIFA(&ifail);
        EXPECT_EQ(ifail, -1);
    }
    EXPECT_EQ(lookups, 1);
    EXPECT_TRUE(log_.calls().empty());
}

TEST_F(Getifa, FolderEndingInTheSeparatorLosesOnlyThatOne) {
    const fs::path documents = scratch_ / "root";
    fs::create_directories(documents);
    supplied_documents = documents.string() + vlx::platform::path_separator;
    int ifail = 0;
    vlx_GETIFA(&ifail);
    EXPECT_TRUE(fs::is_directory(documents / "Varlox"));
    EXPECT_EQ(first_line(documents / "Varlox" / "res" / "nagifail.txt"), title);
}

TEST_F(Getifa, ExistingFoldersAreUsedAsTheyAre) {
    const fs::path documents = scratch_ / "again";
    fs::create_directories(documents / "Varlox" / "res");
    std::ofstream(documents / "Varlox" / "res" / "nagifail.txt") << "old contents\n";
    supplied_documents = documents.string();
    int ifail = 0;
    vlx_GETIFA(&ifail);
    EXPECT_EQ(first_line(documents / "Varlox" / "res" / "nagifail.txt"), title);
}

// A Documents folder that does not exist, nor the two folders above it: every level is
// made, so that the module's messages are kept.
TEST_F(Getifa, MissingDocumentsFolderIsMadeWithEveryLevelAbove) {
    const fs::path documents = scratch_ / "profile" / "absent" / "Documents";
    supplied_documents = documents.string();
    int ifail = 0;
    vlx_GETIFA(&ifail);
    EXPECT_EQ(first_line(documents / "Varlox" / "res" / "nagifail.txt"), title);
    EXPECT_FALSE(fs::exists(scratch_ / "nagifail.txt"));
}

// Where the file cannot be opened beneath the Documents folder even after the folders
// were made, it goes to the current folder, as with no Documents folder at all.
TEST_F(Getifa, LevelThatIsAFileSendsTheMessageFileToTheCurrentFolder) {
    std::ofstream(scratch_ / "profile") << "a file, not a folder\n";
    supplied_documents = (scratch_ / "profile" / "Documents").string();
    int ifail = 0;
    vlx_GETIFA(&ifail);
    EXPECT_EQ(first_line(scratch_ / "nagifail.txt"), title);
}

TEST_F(Getifa, FileNameTakenByAFolderSendsTheMessageFileToTheCurrentFolder) {
    const fs::path documents = scratch_ / "Documents";
    fs::create_directories(documents / "Varlox" / "res" / "nagifail.txt");
    supplied_documents = documents.string();
    int ifail = 0;
    vlx_GETIFA(&ifail);
    EXPECT_EQ(first_line(scratch_ / "nagifail.txt"), title);
    EXPECT_TRUE(fs::is_empty(documents / "Varlox" / "res" / "nagifail.txt"));
}

// A lone separator, an empty path and a failed lookup all give the relative name,
// in the current directory, and create no folder.
TEST_F(Getifa, LoneSeparatorGivesTheRelativeName) {
    supplied_documents = std::string(1, vlx::platform::path_separator);
    int ifail = 0;
    vlx_GETIFA(&ifail);
    EXPECT_EQ(first_line(scratch_ / "nagifail.txt"), title);
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch_), fs::directory_iterator()), 1);
}

TEST_F(Getifa, EmptyPathGivesTheRelativeName) {
    supplied_documents = "";
    int ifail = 0;
    vlx_GETIFA(&ifail);
    EXPECT_EQ(first_line(scratch_ / "nagifail.txt"), title);
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch_), fs::directory_iterator()), 1);
}

TEST_F(Getifa, FailedLookupGivesTheRelativeName) {
    lookup_fails = true;
    int ifail = 0;
    vlx_GETIFA(&ifail);
    EXPECT_EQ(first_line(scratch_ / "nagifail.txt"), title);
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch_), fs::directory_iterator()), 1);
}

TEST_F(Getifa, MachineConstantsAloneCreateNoMessageFile) {
    supplied_documents = scratch_.string();
    double unused = 0;
    vlx_X02AJF_();
    vlx_X02ALF_();
    vlx_X02AMF_();
    vlx_X01AAF_(vlx::word_of(&unused));
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(vlx::message_file_pending, 1);
    for (const auto& call : log_.calls()) EXPECT_NE(call.routine, "X04ACF");
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch_), fs::directory_iterator()), 0);
}

}  // namespace
