#pragma once

// XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME pointed at a fresh
// temporary folder while a program's tests run. The editor keeps its settings
// and library there, the toolkit's file chooser the user's recent files and
// bookmarks, and GLib reads the variables once, when the toolkit starts in
// the first test: a program whose tests meet either registers one before its
// tests begin,
//   const auto* const kHomes = ::testing::AddGlobalTestEnvironment(new TempUserHomes);

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace omnar::test {

class TempUserHomes : public ::testing::Environment {
public:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/omnar-homes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
        mFolder = pattern;
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const char* old = std::getenv(name);
            mSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            setenv(name, (mFolder + "/" + name).c_str(), 1);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : mSaved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        std::error_code ignored;
        if (!mFolder.empty())
            std::filesystem::remove_all(mFolder, ignored);
    }

private:
    std::string mFolder;
    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

} // namespace omnar::test
