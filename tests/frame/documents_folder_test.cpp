// The Linux stand-in for the shell's Documents folder lookup.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "frame/platform.h"

namespace fs = std::filesystem;

namespace {

std::string lookup() {
    char path[1025];
    vlx::platform::lookup_documents_folder(path, sizeof path);
    return path;
}

class DocumentsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() / ("vlx-home-" + std::to_string(::getpid()));
        fs::create_directories(home_ / ".config");
        setenv("HOME", home_.c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
    }
    void TearDown() override { fs::remove_all(home_); }
    void write_user_dirs(const std::string& text) {
        std::ofstream(home_ / ".config" / "user-dirs.dirs") << text;
    }
    fs::path home_;
};

TEST_F(DocumentsFolder, EnvironmentFirstThenUserDirsThenHome) {
    EXPECT_EQ(lookup(), home_.string() + "/Documents");

    write_user_dirs("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                    "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    EXPECT_EQ(lookup(), home_.string() + "/Papers");
    write_user_dirs("XDG_DOCUMENTS_DIR=\"/srv/shared docs\"\n");
    EXPECT_EQ(lookup(), "/srv/shared docs");

    setenv("XDG_DOCUMENTS_DIR", "", 1);  // set but empty: not used
    EXPECT_EQ(lookup(), "/srv/shared docs");
    setenv("XDG_DOCUMENTS_DIR", "/data/docs", 1);
    EXPECT_EQ(lookup(), "/data/docs");
}

TEST_F(DocumentsFolder, NoHomeIsAFailedLookup) {
    unsetenv("HOME");
    EXPECT_EQ(lookup(), "");
}

TEST_F(DocumentsFolder, PathLongerThanTheBufferIsAFailedLookup) {
    setenv("XDG_DOCUMENTS_DIR", std::string(2000, 'x').c_str(), 1);
    EXPECT_EQ(lookup(), "");
}

}  // namespace
