// The pedal's life around the editor: replies nobody asked for, refusals,
// a device that goes away, and what the status row says meanwhile.
#include "device/MessageBuilders.h"
#include "device/TransferMessages.h"
#include "tests/device/DeviceRig.h"
#include "tests/devsim/SimFaults.h"
#include "tests/devsim/SimWire.h"
#include "tests/support/SlotFileName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using namespace omnar::test;

const Bytes kLoaderReady = {0xF0, 0x00, 0x51, 0x21, 0x04, 0x12, 0xF7};

class ConnectedLife : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(rig.Connect()); }
    DeviceRig rig;
};

// After an IR upload the transfer buffer holds the IR; a loader-ready that
// no firmware update asked for must not send it to the loader.
TEST_F(ConnectedLife, ALoaderReadyNobodyAskedForIsIgnored) {
    rig.editor->mIRUploadSlot = 21;
    OmnarControl::Name name{};
    rig.editor->NormalizeAndPackIR(name, 21, true);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.pedal.State().userIRs[21].has_value(); }, 40));
    rig.Step();
    const std::size_t from = rig.sent.size();
    rig.FeedNow(kLoaderReady);
    // Long enough for every chunk of a prepared image to have gone, and the poll once.
    rig.Steps(40);
    EXPECT_TRUE(rig.SentWithCommand(0x0413, from).empty()) << "a FirmwareStart went to the loader";
    EXPECT_TRUE(rig.SentWithCommand(0x0420, from).empty()) << "a FirmwareChunk went to the loader";
    EXPECT_FALSE(rig.editor->mFirmwareSending);
    EXPECT_TRUE(rig.MessageBoxes().empty());
    EXPECT_TRUE(rig.editor->mConnected);
}

// 'b' outside an IR upload refuses the ordinary message sent just before.
TEST_F(ConnectedLife, ARefusedChangeSaysWhatWasRefusedAndTheKnobBankGoesBack) {
    struct Case {
        const char* what;
        std::function<void(DeviceRig&)> send;
        const char* message;
        bool bankB; // the bank shown after the refusal
    };
    const Case cases[] = {
        {"knob bank B",
         [](DeviceRig& r) {
             r.editor->mKnobBankB = true;
             r.editor->SendParamMessage(19, 1);
         },
         "ERROR! The pedal refused the knob bank switch.", false},
        {"a knob",
         [](DeviceRig& r) {
             r.editor->SetParamFromNormalised(0, r.editor->GetParam(0)->ToNormalised(90));
         },
         nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.editor->Panel().ClearCalls();
        c.send(rig);
        rig.Step();
        rig.FeedNow(devsim::BuildShortReply('b'));
        const auto boxes = rig.MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        if (c.message) {
            EXPECT_EQ(boxes[0], c.message);
        } else {
            EXPECT_EQ(boxes[0].rfind("ERROR! The pedal refused the change of ", 0), 0u) << boxes[0];
            EXPECT_NE(boxes[0].find(rig.editor->GetParam(0)->Name()), std::string::npos)
                << boxes[0];
        }
        EXPECT_EQ(rig.editor->mKnobBankB, c.bankB);
        EXPECT_EQ(rig.editor->Panel().FindControlByTag(64)->IsHidden(), !c.bankB);
        EXPECT_TRUE(rig.editor->mConnected);
    }
}

// A verdict is acted on only while the message it answers is outstanding.
// One that answers nothing may be a second pedal's, which took the write
// too: the pedals are asked who answers, and with the one pedal answering
// alone the connection stays and nothing is said.
TEST(DeviceLife, AVerdictNothingAwaitsIsDropped) {
    struct Case {
        const char* what;
        std::function<void(DeviceRig&)> before;
        Bytes verdict;
        std::vector<std::string> boxes; // every box from `before` on
        bool asks;                      // who answers
    };
    const Case cases[] = {
        {"loader error, no update", [](DeviceRig&) {}, devsim::BuildLoaderReply(0x15), {}, true},
        {"loader done, no update", [](DeviceRig&) {}, devsim::BuildLoaderReply(0x14), {}, false},
        {"write confirmed, nothing written",
         [](DeviceRig&) {},
         devsim::BuildShortReply('W'),
         {},
         true},
        // The pedal's own 'W' confirms the CC map; the second is stray.
        {"write confirmed twice",
         [](DeviceRig& r) { r.editor->SendSettingsDump(1); },
         devsim::BuildShortReply('W'),
         {"Finished successfully!"},
         true},
        {"refusal, nothing sent", [](DeviceRig&) {}, devsim::BuildShortReply('b'), {}, true},
        {"refusal 6 s after a knob turned",
         [](DeviceRig& r) {
             r.editor->SetParamFromNormalised(0, r.editor->GetParam(0)->ToNormalised(90));
             r.Steps(60);
         },
         devsim::BuildShortReply('b'),
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        ASSERT_TRUE(rig.Connect());
        rig.editor->Panel().ClearCalls();
        c.before(rig);
        rig.Steps(2);
        const std::size_t from = rig.sent.size();
        rig.FeedNow(c.verdict);
        rig.Steps(5);
        EXPECT_EQ(rig.MessageBoxes(), c.boxes);
        EXPECT_TRUE(rig.editor->mConnected);
        const std::vector<Bytes> asked(rig.sent.begin() + std::ptrdiff_t(from), rig.sent.end());
        EXPECT_EQ(asked, c.asks ? std::vector<Bytes>{IdentityRequest()} : std::vector<Bytes>{});
    }
}

namespace {

// Slot 7 on its user response: IR number 0, which the pedal holds nothing in.
void ChooseSlot7User(DeviceRig& rig) {
    rig.editor->SetParamFromNormalised(40, 1.0);
    rig.Step();
}

// A WAV chosen through slot 7's IMPORT.
void ImportIntoSlot7(DeviceRig& rig, const std::string& name) {
    rig.OfferWav(name);
    ChooseSlot7User(rig);
    rig.editor->OnIRImportButton(7);
}

// Dumps asked for and never answered: once their deadline passed twice and
// the pedal said it is there, none is awaited, though they stay asked for.
// An import is taken only then.
bool OutwaitUnansweredDumps(DeviceRig& rig) {
    return rig.RunUntil(
        [&] { return rig.editor->mAwaited == decltype(rig.editor->mAwaited)::None; }, 200);
}

bool IsIdentityRequest(const Bytes& m) {
    return m.size() > 7 && m[7] == 0x0F;
}

} // namespace

// Slot 7's row, the name table and the custom IR list show the uploaded IR's
// name once the pedal took it, not before; a refused or cut upload leaves
// what they showed. The progress says what runs and goes at every end. The
// pedal is never asked for the IR while it takes the upload, and its old dump
// of the IR, should one arrive meanwhile, is neither saved nor shown anywhere.
TEST(DeviceLife, AnUploadedIRNamesItsSlotOnlyOnceThePedalTookIt) {
    struct Case {
        const char* what;
        const char* fault; // or nothing
        bool oldDumpMidway;
        bool stored;
        std::vector<std::string> boxes;
        // The library file after it: the pedal's new IR, its old one, or none
        // (no verdict: the pedal may hold either).
        enum { New, Old, None } library;
    };
    const Case cases[] = {
        {"taken", nullptr, false, true, {}, Case::New},
        {"taken, the pedal's old dump arriving meanwhile", nullptr, true, true, {}, Case::New},
        {"refused at once", "nak:60", false, false, {"ERROR!"}, Case::Old},
        {"refused", "nak:66", false, false, {"ERROR!"}, Case::Old},
        {"cut", "disconnect:65:3", false, false, {"Communication error!"}, Case::None},
    };
    // Named as the pedal's fourth factory IR: a name no row shows before.
    const devsim::IRImage old = devsim::SyntheticFactoryIR(3);
    const std::string file = SlotFileName(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        ASSERT_TRUE(rig.Connect());
        if (c.fault)
            rig.pedal.AddFault(*devsim::ParseFaultRule(c.fault).rule);
        ChooseSlot7User(rig);
        // Switched on, the slot fetches the IR the library lacks: the pedal's empty slot.
        const std::string path = rig.home.UserIRFolder() + file;
        ASSERT_TRUE(rig.RunUntil([&] { return FileExists(path); }, 50)) << "slot 7 not fetched";
        const Bytes before = ReadFile(path);
        const std::string oldLabel = rig.editor->TagText(74);
        const std::string oldRow = rig.editor->mIRListRows[0]->GetString();
        if (c.oldDumpMidway) {
            // Asked for before the upload, as the preview asks for the IR
            // slot 7 plays; the pedal's answer comes only during the upload.
            rig.pedal.AddFault(*devsim::ParseFaultRule("drop:69:always").rule);
            rig.editor->SendIRDumpRequest(0);
            ASSERT_TRUE(OutwaitUnansweredDumps(rig));
        }
        const std::size_t from = rig.sent.size();
        ImportIntoSlot7(rig, "Test Cab");
        ASSERT_TRUE(rig.RunUntil([&] { return !rig.SentWithCommand(0x0560, from).empty(); }, 100))
            << "the upload did not start";
        EXPECT_EQ(rig.editor->TagText(56), "Sending IR...");
        if (c.oldDumpMidway)
            for (const Bytes& part : devsim::BuildIRDump(0, old))
                rig.FeedNow(part);
        EXPECT_EQ(rig.editor->TagText(74), oldLabel) << "named before the pedal took it";
        EXPECT_EQ(rig.editor->mIRListRows[0]->GetString(), oldRow) << "during the upload";
        EXPECT_EQ(std::string(rig.editor->mIRNames[0].data()), "Empty Slot 1")
            << "during the upload";
        EXPECT_EQ(ReadFile(path), before) << "saved during the upload";

        ASSERT_TRUE(rig.RunUntil([&] { return rig.editor->mStagedIRImage.empty(); }, 100))
            << "the upload got no answer";
        rig.Steps(3);
        EXPECT_TRUE(rig.editor->Panel().FindControlByTag(57)->IsHidden()) << "progress left shown";
        EXPECT_EQ(rig.pedal.State().userIRs[0].has_value(), c.stored);
        EXPECT_EQ(FileExists(path), c.library != Case::None);
        if (c.stored) {
            const auto& held = *rig.pedal.State().userIRs[0];
            EXPECT_EQ(ReadFile(path), Bytes(held.begin(), held.end()))
                << "the library holds another image than the pedal took";
        } else if (c.library == Case::Old) {
            EXPECT_EQ(ReadFile(path), before) << "the library lost the pedal's IR";
        }
        for (const Bytes& m : rig.SentWithCommand(0x0569, from))
            ADD_FAILURE() << "asked for the IR it uploads: " << Hex(m, 10);
        EXPECT_EQ(rig.MessageBoxes(), c.boxes);
        EXPECT_EQ(rig.editor->TagText(74), c.stored ? "Test Cab" : oldLabel);
        EXPECT_EQ(std::string(rig.editor->mIRNames[0].data()),
                  c.stored ? "Test Cab" : "Empty Slot 1");
        EXPECT_EQ(rig.editor->mIRListRows[0]->GetString(), c.stored ? "Test Cab" : oldRow);
    }
}

// Dumps the editor asked for before an upload may come in its middle: the
// upload's progress stays shown and counts on until its last part went, and
// the dumps still reach the library.
TEST(DeviceLife, OldIRDumpsDuringAnUploadLeaveItsProgressShown) {
    DeviceRig rig;
    ASSERT_TRUE(rig.Connect());
    ChooseSlot7User(rig);
    ASSERT_TRUE(
        rig.RunUntil([&] { return FileExists(rig.home.UserIRFolder() + SlotFileName(0)); }, 50))
        << "slot 7 not fetched";
    // Asked for before the upload; the pedal's answers come only during it.
    rig.pedal.AddFault(*devsim::ParseFaultRule("drop:69:always").rule);
    for (const int n : {46, 20})
        rig.editor->SendIRDumpRequest(n);
    ASSERT_TRUE(OutwaitUnansweredDumps(rig));
    const std::size_t from = rig.sent.size();
    ImportIntoSlot7(rig, "Test Cab");
    const auto middles = [&] { return rig.SentWithCommand(0x0565, from).size(); };
    ASSERT_TRUE(rig.RunUntil([&] { return middles() >= 3; }, 100)) << "the upload stalled";
    for (const int n : {46, 20})
        for (const Bytes& part : devsim::BuildIRDump(n, devsim::SyntheticFactoryIR(n % 9)))
            rig.FeedNow(part);
    // The first look at the progress that is not the upload's, or nothing.
    std::string wrong;
    int shown = 0;
    const bool ended = rig.RunUntil(
        [&] {
            if (!rig.SentWithCommand(0x0566, from).empty())
                return true;
            const int now = std::atoi(rig.editor->TagText(58).c_str());
            if (rig.editor->Panel().FindControlByTag(57)->IsHidden())
                wrong = "hidden";
            else if (rig.editor->TagText(56) != "Sending IR...")
                wrong = "titled " + rig.editor->TagText(56);
            else if (now < shown)
                wrong = "back from " + std::to_string(shown) + " %";
            shown = now;
            if (!wrong.empty())
                wrong += " after " + std::to_string(middles()) + " middle parts";
            return !wrong.empty();
        },
        100);
    EXPECT_EQ(wrong, "") << "the upload's progress was not shown";
    ASSERT_TRUE(ended) << "the last part did not go";
    EXPECT_GE(shown, 90) << "the figure stood at " << shown << " % as the last part went";
    for (const int n : {46, 20}) {
        EXPECT_TRUE(FileExists(rig.home.UserIRFolder() + SlotFileName(n))) << "IR " << n;
    }
}

// The high digit of slot 7's new IR number goes unanswered, and so does the
// upload: the deadline says "Communication error!" and ends the assignment.
// The pedal's '_' for the high digit, coming while the box stands or after
// it, assigns nothing: the low digit is not sent.
TEST(DeviceLife, ALateAssignmentStepAfterTheDeadlineSendsNothing) {
    DeviceRig rig;
    ASSERT_TRUE(rig.Connect());
    ChooseSlot7User(rig);
    rig.pedal.AddFault(*devsim::ParseFaultRule("drop:50").rule);
    rig.pedal.AddFault(*devsim::ParseFaultRule("drop:60").rule);
    rig.editor->mPresetNumber = 5; // IR 5: a low digit the preset does not hold
    const std::size_t from = rig.sent.size();
    ImportIntoSlot7(rig, "Late Cab");
    rig.editor->Panel().whileNextBoxStands = [&] { rig.FeedNow(devsim::BuildShortReply('_')); };
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 100));
    EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{"Communication error!"});
    rig.FeedNow(devsim::BuildShortReply('_'));
    rig.Steps(3);
    for (const Bytes& m : rig.SentWithCommand(0x0550, from))
        if (m.size() > 8 && m[7] == omnar::DeviceParamIdTable[54])
            ADD_FAILURE() << "the low digit went after the deadline: " << Hex(m, 10);
}

// A backup cut by the server's end says the pedal went. The box is
// shown after the transfer tick that found the ports gone, never inside
// it: while it stands the status row names no device, the ports are looked
// for, and the pedal, back with them, is asked for within the poll's period.
TEST(DeviceLife, ATransferErrorBoxLeavesTheWatchAndThePollRunning) {
    DeviceRig rig;
    ASSERT_TRUE(rig.Connect());
    rig.ModalBoxes();
    rig.editor->Panel().fileDialogAnswers.push_back(rig.home.Folder() + "/backup.syx");
    rig.editor->OnHostRequestingMessage(6);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.editor->mBackupPresetIndex > 5; }, 100));
    rig.host.portLost = true; // the server's end took the pedal's ports
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 20));
    EXPECT_EQ(rig.MessageBoxes(),
              std::vector<std::string>{"The bank was not backed up: the pedal was disconnected. No "
                                       "file was written."});
    EXPECT_EQ(rig.editor->TagText(151), "") << "the status row names the gone device";
    const int refinds = rig.host.refinds;
    const std::size_t from = rig.sent.size();
    // Polled every 3.3 s: a request within 40 ticks, the box still standing.
    EXPECT_TRUE(rig.RunUntil(
        [&] {
            const auto requests = rig.SentWithCommand(0x0555, from);
            return std::any_of(requests.begin(), requests.end(), IsIdentityRequest);
        },
        40))
        << "the pedal was not asked for while the box stood";
    EXPECT_GE(rig.host.refinds, refinds + 3) << "the ports were not looked for";
    EXPECT_EQ(rig.MessageBoxes().size(), 1u);
    EXPECT_TRUE(rig.AnswerBox()) << "the box was not left standing";
}

// A JACK server's return opens the pedal's ports one by one: a request sent
// while one is still closed, or not yet joined to the pedal's, is lost and
// costs a whole period. The poll asks only once both are joined, and then
// at once; the pedal's answer is taken.
TEST(DeviceLife, ThePollAsksOnlyOnceBothPortsAreJoinedAndThenAtOnce) {
    DeviceRig rig;
    ASSERT_TRUE(rig.Connect());
    rig.host.portLost = true;
    rig.host.portsJoined = false;
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.editor->mConnected; }, 20));
    const std::size_t from = rig.sent.size();
    const auto asked = [&] {
        const auto requests = rig.SentWithCommand(0x0555, from);
        return std::any_of(requests.begin(), requests.end(), IsIdentityRequest);
    };
    // Four looks of the port watch span more than a poll period.
    const int refinds = rig.host.refinds;
    ASSERT_TRUE(rig.RunUntil([&] { return rig.host.refinds >= refinds + 4 || asked(); }, 100));
    EXPECT_FALSE(asked()) << "asked with a port not joined";
    rig.host.portsJoined = true;
    EXPECT_TRUE(rig.RunUntil(asked, 2)) << "not asked at once when both ports were joined";
    EXPECT_TRUE(rig.RunUntil([&] { return rig.editor->mConnected; }, 20))
        << "the answer was not taken";
}

// The port watch may wait a second on a JACK server in a tick, and a loaded
// machine holds the main loop up: the ticks come far apart. The poll keeps
// its 3.3 s period in time, not in ticks; the pedal's answer is taken.
TEST(DeviceLife, ThePollKeepsItsPeriodWhenTheTicksComeLate) {
    DeviceRig rig;
    // The pedal answers from the sixth request on.
    for (int nth = 1; nth <= 5; ++nth)
        rig.pedal.AddFault(*devsim::ParseFaultRule("drop:55:" + std::to_string(nth)).rule);
    rig.transferTickMs = 1000;
    std::vector<std::int64_t> askedAt;
    while (rig.ticks < 20) {
        const std::size_t before = rig.sent.size();
        rig.Step();
        for (std::size_t i = before; i < rig.sent.size(); ++i)
            if (IsIdentityRequest(rig.sent[i]))
                askedAt.push_back(rig.nowMs);
    }
    ASSERT_GE(askedAt.size(), 4u) << "the poll counted ticks, not time";
    for (std::size_t i = 1; i < askedAt.size(); ++i) {
        EXPECT_GE(askedAt[i] - askedAt[i - 1], 3300);
        EXPECT_LT(askedAt[i] - askedAt[i - 1], 3300 + rig.transferTickMs);
    }
    EXPECT_TRUE(rig.RunUntil([&] { return rig.editor->mConnected; }, 8))
        << "the answer was not taken";
}
// A JACK server that stands still carries no reply (a slow graph may stand
// so for minutes, a cycle at a time): what the editor awaits is not late
// meanwhile and the pedal stays connected; once the server answers, the
// reply is taken.
TEST(DeviceLife, AReplyAwaitedWhileTheServerStandsStillIsNotLate) {
    struct Case {
        const char* what;
        const char* hold; // the pedal's replies held from this command on
        std::function<void(DeviceRig&)> ask;
        std::function<bool(const RigEditor&)> answered;
    };
    const Case cases[] = {
        {"a preset's dump", "hold:40", [](DeviceRig& r) { r.editor->SendPresetDumpRequest(5); },
         [](const RigEditor& e) { return !e.mDumpWaitArmed; }},
        {"an IR's dump", "hold:69", [](DeviceRig& r) { r.editor->SendIRDumpRequest(3); },
         [](const RigEditor& e) { return e.mAwaited == decltype(e.mAwaited){}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        ASSERT_TRUE(rig.Connect());
        rig.pedal.AddFault(*devsim::ParseFaultRule(c.hold).rule);
        rig.host.stallNotice = "The JACK server does not answer: the audio starts once it does";
        c.ask(rig);
        // Ten seconds of a server standing still, three deadlines' worth.
        for (int step = 0; step < 100 && rig.editor->mConnected; ++step)
            rig.Step();
        EXPECT_TRUE(rig.editor->mConnected) << "the pedal was taken for lost";
        EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{});
        rig.host.stallNotice.clear();
        rig.pedal.Release();
        EXPECT_TRUE(rig.RunUntil([&] { return c.answered(*rig.editor); }, 20))
            << "the reply was not taken once the server answered";
        EXPECT_TRUE(rig.editor->mConnected);
    }
}

// A box shown while replies come in holds them until the user answers it;
// what waits behind it is not late, and the pedal stays connected.
TEST(DeviceLife, ABoxStandingCostsNoConnection) {
    struct Case {
        const char* what;
        std::vector<const char*> faults;
        std::function<void(DeviceRig&)> act;
        const char* box;
    };
    // In each a preset's dump is on its way, late, while the box stands.
    const Case cases[] = {
        {"a refused IR upload while a preset is fetched",
         {"nak:60", "delay=300:40"},
         [](DeviceRig& r) {
             r.editor->SendPresetDumpRequest(5);
             ImportIntoSlot7(r, "Refused Cab");
         },
         "ERROR!"},
        {"a refusal while a preset is fetched",
         {"delay=300:40"},
         [](DeviceRig& r) {
             r.editor->SetParamFromNormalised(0, r.editor->GetParam(0)->ToNormalised(90));
             r.editor->SendPresetDumpRequest(5);
             r.FeedNow(devsim::BuildShortReply('b'));
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        ASSERT_TRUE(rig.Connect());
        rig.ModalBoxes();
        rig.editor->Panel().ClearCalls();
        for (const char* fault : c.faults)
            rig.pedal.AddFault(*devsim::ParseFaultRule(fault).rule);
        c.act(rig);
        ASSERT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 20));
        if (c.box) {
            EXPECT_EQ(rig.MessageBoxes().front(), c.box);
        }
        const std::size_t from = rig.sent.size();
        // Ten seconds of the user reading the box.
        for (int step = 0; step < 100 && rig.editor->mConnected; ++step)
            rig.Step();
        EXPECT_TRUE(rig.editor->mConnected);
        EXPECT_NE(rig.editor->TagText(152), "Connecting to the device...");
        for (const Bytes& m : rig.SentWithCommand(0x0555, from))
            EXPECT_FALSE(IsIdentityRequest(m)) << "the poll ran behind the box";
        ASSERT_TRUE(rig.AnswerBox());
        rig.Steps(20);
        EXPECT_TRUE(rig.editor->mConnected);
        EXPECT_EQ(rig.MessageBoxes().size(), 1u);
    }
}

TEST_F(ConnectedLife, AnIncomingIRShowsItsProgressRounded) {
    // Asked for; only the dump the test hands over arrives.
    rig.pedal.AddFault(*devsim::ParseFaultRule("drop:69").rule);
    rig.editor->SendIRDumpRequest(3);
    const auto parts = devsim::BuildIRDump(3, devsim::SyntheticFactoryIR(1));
    ASSERT_GE(parts.size(), 4u);
    // 672 of 2436 bytes after the second middle part: 27.59 %.
    for (std::size_t i = 0; i < 3; ++i)
        rig.FeedNow(parts[i]);
    EXPECT_EQ(rig.editor->TagText(58), "28 %");
}

// The check bytes of the first dump spoilt: the editor asks once more.
TEST_F(ConnectedLife, AnIRDumpFailingItsCheckIsAskedForOnceMore) {
    struct Case {
        int spoilt; // dumps spoilt in a row
        bool stored;
        int requests;
    };
    const Case cases[] = {{1, true, 2}, {2, false, 2}};
    // Only the dumps the test hands over arrive.
    rig.pedal.AddFault(*devsim::ParseFaultRule("drop:69:always").rule);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spoilt);
        const int number = 5 + c.spoilt;
        auto parts = devsim::BuildIRDump(number, devsim::SyntheticFactoryIR(2));
        const std::size_t from = rig.sent.size();
        rig.editor->SendIRDumpRequest(number);
        for (int dump = 0; dump < 2; ++dump) {
            auto sent = parts;
            if (dump < c.spoilt)
                sent.back()[sent.back().size() - 2] ^= 0x01;
            for (const Bytes& part : sent)
                rig.FeedNow(part);
        }
        rig.Step();
        EXPECT_EQ(FileExists(rig.home.UserIRFolder() + SlotFileName(number)), c.stored);
        EXPECT_EQ(int(rig.SentWithCommand(0x0569, from).size()), c.requests);
    }
}

TEST_F(ConnectedLife, APortGoneWhileOpenLosesTheDeviceAndThePollLooksAgain) {
    rig.host.portLost = true;
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.editor->mConnected; }, 12))
        << "the port watch did not run within a second and a bit";
    EXPECT_EQ(rig.editor->TagText(152), "Connecting to the device...");
    EXPECT_TRUE(rig.MessageBoxes().empty());
    // The pedal answers the poll again: found with no user action.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.editor->mConnected; }, 60));
    EXPECT_GT(rig.host.refinds, 1);
}

TEST(DeviceLife, TheIRNamesAskedForBeforeIdentificationAreAskedForOnceIdentified) {
    DeviceRig rig;
    const std::size_t from = rig.sent.size();
    rig.editor->SendIRNamesRequest(4); // the IR list's page at start-up
    EXPECT_TRUE(rig.SentWithCommand(0x056A, from).empty()) << "its reply would be dropped";
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(rig.RunUntil(
        [&] { return std::string(rig.editor->mIRListRows[31]->GetString()) == "Slot 32: no name"; },
        20))
        << "the page's names never came";
    std::vector<int> blocks;
    for (const Bytes& m : rig.SentWithCommand(0x056A, from))
        blocks.push_back(m[7]);
    EXPECT_EQ(blocks, (std::vector<int>{4, 5, 6, 7}));
}

// The IR list opened while an upload's reply is held: its names reply
// queues behind that one. Until the names came no row calls its IR empty,
// neither one the library does not keep nor one the pedal holds; then each
// row says what the block said, and a blank name is no word on emptiness.
TEST(DeviceLife, AListOpenedDuringAnUploadCallsNoRowEmptyBeforeItsNamesCame) {
    devsim::SimState state = devsim::FactoryState();
    devsim::IRImage fat = devsim::SyntheticFactoryIR(2);
    const std::string fatName = "Fat Cab" + std::string(25, ' ');
    std::copy(fatName.begin(), fatName.end(), fat.begin() + 4);
    state.userIRs[33] = fat;                           // row 2 of bank 1, named
    state.userIRs[40] = devsim::SyntheticFactoryIR(3); // row 9, a blank name
    std::fill_n(state.userIRs[40]->begin() + 4, 32, ' ');
    DeviceRig rig(true, state);
    // The list's names from the library, as the program's layout takes them.
    for (int n = 0; n < RigEditor::kIRNameCount; ++n)
        rig.editor->BuildIRNameList(n);
    ASSERT_TRUE(rig.Connect());
    const auto emptyRows = [&] {
        std::vector<std::string> called;
        for (const auto* row : rig.editor->mIRListRows)
            if (std::string(row->GetString()).starts_with("Empty Slot"))
                called.push_back(row->GetString());
        return called;
    };
    rig.pedal.AddFault(*devsim::ParseFaultRule("hold:60").rule);
    const std::size_t from = rig.sent.size();
    ImportIntoSlot7(rig, "Test Cab");
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.SentWithCommand(0x0560, from).empty(); }, 100))
        << "the upload did not start";
    rig.editor->OnIRListButton(7);
    rig.editor->SetParamFromNormalised(86, 1.0 / 8); // bank 1: IRs 32..63
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.SentWithCommand(0x056A, from).empty(); }, 5))
        << "the names were not asked for";
    rig.Steps(3);
    EXPECT_EQ(emptyRows(), std::vector<std::string>{}) << "before the names came";
    EXPECT_NE(std::string(rig.editor->mIRListRows[1]->GetString()), "Fat Cab")
        << "the names came while the upload's reply was held";

    rig.pedal.Release();
    const auto unread = [&] {
        return std::count_if(rig.editor->mIRListRows.begin(), rig.editor->mIRListRows.end(),
                             [](const auto* row) {
                                 return std::string(row->GetString()).ends_with("not read yet");
                             });
    };
    ASSERT_TRUE(rig.RunUntil([&] { return unread() == 0; }, 50)) << "the names never came";
    EXPECT_EQ(std::string(rig.editor->mIRListRows[1]->GetString()), "Fat Cab");
    EXPECT_EQ(emptyRows(), std::vector<std::string>{}) << "a blank name called empty";
    EXPECT_EQ(std::string(rig.editor->mIRListRows[8]->GetString()), "Slot 9: no name");
}

TEST(DeviceLife, AVersionRefusedDeviceThatGoesAwayLeavesTheStatusRowSearching) {
    devsim::SimState state = devsim::FactoryState();
    state.versionByte = 9;
    DeviceRig rig(true, state);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.editor->TagText(152) == "VERSION: 0.9"; }, 40));
    rig.pedal.AddFault(*devsim::ParseFaultRule("drop:55:always").rule);
    // Two polls: the first goes unanswered, the second says so.
    ASSERT_TRUE(rig.RunUntil(
        [&] { return rig.editor->TagText(152) == "Connecting to the device..."; }, 70));
    EXPECT_EQ(rig.editor->TagText(151), "");
    EXPECT_FALSE(rig.editor->mConnected);
}

// A JACK server that stands still carries neither MIDI nor audio: the row's
// last line says so while it lasts, over a found pedal's serial as over the
// audio's own notice and a search begun meanwhile, and says again what the
// row says without it once the server answers.
TEST(DeviceLife, AServerStallShowsOnTheStatusRowWhateverIsConnected) {
    const std::string stall = "The JACK server does not answer: the audio starts once it does";
    const std::string missing =
        "The audio device \"Card\" is not there: the audio is off until it comes back";
    const std::string serial = "SERIAL: OMN-SIM-000001" + std::string(18, ' ');
    struct Case {
        const char* what;
        bool pedal;
        bool lost;                // the pedal found gone during the stall
        std::string noticeBefore; // the host's audio notice before and after
        std::string noticeDuring;
    };
    const Case cases[] = {
        {"a connected pedal", true, false, "", stall},
        {"a pedal lost during the stall", true, true, "", stall},
        {"no pedal, the audio device missing", false, false, missing, missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        rig.host.audioNotice = c.noticeBefore;
        if (c.pedal) {
            ASSERT_TRUE(rig.Connect());
        } else {
            rig.pedal.AddFault(*devsim::ParseFaultRule("drop:55:always").rule);
            rig.Steps(5);
        }
        const std::string row[] = {rig.editor->TagText(151), rig.editor->TagText(152),
                                   rig.editor->TagText(153)};
        ASSERT_EQ(row[2], c.pedal ? serial : missing);

        rig.host.audioNotice = c.noticeDuring;
        rig.host.stallNotice = stall;
        rig.Steps(2);
        EXPECT_EQ(rig.editor->TagText(153), stall) << "the row does not say the stall";
        EXPECT_EQ(rig.editor->TagText(151), row[0]);
        if (c.lost) {
            rig.pedal.AddFault(*devsim::ParseFaultRule("drop:55:always").rule);
            rig.host.portLost = true;
            ASSERT_TRUE(rig.RunUntil([&] { return !rig.editor->mConnected; }, 12));
            EXPECT_EQ(rig.editor->TagText(153), stall) << "the search hid the stall";
        }
        EXPECT_EQ(rig.editor->mConnected, c.pedal && !c.lost);

        rig.host.audioNotice = c.noticeBefore;
        rig.host.stallNotice.clear();
        rig.Steps(2);
        const std::string searching[] = {"", "Connecting to the device...", c.noticeBefore};
        for (int tag = 151; tag <= 153; ++tag)
            EXPECT_EQ(rig.editor->TagText(tag), (c.lost ? searching : row)[tag - 151])
                << "tag " << tag;
    }
}

TEST(DeviceLife, WithNoMidiPortChosenTheStatusRowSaysHowToConnect) {
    struct Case {
        bool chosen;
        const char* row;
    };
    const Case cases[] = {
        {false, "Choose the pedal's MIDI ports in File > Preferences..."},
        {true, "Connecting to the device..."},
    };
    for (const Case& c : cases) {
        DeviceRig rig;
        rig.host.portsChosen = c.chosen;
        rig.pedal.AddFault(*devsim::ParseFaultRule("drop:55:always").rule);
        rig.editor->OnReconnectButton();
        EXPECT_EQ(rig.editor->TagText(152), c.row);
        // The poll's unanswered request keeps the same words.
        rig.Steps(70);
        EXPECT_EQ(rig.editor->TagText(152), c.row);
    }
}

} // namespace

namespace {

// The pedal's own answer to a request, sent as if nobody had asked.
std::vector<Bytes> PedalsAnswer(DeviceRig& rig, const omnar::DeviceMessage& request) {
    return rig.pedal.Receive(request.Bytes(), rig.nowMs);
}

// The pedal's settings dump of the type with every data byte changed, as if
// its settings had been changed on the pedal.
Bytes OtherSettings(DeviceRig& rig, int type) {
    const Bytes own = PedalsAnswer(rig, omnar::BuildSettingsRequest(type)).front();
    Bytes data(own.begin() + 8, own.begin() + 264);
    for (auto& b : data)
        b = std::uint8_t((b + 37) % 128);
    return devsim::BuildDump(0x52, rig.pedal.State().versionByte, std::uint8_t(type), data);
}

// The settings the editor holds: the global settings, the CC table and the
// program map, at the places below.
constexpr std::size_t HeldParam(int index) {
    return index < 89 ? std::size_t(index - 33) : std::size_t(3 + index - 89);
}
constexpr std::size_t HeldMapEntry(int entry) {
    return HeldParam(117) + std::size_t(entry);
}
std::vector<int> HeldSettings(RigEditor& editor) {
    std::vector<int> held;
    for (int index = 33; index <= 35; ++index)
        held.push_back(int(editor.GetParam(index)->CurrentValue()));
    for (int index = 89; index <= 116; ++index)
        held.push_back(int(editor.GetParam(index)->CurrentValue()));
    held.insert(held.end(), editor.mProgramMap.begin(), editor.mProgramMap.end());
    return held;
}

bool IsChecksumsRequest(const Bytes& m) {
    return CommandOf(m) == 0x0555 && m.size() > 7 && m[7] == 0x03;
}

} // namespace

// A reply is acted on only as the answer to the editor's own request: one
// nobody asked for sends nothing, changes neither the panel nor the library,
// and disturbs no sync or upload under way. The pedal's settings, which it
// sends unasked after a change on its own controls, are the exception: they
// are taken, and the rest holds for them too.
TEST(DeviceLife, AReplyNobodyAskedForChangesNothing) {
    struct Reply {
        const char* what;
        std::function<std::vector<Bytes>(DeviceRig&)> build;
        // The change on the pedal's controls the reply reports, and what the
        // editor then holds.
        std::function<void(devsim::SimState&, std::vector<int>& held)> pedalChange = {};
    };
    const auto pedalsSettings = [](std::uint8_t type) {
        return [type](DeviceRig& r) { return std::vector<Bytes>{*r.pedal.SettingsReply(type)}; };
    };
    const Reply replies[] = {
        {"checksums the pedal holds",
         [](DeviceRig& r) { return PedalsAnswer(r, omnar::BuildSettingsRequest(3)); }},
        {"checksums all zero",
         [](DeviceRig& r) {
             return std::vector<Bytes>{
                 devsim::BuildDump(0x52, r.pedal.State().versionByte, 3, Bytes(256, 0))};
         }},
        {"a dump of IR 7",
         [](DeviceRig&) { return devsim::BuildIRDump(7, devsim::SyntheticFactoryIR(2)); }},
        {"IR names block 2",
         [](DeviceRig& r) { return PedalsAnswer(r, omnar::BuildIRNamesRequest(2)); }},
        {"global settings", pedalsSettings(0),
         [](devsim::SimState& s, std::vector<int>& held) {
             // The played preset's values 33..35 travel along, unchanged.
             for (std::size_t i = 0; i < 3; ++i)
                 s.globals[11 + i] = s.editBuffer[devsim::kPresetValuesOffset + 33 + i];
             s.globals[5] = 16; // MIDI channel 16
             s.globals[16] = 1; // cabinet bypass
             held[HeldParam(93)] = 16;
             held[HeldParam(99)] = 1;
         }},
        {"CC table", pedalsSettings(1),
         [](devsim::SimState& s, std::vector<int>& held) {
             s.ccTable[0] = 20;
             held[HeldParam(101)] = 20;
         }},
        {"program map", pedalsSettings(2),
         [](devsim::SimState& s, std::vector<int>& held) {
             s.programMap[5] = 77;
             for (int i = 0; i < 128; ++i)
                 held[HeldMapEntry(i)] = s.programMap[std::size_t(i)];
         }},
    };
    // The settings of a connected editor nothing else reached.
    const std::vector<int> connectedSettings = [] {
        DeviceRig plain;
        EXPECT_TRUE(plain.Connect());
        return HeldSettings(*plain.editor);
    }();
    struct Moment {
        const char* what;
        // Brings the rig to the moment; false when it did not get there.
        std::function<bool(DeviceRig&)> reach;
        // What the editor may send from then on, by command.
        std::vector<int> ownWork;
        std::function<bool(DeviceRig&)> finished;
        bool panelEdit;
    };
    const Moment moments[] = {
        {"idle with a panel edit",
         [](DeviceRig&) { return true; },
         {},
         [](DeviceRig&) { return true; },
         true},
        {"mid-sync",
         [](DeviceRig& r) {
             return r.RunUntil([&] { return r.SentWithCommand(0x0540).size() >= 10; }, 200);
         },
         {0x0540, 0x0555, 0x055A, 0x055B},
         [](DeviceRig& r) { return r.Connect(); },
         false},
        {"mid-upload",
         [](DeviceRig& r) {
             r.editor->mIRUploadSlot = 21;
             OmnarControl::Name name{};
             r.editor->NormalizeAndPackIR(name, 21, true);
             return r.RunUntil([&] { return !r.SentWithCommand(0x0560).empty(); }, 20);
         },
         {0x0560, 0x0565, 0x0566},
         [](DeviceRig& r) {
             return r.RunUntil([&] { return r.editor->mStagedIRImage.empty(); }, 100) &&
                    r.pedal.State().userIRs[21].has_value();
         },
         true},
    };
    for (const Moment& moment : moments) {
        for (const Reply& reply : replies) {
            SCOPED_TRACE(std::string(moment.what) + " / " + reply.what);
            DeviceRig rig;
            rig.pedal.MutableState().userIRs[7].reset();
            double edited = 0.0;
            if (moment.panelEdit) {
                ASSERT_TRUE(rig.Connect());
                edited = rig.EditParam(0);
            }
            ASSERT_TRUE(moment.reach(rig));
            const Library before = Snapshot(rig.home.Folder() + "/OmnarControl");
            const std::size_t from = rig.sent.size();
            const bool bulkOpen = rig.pedal.State().bulkOpen;
            std::vector<int> held = connectedSettings;
            if (reply.pedalChange)
                reply.pedalChange(rig.pedal.MutableState(), held);
            for (const Bytes& m : reply.build(rig))
                rig.FeedNow(m);
            EXPECT_EQ(rig.pedal.State().bulkOpen, bulkOpen) << "the bulk mode was left";
            ASSERT_TRUE(moment.finished(rig));
            rig.Steps(10);

            for (std::size_t i = from; i < rig.sent.size(); ++i) {
                const auto& own = moment.ownWork;
                if (std::find(own.begin(), own.end(), CommandOf(rig.sent[i])) == own.end())
                    ADD_FAILURE() << "sent " << Hex(rig.sent[i], 9);
            }
            const auto checksums =
                std::count_if(rig.sent.begin(), rig.sent.end(),
                              [](const Bytes& m) { return IsChecksumsRequest(m); });
            EXPECT_EQ(checksums, 1) << "the sync was started again";
            for (const std::string& wrong : UnverifiedWrites(rig, before))
                ADD_FAILURE() << wrong;
            EXPECT_FALSE(FileExists(rig.home.UserIRFolder() + SlotFileName(7)));
            for (int slot = 0; slot < 128; ++slot) {
                const auto& preset = rig.pedal.State().presets[std::size_t(slot)];
                EXPECT_EQ(ReadFile(rig.PresetFile(slot)), Bytes(preset.begin(), preset.end()))
                    << "slot " << slot;
            }
            if (moment.panelEdit) {
                EXPECT_EQ(rig.editor->GetParam(0)->CurrentValue(), edited)
                    << "the edit was taken back";
            }
            EXPECT_EQ(HeldSettings(*rig.editor), held) << "settings are not the pedal's";
            EXPECT_TRUE(rig.MessageBoxes().empty());
            EXPECT_TRUE(rig.editor->mConnected);
        }
    }
}

// A settings request the port did not take asked for nothing: the next dump
// of its type is one the pedal sent unasked, taken without going on with any
// exchange.
TEST(DeviceLife, ASettingsRequestThePortRefusedAsksForNothing) {
    DeviceRig plain;
    ASSERT_TRUE(plain.Connect());
    const std::vector<int> pedalsSettings = HeldSettings(*plain.editor);
    for (const int type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        DeviceRig rig;
        ASSERT_TRUE(rig.Connect());
        // Not on the heels of the connection's own settings: a dump of the
        // type that comes then is a second pedal's answer to their request.
        rig.Steps(2);
        rig.host.output->answer = false;
        rig.editor->SendSettingsRequest(type);
        rig.host.output->answer = true;
        rig.host.output->messages.clear(); // the port took nothing
        const std::size_t from = rig.sent.size();
        rig.FeedNow(OtherSettings(rig, type));
        rig.Steps(10);
        for (std::size_t i = from; i < rig.sent.size(); ++i)
            ADD_FAILURE() << "sent " << Hex(rig.sent[i], 9);
        EXPECT_NE(HeldSettings(*rig.editor), pedalsSettings) << "the pedal's settings were dropped";
        EXPECT_TRUE(rig.editor->mConnected);
    }
}

// The same for an IR: a refused request awaits no dump, so the pedal is not
// asked who it is over it, and the IR stays to be asked for.
TEST(DeviceLife, AnIRRequestThePortRefusedAwaitsNothing) {
    DeviceRig rig;
    ASSERT_TRUE(rig.Connect());
    rig.host.output->answer = false;
    rig.editor->SendIRDumpRequest(40);
    rig.host.output->answer = true;
    EXPECT_EQ(rig.editor->mAwaited, decltype(rig.editor->mAwaited)::None)
        << "a dump never asked for was awaited";
    EXPECT_FALSE(rig.editor->mIRDumpAsked[40]) << "the IR counts as asked for";
}

// A message that lost its F7 is joined with the next one by the MIDI input;
// the next one is still taken, whatever it is.
TEST_F(ConnectedLife, AMessageAfterADumpWithoutItsF7IsTaken) {
    const vx::IParam& param = *rig.editor->GetParam(0);
    const int value =
        int(rig.editor->mStoredPresetValues[0] == param.Max() ? param.Min() : param.Max());
    const Bytes dump = devsim::BuildDump(0x41, 12, 3, devsim::DefaultPreset(3));
    Bytes joined(dump.begin(), dump.end() - 1);
    const Bytes knob = devsim::BuildParamValue(0, std::uint8_t(value));
    joined.insert(joined.end(), knob.begin(), knob.end());
    rig.FeedNow(joined);
    EXPECT_EQ(rig.editor->GetParam(0)->CurrentValue(), value) << "the knob change was lost";

    // The pedal's verdict on an upload comes the same way.
    rig.pedal.AddFault(*devsim::ParseFaultRule("unended:66").rule);
    rig.editor->mIRUploadSlot = 21;
    OmnarControl::Name name{};
    rig.editor->NormalizeAndPackIR(name, 21, true);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.editor->mStagedIRImage.empty(); }, 100));
    rig.Steps(2);
    ASSERT_TRUE(rig.pedal.State().userIRs[21].has_value());
    const auto& ir = *rig.pedal.State().userIRs[21];
    EXPECT_EQ(ReadFile(rig.home.UserIRFolder() + SlotFileName(21)), Bytes(ir.begin(), ir.end()));
    EXPECT_TRUE(rig.MessageBoxes().empty());
    EXPECT_TRUE(rig.editor->mConnected);
}

// An upload whose verdict is missing leaves the editor not knowing which IR
// the pedal holds: after the reconnection the library holds the pedal's.
TEST(DeviceLife, AnUploadWithoutItsVerdictLeavesTheLibraryHoldingThePedalsIR) {
    struct Case {
        const char* fault;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"delay=1000:66", {}},
        {"delay=3000:66", {"Communication error!"}},
        {"delay=3500:66", {"Communication error!"}},
        {"drop:66", {"Communication error!"}},
    };
    constexpr int kIR = 21;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        devsim::SimState state = devsim::FactoryState();
        state.userIRs.resize(256);
        state.userIRs[kIR] = devsim::SyntheticFactoryIR(3);
        auto& playing = state.presets[std::size_t(state.currentSlot)];
        playing[34 + 40] = 1; // IR A on, playing user IR 21
        playing[34 + 53] = 0;
        playing[34 + 54] = kIR;
        DeviceRig rig(true, state);
        ASSERT_TRUE(rig.Connect());
        const std::string file = rig.home.UserIRFolder() + SlotFileName(kIR);
        ASSERT_TRUE(rig.RunUntil([&] { return FileExists(file); }, 50));
        rig.editor->Panel().ClearCalls();

        rig.pedal.AddFault(*devsim::ParseFaultRule(c.fault).rule);
        rig.editor->mIRUploadSlot = kIR;
        OmnarControl::Name name{};
        rig.editor->NormalizeAndPackIR(name, kIR, true);
        ASSERT_TRUE(rig.RunUntil([&] { return rig.editor->mStagedIRImage.empty(); }, 100));
        const auto& held = rig.pedal.State().userIRs[kIR];
        // The late verdict, the poll, and the reconnection's exchange.
        EXPECT_TRUE(rig.RunUntil(
            [&] {
                return rig.editor->mConnected && held &&
                       ReadFile(file) == Bytes(held->begin(), held->end());
            },
            200))
            << "the library holds another IR than the pedal";
        EXPECT_EQ(rig.MessageBoxes(), c.boxes);
    }
}

// A write the pedal confirms is waited for until it is confirmed, however
// late, or until a deadline passes, which is said.
TEST(DeviceLife, AWriteIsConfirmedLateOrItsMissingConfirmationIsSaid) {
    struct Case {
        const char* what;
        const char* fault;
        std::function<void(DeviceRig&)> write;
        std::string box;
    };
    const auto ccMap = [](DeviceRig& r) { r.editor->SendSettingsDump(1); };
    const auto reset = [](DeviceRig& r) {
        r.editor->Panel().messageBoxAnswers = {vx::ui::EMsgBoxResult::OK};
        r.editor->OnFactoryResetButton(2);
        r.editor->Panel().ClearCalls();
    };
    const Case cases[] = {
        {"CC map, confirmed at 2.5 s", "delay=2500:52", ccMap, "Finished successfully!"},
        {"CC map, confirmed at 3.5 s", "delay=3500:52", ccMap, "Finished successfully!"},
        {"CC map, never confirmed", "drop:52", ccMap,
         "The pedal did not confirm the write of the MIDI CC map."},
        {"factory reset, confirmed at 8 s", "delay=8000:56", reset, "Finished successfully!"},
        {"factory reset, never confirmed", "drop:56", reset,
         "The pedal did not confirm the factory reset."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        ASSERT_TRUE(rig.Connect());
        rig.pedal.AddFault(*devsim::ParseFaultRule(c.fault).rule);
        rig.editor->Panel().ClearCalls();
        c.write(rig);
        ASSERT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 400))
            << "nothing was said";
        EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{c.box});
    }
}
