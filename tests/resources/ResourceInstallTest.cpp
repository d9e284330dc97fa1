// The device core on the real resource files: factory responses installed
// into the data folder, the manual handed to the launcher.
#include "platform/sys/Folders.h"
#include "tests/device/DeviceRig.h"
#include "tests/device/LibraryFixtures.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace omnar::test {
namespace {

// The eight shipped factory names. The count check at 578 also requires that nothing beyond these
// lands in the folder.
const char* const kFactoryFiles[] = {"01-Quorbel",    "02-Hinglow",     "03-KL 8x10",
                                     "04-Dunmo 2x15", "05-Ovaten 2x15", "06-Brel 4x10",
                                     "07-Tirn 12L",   "08-Isle V30"};

std::string Shipped(const char* name) {
    return sys::ResourceFolder() + "irs/" + name + ".wav";
}

TEST(ResourceInstall, FactoryResponsesArriveAndAnExistingOneIsKept) {
    // The second pass puts a user file under the first factory name beforehand. It must survive
    // the install untouched.
    for (const bool firstThere : {false, true}) {
        SCOPED_TRACE(firstThere);
        TempDataHome home;
        TempDataHome configHome{"XDG_CONFIG_HOME"};
        vx::test::FakeHost host;
        LibraryEditor editor{vx::InstanceInfo{&host}};
        // Bytes that differ from the shipped file, so keeping it and overwriting it can be told
        // apart.
        const Bytes kept{'m', 'i', 'n', 'e'};
        std::filesystem::create_directories(home.FactoryIRFolder());
        if (firstThere)
            WriteFile(home.FactoryIRFolder() + "01-Quorbel.wav", kept);
        editor.InstallFactoryIRs();
        for (const char* name : kFactoryFiles) {
            const Bytes installed = ReadFile(home.FactoryIRFolder() + name + ".wav");
            if (firstThere && name == kFactoryFiles[0])
                EXPECT_EQ(installed, kept);
            else
                EXPECT_EQ(installed, ReadFile(Shipped(name))) << name;
        }
        // Exactly eight entries, so the install adds no extra file even when one was already
        // there.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.FactoryIRFolder()),
                                std::filesystem::directory_iterator()),
                  8);
    }
}

TEST(ResourceInstall, TheManualCommandOpensTheBuiltManual) {
    DeviceRig rig;
    std::vector<std::string> launched;
    // Records the path instead of launching anything. Returning true reports the launch as done.
    rig.editor->mOpenDocument = [&](const std::string& path) {
        launched.push_back(path);
        return true;
    };
    EXPECT_TRUE(rig.editor->OnHostRequestingManual());
    ASSERT_EQ(launched.size(), 1u);
    // equivalent compares the files the two paths resolve to, and needs both to exist.
    EXPECT_TRUE(
        std::filesystem::equivalent(launched[0], sys::ResourceFolder() + "Vorlix_ZQTR_OM_XN1.pdf"));
}

} // namespace
} // namespace omnar::test
