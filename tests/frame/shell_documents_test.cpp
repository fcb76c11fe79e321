// The shell's Documents folder as the first call of the library finds it, under Wine in
// a prefix of these tests' own (see shell_documents.cmake). There the user's entry for the
// folder names it through an environment variable, so that each case, in a process of
// its own, sets the folder it needs: one that does not exist, and ones whose name the
// ANSI code page (1252 in that prefix) cannot spell. The module opens the file through
// the ANSI functions, so the library must hand it a name that they can open.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame/platform.h"
#include "host_library.h"

namespace fs = std::filesystem;

namespace {

const char title[] = "FTN95 NAG error/message file";
const wchar_t folders_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const wchar_t documents_variable[] = L"VLX_TEST_DOCUMENTS";
const wchar_t chinese_documents[] = L"\u6587\u6863";  // "documents", outside code page 1252

std::string ansi_of(const std::wstring& wide) {
    char text[4 * MAX_PATH] = {};
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, text, sizeof text, nullptr, nullptr);
    return text;
}

bool code_page_spells(const std::wstring& wide) {
    BOOL replaced = FALSE;
    char text[4 * MAX_PATH] = {};
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, text, sizeof text, nullptr,
                        &replaced);
    return !replaced;
}

class ShellDocuments : public ::testing::Test {
protected:
    void SetUp() override {
        // The same value in every case, so that cases running at once do not disturb
        // one another; each process expands it with its own environment.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, folders_key, 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::wstring value = std::wstring(L"%") + documents_variable + L"%";
        const LONG set = RegSetValueExW(key, L"Personal", 0, REG_EXPAND_SZ,
                                        reinterpret_cast<const BYTE*>(value.c_str()),
                                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        ASSERT_EQ(set, ERROR_SUCCESS);

        // A scratch folder a case, emptied of an earlier run's files.
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch_ = fs::temp_directory_path() / (std::string("vlx-shell-documents-") + test->name());
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
        fs::create_directories(scratch_ / "current");
        fs::current_path(scratch_ / "current");  // where a relative message file lands
    }

    // Points the shell at documents and checks that it reports that folder.
    void use_documents(const fs::path& documents) {
        SetEnvironmentVariableW(documents_variable, documents.c_str());
        wchar_t reported[MAX_PATH + 1] = {};
        SHGetSpecialFolderPathW(nullptr, reported, CSIDL_PERSONAL, FALSE);
        ASSERT_EQ(std::wstring(reported), documents.wstring()) << "the shell reports another folder";
    }

    // The host's first call: a module routine that fails, so that its message follows the
    // title in the message file.
    static void call_a_failing_routine() {
        host::Library library(host::library_file);
        const double x = 1.0;
        int ifail = 0;
        library.routine<double(const char*, const double*, int*, long long)>("G01EAF$")("Q", &x,
                                                                                      &ifail, 1);
        EXPECT_NE(ifail, 0);
    }

    static void expect_message_file(const fs::path& file) {
        std::ifstream in(file);
        ASSERT_TRUE(in) << "no message file " << file.string();
        std::string first, second;
        std::getline(in, first);
        std::getline(in, second);
        EXPECT_EQ(first, title);
        EXPECT_NE(second.find("G01EAF"), std::string::npos) << second;
    }

    static std::string lookup() {
        char path[1025] = {};
        vlx::platform::lookup_documents_folder(path, sizeof path);
        return path;
    }

    fs::path scratch_;
};

TEST_F(ShellDocuments, MissingFolderIsMadeWithEveryLevelAbove) {
    const fs::path documents = scratch_ / "profile" / "absent" / "Documents";
    ASSERT_NO_FATAL_FAILURE(use_documents(documents));
    EXPECT_EQ(lookup(), ansi_of(documents.wstring()));
    call_a_failing_routine();
    expect_message_file(documents / "Varlox" / "res" / "nagifail.txt");
    EXPECT_FALSE(fs::exists(scratch_ / "current" / "nagifail.txt"));
}

// The ANSI lookup gives "...\??" for this folder, a name that nothing can open; its short
// name reaches it.
TEST_F(ShellDocuments, NameOutsideTheCodePageIsReachedByItsShortName) {
    const fs::path documents = scratch_ / chinese_documents;
    fs::create_directories(documents);
    ASSERT_FALSE(code_page_spells(documents.wstring())) << "code page " << GetACP();
    ASSERT_NO_FATAL_FAILURE(use_documents(documents));

    wchar_t short_form[MAX_PATH + 1] = {};
    ASSERT_NE(GetShortPathNameW(documents.c_str(), short_form, MAX_PATH + 1), 0u);
    ASSERT_TRUE(code_page_spells(short_form));
    EXPECT_EQ(lookup(), ansi_of(short_form));

    call_a_failing_routine();
    expect_message_file(documents / "Varlox" / "res" / "nagifail.txt");
    EXPECT_FALSE(fs::exists(scratch_ / "current" / "nagifail.txt"));
}

// A folder that does not exist has no short name: the file goes to the current folder,
// and nothing is made on the way to the folder.
TEST_F(ShellDocuments, MissingNameOutsideTheCodePageFallsBackToTheCurrentFolder) {
    const fs::path documents = scratch_ / "absent" / chinese_documents;
    ASSERT_FALSE(code_page_spells(documents.wstring())) << "code page " << GetACP();
    ASSERT_NO_FATAL_FAILURE(use_documents(documents));
    EXPECT_EQ(lookup(), "");
    call_a_failing_routine();
    expect_message_file(scratch_ / "current" / "nagifail.txt");
    EXPECT_FALSE(fs::exists(scratch_ / "absent"));
}

}  // namespace
