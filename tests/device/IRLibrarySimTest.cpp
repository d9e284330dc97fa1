#include "device/TransferMessages.h"
#include "tests/device/DeviceRig.h"
#include "tests/device/LibraryFixtures.h"
#include "tests/devsim/DeviceSim.h"
#include "tests/devsim/SimFaults.h"
#include "tests/support/SlotFileName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace omnar::test;

std::string Numbered(const std::string& folder, int number) {
    return folder + SlotFileName(number - 1);
}

// The editor's library on one side, the simulated pedal on the other.
class IRLibraryWithPedal : public ::testing::Test {
protected:
    // Sends the IR in the transfer buffer as the timer would, part by part.
    void UploadTransferBuffer(int slot) {
        const std::span<const std::uint8_t> packed(editor->mTransferBuffer.data(),
                                                   std::size_t(editor->mTransferSize));
        const std::size_t part = omnar::kIRPartBytes;
        Deliver(omnar::BuildIRDumpFirst(slot, int(packed.size()), packed.first(part)).Bytes());
        std::size_t at = part;
        for (; packed.size() - at > part; at += part)
            Deliver(omnar::BuildIRDumpMiddle(packed.subspan(at, part)).Bytes());
        Deliver(omnar::BuildIRDumpLast(packed.subspan(at), {std::uint8_t(editor->mTransferCheckHi),
                                                            std::uint8_t(editor->mTransferCheckLo)})
                    .Bytes());
    }
    std::vector<Bytes> Deliver(std::span<const std::uint8_t> message) {
        nowMs += 10;
        return pedal.Receive(Bytes(message.begin(), message.end()), nowMs);
    }
    // Asks the pedal for IR n and hands whatever comes back to the editor.
    void FetchIR(int n) {
        host.output->messages.clear();
        editor->SendIRDumpRequest(n);
        for (const Bytes& message : host.output->messages) {
            std::vector<Bytes> replies = Deliver(message);
            for (Bytes& late : pedal.Poll(nowMs + 5000))
                replies.push_back(std::move(late));
            for (const Bytes& reply : replies)
                editor->mIRReceive.Take(reply);
        }
    }

    TempDataHome home;
    TempDataHome configHome{"XDG_CONFIG_HOME"};
    vx::test::FakeHost host;
    std::unique_ptr<LibraryEditor> editor =
        std::make_unique<LibraryEditor>(vx::InstanceInfo{&host});
    devsim::DeviceSim pedal;
    std::int64_t nowMs = 0;
};

TEST_F(IRLibraryWithPedal, ImportedIRReachesThePedalAndComesBackAsTheSameFile) {
    const std::string wav = home.Folder() + "/Round Trip.wav";
    WavSpec spec{1, 1, 44100, 16, {}};
    for (int i = 0; i < 2000; ++i)
        spec.samples.push_back(0.9 * std::exp(-i / 150.0) * std::cos(i * 0.3));
    WriteFile(wav, WavBytes(spec));
    editor->OpenPanel().fileDialogAnswers.push_back(wav);
    editor->mIRUploadSlot = 42;
    TakeAsConnected(*editor);
    editor->mPedalIRs[42] = OmnarControl::HeldIR{"", true}; // the pedal said IR 42 is empty
    editor->LoadWavIR();
    AnswerAlone(*editor);
    const Bytes slotFile = editor->mStagedIRImage;
    ASSERT_EQ(slotFile.size(), 2436u);

    UploadTransferBuffer(42);
    ASSERT_TRUE(pedal.State().userIRs[42].has_value());
    EXPECT_EQ(Bytes(pedal.State().userIRs[42]->begin(), pedal.State().userIRs[42]->end()),
              slotFile);
    // The pedal's 'a' puts the staged image into the library.
    editor->CommitStagedIR();
    EXPECT_EQ(ReadFile(Numbered(home.UserIRFolder(), 43)), slotFile);

    unlink(Numbered(home.UserIRFolder(), 43).c_str());
    FetchIR(42);
    EXPECT_TRUE(editor->SaveReceivedIR(42));
    EXPECT_EQ(ReadFile(Numbered(home.UserIRFolder(), 43)), slotFile);
}

TEST_F(IRLibraryWithPedal, ReceivedFactoryIRRefreshesItsName) {
    auto& image = pedal.MutableState().factoryIRs[5];
    const std::string name = "Renamed Cab" + std::string(21, ' ');
    std::copy(name.begin(), name.end(), image.begin() + 4);
    FetchIR(389);
    EXPECT_TRUE(editor->SaveReceivedIR(389));
    EXPECT_EQ(ReadFile(Numbered(home.FactoryIRFolder(), 6)), Bytes(image.begin(), image.end()));
    EXPECT_EQ(editor->mFactoryIRNames[6], "Renamed Cab");
}

TEST_F(IRLibraryWithPedal, OnlyAWholeCheckedDumpIsSaved) {
    struct Case {
        const char* fault;
        bool saved;
    };
    const Case cases[] = {
        {"delay=400:69", true},
        {"corrupt:69", false},
        {"drop:69", false},
        {"disconnect:69", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        editor = std::make_unique<LibraryEditor>(vx::InstanceInfo{&host});
        pedal = devsim::DeviceSim();
        pedal.AddFault(*devsim::ParseFaultRule(c.fault).rule);
        const std::string path = Numbered(home.FactoryIRFolder(), 1);
        unlink(path.c_str());
        FetchIR(384);
        EXPECT_EQ(editor->SaveReceivedIR(384), c.saved);
        EXPECT_EQ(FileExists(path), c.saved);
    }
}

devsim::IRImage NamedIR(int shape, const std::string& name) {
    devsim::IRImage image = devsim::SyntheticFactoryIR(shape);
    const auto field = devsim::TextField(name);
    std::copy(field.begin(), field.end(), image.begin() + devsim::kIRNameOffset);
    return image;
}

// The name of the image the pedal holds in user IR n; empty for none.
std::string PedalIRName(const DeviceRig& rig, int n) {
    const auto& image = rig.pedal.State().userIRs[std::size_t(n)];
    if (!image)
        return {};
    const std::string name(image->begin() + devsim::kIRNameOffset,
                           image->begin() + devsim::kIRNameOffset + devsim::kTextFieldSize);
    return name.substr(0, name.find_last_not_of(' ') + 1);
}

int PedalPlaysOnSlot7(const DeviceRig& rig) {
    const auto& values = rig.pedal.State().editBuffer;
    return values[devsim::kPresetValuesOffset + 53] * 128 +
           values[devsim::kPresetValuesOffset + 54];
}

// The list's double click imports a WAV into its row's IR, whatever the
// library holds. Its first click assigns the row to slot 7 and, where the
// library lacks the row's IR, fetches it: the import waits for that fetch
// (here answered late, lost once, or lost with the pedal) and then goes on,
// asking before it replaces the pedal's image; a pedal gone meanwhile is
// said in words. Slot 7 plays user IR 2 until row 6 (user IR 6) is clicked.
TEST(IRListDoubleClick, ImportsIntoTheRowOnceTheRowsOwnFetchEnded) {
    struct Case {
        const char* what;
        bool inLibrary;
        const char* fetchFault; // on the first click's fetch; null: none comes
        bool imported;
        std::vector<std::string> boxes;
    };
    constexpr int kRow = 6;
    constexpr int kPlayed = 2;
    const std::string replace =
        "This file's impulse response goes to User IR 7, which holds \"Pedal Cab\". \nReplace it?";
    const std::string lost = "The impulse response was not imported: the pedal is not connected.";
    const Case cases[] = {
        {"the library has the row's IR", true, nullptr, true, {replace}},
        {"the library lacks it, its fetch answered late", false, "delay=1500:69", true, {replace}},
        {"the library lacks it, its fetch lost once", false, "drop:69", true, {replace}},
        {"the library lacks it, the pedal lost with the fetch",
         false,
         "disconnect:69",
         false,
         {lost}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            DeviceRig rig;
            auto& state = rig.pedal.MutableState();
            state.userIRs[kRow] = NamedIR(1, "Pedal Cab");
            state.userIRs[kPlayed] = NamedIR(5, "Played Cab");
            PlayIR(state, state.currentSlot, true, kPlayed, "Played Cab");
            for (const int n : {kPlayed, c.inLibrary ? kRow : -1})
                if (n >= 0)
                    WriteFile(rig.home.UserIRFolder() + SlotFileName(n),
                              Bytes(state.userIRs[std::size_t(n)]->begin(),
                                    state.userIRs[std::size_t(n)]->end()));
            ASSERT_TRUE(rig.Connect());
            rig.editor->OnIRListButton(7);
            using Awaited = decltype(rig.editor->mAwaited);
            ASSERT_TRUE(rig.RunUntil(
                [&] {
                    return rig.editor->mAwaited == Awaited::None && rig.editor->mPedalIRs[kRow];
                },
                50))
                << "the list's names did not come";
            const Library before = Snapshot(rig.home.Folder() + "/OmnarControl");
            if (c.fetchFault)
                rig.pedal.AddFault(*devsim::ParseFaultRule(c.fetchFault).rule);
            rig.OfferWav("List Cab");
            const std::size_t from = rig.sent.size();

            ListGesture(rig, kRow, false);
            // The second click comes once the first assigned the row, and while
            // the row's fetch is under way.
            ASSERT_TRUE(rig.RunUntil(
                [&] {
                    return PedalPlaysOnSlot7(rig) == kRow &&
                           (c.inLibrary || !rig.SentWithCommand(0x0569, from).empty());
                },
                30));
            EXPECT_EQ(rig.SentWithCommand(0x0569, from).empty(), c.inLibrary);
            EXPECT_EQ(rig.editor->mAwaited, c.inLibrary ? Awaited::None : Awaited::IRDump);
            ListGesture(rig, kRow, true);
            // The upload's verdict, or the box that says why none came.
            const auto ended = [&] {
                return c.imported ? PedalIRName(rig, kRow) == "List Cab" &&
                                        rig.editor->mStagedIRImage.empty()
                                  : !rig.MessageBoxes().empty();
            };
            EXPECT_TRUE(rig.RunUntil(ended, 300)) << "the import did not end";
            rig.Steps(20);

            EXPECT_EQ(rig.MessageBoxes(), c.boxes);
            EXPECT_EQ(PedalIRName(rig, kRow), c.imported ? "List Cab" : "Pedal Cab");
            EXPECT_EQ(PedalPlaysOnSlot7(rig), kRow);
            EXPECT_EQ(rig.editor->TagText(74), PedalIRName(rig, kRow)) << "the slot's row";
            EXPECT_EQ(rig.editor->mConnected, c.imported);
            for (const std::string& wrong : UnverifiedWrites(rig, before))
                ADD_FAILURE() << wrong;
        }();
    }
}

} // namespace
