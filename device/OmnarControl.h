#pragma once

#include "controls/DirectoryScanner.h"
#include "device/AnswerWatch.h"
#include "device/DeviceParamIdTable.h"
#include "device/IRReceive.h"
#include "device/LoaderWitness.h"
#include "device/ParamValues.h"
#include "device/PedalGate.h"
#include "device/ReplyRules.h"
#include "device/ReplyWindow.h"
#include "device/UnreadPresets.h"
#include "framework/IStandaloneApp.h"
#include "framework/VxString.h"
#include "toolkit/IDrawingRecords.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vx {
class Timer;
namespace ui {
class ICanvas;
class IDynamicsResponseGraph;
class IFreqResponseGraph;
class IInvisibleSelectControl3;
class ITextControl;
} // namespace ui
} // namespace vx

namespace omnar {
class DeviceMessage;
struct ParsedExchange;
struct ExchangeUploads;
namespace pages {
class PageBuilder;
}
} // namespace omnar

struct FileFault;

// The editor of the pedal: the one plug-in object of the application. Its
// state is shared without locks between the main thread (UI and transfer
// timers, control actions) and the device reply path; every handshake flag
// has one side that sets it and one that clears it.
class OmnarControl : public vx::IStandaloneApp {
public:
    using Name = std::array<char, 33>; // 32 characters and a terminator
    // The device's boxes carry the program's name: a box says whose it is.
    static constexpr const char* kBoxCaption = "OmnarControl";

    static constexpr int kTransferBufferSize = 65536;
    // Holds a packed firmware file of up to 65,535 bytes.
    static constexpr int kTransferBufferCapacity = 74898;
    static constexpr int kBankBufferSize = 1048576;
    static constexpr int kStreamBufferSize = 262144;
    static constexpr int kIRSampleCount = 4096;
    static constexpr int kIRNameCount = 288;
    static constexpr int kUserIRCount = omnar::kUserIRCount;
    static constexpr int kIRNumberCount = omnar::kIRNumberCount;
    // What a user IR holds: an image under a name (blank: none), or the empty image.
    struct HeldIR {
        std::string name;
        bool empty = false;
    };
    static constexpr uint32_t kTransferTimerMs = 100;

    explicit OmnarControl(const vx::InstanceInfo& info);
    ~OmnarControl() override;

    // ---- Overrides ----
    void OnParamChange(int32_t index) override;
    void HandleMidiMsgOnUI(const vx::IMidiMsg&) override {}
    // No MIDI thru: the device's own short messages stop here.
    void ProcessMidiMessage(const vx::IMidiMsg&) override {}
    // Every device reply; the UI tick drains them here on the main thread.
    void ProcessSysEx(const vx::ISysEx& sysex) override;
    void ShowConnectionStatus() override;
    // The 20 ms idle work: messages, the preset number, auto-repeat, blink.
    void OnIdle() override;
    // Menu commands 1..8 of the application shell.
    void OnHostRequestingMessage(int32_t command) override;
    bool OnHostRequestingAboutBox() override;
    bool OnHostRequestingManual() override;
    // The manual's absolute path among the resources; "" when there is none.
    static std::string ManualPath();
    // Says, with the manual's path, that nothing could show it.
    void ReportManualNotOpened();
    void OnEditorClose() override;
    // A scale the screen forced is not the user's choice: the closing keeps
    // the stored one unless the user has scaled the panel since.
    bool FitEditorInto(int width, int height) override;
    // Silence: the editor passes no audio.
    void ProcessAudioBlock(double** inputs, double** outputs, int frames) override;
    void ShowIRListPage(int page);
    void MoveIRListHighlight(int slot);
    // Today as "%m%d%Y".
    static std::string MakeDateString();

    // ---- Device replies ----
    // One device value to parameter `index`; 0x4D switches the knob bank.
    void ApplyDeviceValue(int index, int value);

    // ---- Transfer timer, every 100 ms on the main thread ----
    // A box the tick raises is shown after it returns, so that the port
    // watch and the identity poll go on while the box stands.
    void OnZMK3Timer(vx::Timer& timer);

    // ---- Device message builders: each sends one message at once ----
    void SendSettingsRequest(int type);
    void SendIdentityRequest();
    void SendPresetSelect(int preset);
    // Also arms the dump-reply watchdog.
    void SendPresetDumpRequest(int slot);
    void SendIRDumpRequest(int slot);
    void SendIRNamesRequest(int block);
    // BulkBegin for 1, BulkEnd for 0.
    void SendBulkMode(int begin);
    void SendEditorClosed();
    void SendParamMessage(int deviceParamId, int value);
    // The edited preset as a 0x20 dump to the selected slot.
    void SendCurrentPreset();
    // Types 0, 1 and 2; false for another type, which sends nothing, and when
    // the gate or the MIDI port did not take the dump (said in `why` if given).
    bool SendSettingsDump(int type, std::string* why = nullptr);
    void SendAltHeaderParams();
    void SendAltHeaderRequest();

    // ---- Pages (built in pages/) ----
    void LayoutPages(vx::ui::ICanvas* canvas);
    void SelectAmpMode(int mode);
    void SelectReverbMode(int mode);
    void ShowFilterMid();
    void ShowFilterPunch();
    void UpdateMidFilterReadout();
    void UpdatePunchFilterReadout();
    void UpdateHighFilterReadout();
    // Tag 1 coloured by whether the values still equal the stored preset.
    void UpdatePresetEditedIndicator();
    // The MIDI message a pedal or switch row of the jacks sends, as three
    // texts; rows 0..5, others nothing.
    void ShowMidiMappingText(int row);
    void ShowDrive();
    void ShowPreMidControls();
    void ShowIR();
    // The effect pages share one area; each method shows one page's groups
    // (main thread; nothing without a panel).
    void HideControls();
    void ShowControls();
    void DisableAllControls(bool disable);
    void ShowGate();
    void ShowDynamics();
    void ShowAmbience();
    void ShowAnalogSim();
    void ShowFilter();
    void ShowFilterBuzz();
    void ShowFilterCrunch();
    void ShowFilterLow();
    void ShowFilterHigh();
    void ShowPreamp();
    void ShowLevel();
    void ShowAutoFilter();
    void ShowChorus();
    void ApplyAmpModeDefaults(int mode);
    void ApplyReverbModeDefaults(int mode);

    // ---- Control actions of the pages (each one Part action) ----
    void OnReverbRadio(int type);
    void OnAmpRadio(int model);
    void OnImportPresetButton();
    void OnExportPresetButton();
    // Fired on press and on release; `tag` names the switch.
    void OnFootswitch(int tag);
    // SAVE, or a row clicked while it blinks: the edit buffer into the slot.
    void StorePreset(int slot);
    void OnIRImportButton(int slot);
    // Opens the custom IR list on the bank of the slot's user IR.
    void OnIRListButton(int slot);
    void OnPresetNameEdited();
    void OnReconnectButton();
    void OnUpdateFirmwareButton();
    void OnCloseFirmwarePage();
    void OnCloseCustomIRList();
    void OnCloseGlobalSettings();
    void OnOpenMidiProgramMap();
    void OnOpenMidiCCMap();
    // 0 everything, 1 the presets, 2 the settings.
    void OnFactoryResetButton(int type);
    void OnMidiCCBack();
    void OnMidiProgramBack();
    void OnCloseAbout();

    // ---- Local preset library ----
    // Removes every ".dat" file of the Presets, User IRs and Factory IRs folders.
    void ClearLocalLibrary();
    // Removes the staging files of library writes whose writer was killed.
    void RemoveAbandonedLibraryFiles();
    // All 128 rows and the checksum table from the slot files.
    void RefreshPresetList();
    // The rows of the slot files present; "NNN.dat" fills row NNN - 1.
    void ListPresetFolder();

    // ---- Impulse-response library (main thread) ----
    // Copies the factory WAVs that are missing from <resources>/irs/.
    void InstallFactoryIRs();
    void InstallFactoryIRs(const std::string& resourceFolder);
    // File indexes are 0-based; only complete 2436-byte slot files count.
    bool UserIRFileExists(int n);
    bool FactoryIRFileExists(int n);
    // The library's file of IR number n (user or factory) is there whole.
    bool IRNumberFileExists(int n);
    void LoadUserIR(int n);
    void LoadFactoryIR(int n);
    void LoadFactoryIRName(int n);
    void BuildIRNameList(int n);
    // After user IR n came from the pedal: its name in the table and in slot
    // 7's or 8's row while that slot plays it.
    void ShowReceivedIRName(int n);
    void ShowUserIRName(int n);
    // Slot 7 (A) or 8 switched to its user IR: its row names the IR the
    // slot's number points to, which is fetched when the library lacks it.
    void ShowUserIROfSlot(bool slotA);
    // The displayed IR for an IR selector value 0..127; nothing is sent.
    void SelectIRSlot(int value);
    // False, the IR unchanged, for a file that is not a readable WAV (why in *fault).
    bool ReadWavFile(const VxString& path, FileFault* fault = nullptr);
    // ReadWavFile for a file the user chose: a refusal is said in a box.
    bool ReadChosenWav(const VxString& path);
    void LoadWavIR();
    // The WAV just read (mLastWavPath) as IR n's slot file, and its upload.
    void StoreWavIR(int irNumber);
    // Stores the current IR as IR n's slot file and, when asked, prepares its
    // upload; the name is cut of its trailing spaces in place.
    void NormalizeAndPackIR(Name& name, int irNumber, bool upload);
    // The IR dump just received came whole and passed its check.
    bool ReceivedIRIsWhole() const;
    // Stores the IR dump just received; false (nothing written) unless it
    // arrived whole with a matching check and its file was written.
    bool SaveReceivedIR(int irNumber);
    // The pedal accepted the upload: its image becomes the library's file.
    void CommitStagedIR();
    // Uploads the second image of the preset file at path; else says why not.
    std::string ReadPresetFileIR(const VxString& path);

    // ---- Bank file ----
    // The collected backup to mBankExportPath through a staging file; 0, or
    // the errno of the failure (nothing replaced).
    int WriteBankFile();
    // Writes the backup and says how it went.
    void FinishBankBackup();
    // The backup's save prompt; true when a path was chosen.
    bool ChooseBankExportPath();
    // Question, prompt, load and check; arms the restore.
    void LoadImportedBank();

    // ---- Firmware ----
    // Reads and packs the file and asks the device for its loader.
    void PrepareFirmwareTransfer(const VxString& path);
    // The file packed for the loader, or none after a box that says why.
    std::optional<std::vector<uint8_t>> ReadFirmwareImage(const VxString& path);
    void SendFirmwareImage(const std::vector<uint8_t>& packed);
    // The older block-image path; nothing calls it.
    void FirmwareUpdate(VxString path);

    // ---- Preset exchange files ----
    void ImportPreset(VxString path);
    // The path loses its extension in place.
    void ExportPreset(VxString& path);

private:
    // Replies the timer waits for with a deadline of its own.
    enum class Awaited {
        None,
        Checksums,
        Connect,
        IRDump,
        UploadReady,
        UploadResult,
        RestoreAck,
        LoaderReady,
        Loader,
        // An IR dump did not come: the pedal is asked who it is.
        Identity,
        // A transfer or import waits to hear that one pedal answers alone.
        WhoAnswers
    };

    // Reply handling, by kind of message.
    void ProcessReply(std::span<const uint8_t> m);
    void OnDumpReply(std::span<const uint8_t> m);
    void OnSlotSyncDump(std::span<const uint8_t> m);
    void OnBackupDump(std::span<const uint8_t> m);
    void OnCurrentPresetDump(std::span<const uint8_t> m);
    // Writes the dump of a slot stored on the pedal to its library file.
    void StoreStoredSlot(std::span<const uint8_t> m);
    void ApplyReceivedPreset(std::span<const uint8_t> m);
    // Stored; refused by what stands in the slot file's place (that slot
    // alone); or refused by the library folder (no slot can be stored).
    enum class SlotWrite { Stored, EntryRefused, FolderRefused };
    SlotWrite StoreSlotFile(int slot, std::span<const uint8_t> m);
    void FinishSlotSync(bool whole);
    // The presets the sync could not read, in one box; nothing when it read all.
    void SayUnreadPresets();
    // Writes a library file whole; 0, or the errno of the failure, and in
    // *entryRefused whether the entry at the path was at fault, not the folder.
    static int WriteLibraryFile(const std::string& path, std::span<const uint8_t> bytes,
                                bool* entryRefused = nullptr);
    // One box naming the folder a library write failed in and why, then `after`.
    void ReportWriteFailure(const std::string& path, int error, const char* after = "");
    // One box naming the library file whose entry refused a write and why.
    void ReportRefusedEntry(const std::string& path, int error);
    void OnSettingsReply(std::span<const uint8_t> m);
    void OnIdentityReply(std::span<const uint8_t> m);
    // Whether the pedal of an identity reply may be talked to: false, after
    // a box said so once, while another pedal answers the same requests.
    bool PedalAnswersAlone(std::span<const uint8_t> m);
    // The connected pedal answered who it is: one exchanged on the same ports
    // holds user IRs and MIDI tables of its own, so what the editor learnt of
    // the other's goes, and an open MIDI page reads the new one's.
    void RecordPedalSerial(std::span<const uint8_t> m);
    // Another serial than the connected pedal's starts a new connection.
    bool ConnectAnotherPedal(std::span<const uint8_t> m);
    // A rebuild, a backup, a restore or an import (`refused` says what was
    // not done) asks who answers, and `then` runs from the main loop once one
    // pedal answered alone; at once while no pedal is connected.
    void AskWhoAnswers(std::string refused, std::function<void()> then);
    // The same before a firmware update, asked with or without a pedal found:
    // when none says who it is, `then` runs all the same, as a pedal started
    // in its loader answers only the loader's messages.
    void AskWhoAnswersBeforeLoader(std::function<void()> then);
    void RunWhoAnswers();
    void AskWhoSentUnaskedAnswer();
    void RefuseForAnotherPedal();
    // `then` of the wait runs from the main loop.
    void GoOnOnceAnswered();
    // The words about two pedals: their serials when both were heard.
    static std::string TwoPedalsText(const std::string& first = {}, const std::string& second = {});
    // True when a reply no request asked for (`asked` false) repeats the
    // last answer of its kind: it is held, with every reply after it, and
    // the pedals asked who answers (see RunHeldReplies).
    bool SecondPedalAnswered(omnar::AnswerWatch::Kind kind, int key, bool asked,
                             std::span<const uint8_t> m);
    // Whether a reply waits behind a held one; an identity reply never does.
    bool KeptWhileAskingWhoAnswers(std::span<const uint8_t> m);
    // The held replies taken once one pedal answered alone, in their order.
    void RunHeldReplies();
    void DropHeldReplies();
    // A parameter's value just sent to the pedal: while replies are held, it
    // is put back over what the replies held before it set when taken.
    void NoteSentWhileHeld(int index);
    // Whether a dump of the slot answers a request; each answers one.
    bool TakeAskedDump(int slot);
    // Two pedals answer: the connection ends with nothing of it written.
    void LoseDeviceToTwoPedals();
    void OnIRNamesReply(std::span<const uint8_t> m);
    // Whether a settings dump of the type answers a request; it does so once.
    bool TakeAskedSettings(int type);
    // Settings dumps of type 1 (the MIDI CC table and the jacks' settings)
    // and 2 (the program map); the player's unsent entries stay over them.
    void TakeCCSettings(std::span<const uint8_t> m);
    void TakeProgramMap(std::span<const uint8_t> m);
    // The program page's preset boxes show the map's entries they stand at.
    void ShowProgramEntries();
    // The player changed CC entry `entry` (0..7) on its page, or the preset
    // box `box` (110 or 112) of the program page: the entry is the player's
    // while it differs from the pedal's. Values the program sets never are.
    void OnPlayerCCEntry(int entry);
    void OnPlayerProgramEntry(int box);
    // BACK of a MIDI page (settings type 1 or 2): the table goes only to the
    // connected pedal that sent its own, otherwise the player's entries go
    // and are said not sent; true when the port took it.
    void WriteMidiTable(int type);
    void WriteGlobalSettings();
    // The pedal's global settings, as it sent them last, back on the page.
    void ShowPedalGlobals();
    void ApplyPedalGlobals(std::span<const uint8_t> m);
    // The pedal the player's entries of the table (type 1 or 2) were meant
    // for is gone, or was never read: they go, the page shows the pedal's
    // table again, and a box says the map was not sent and `why`.
    void DropUnsentEntries(int type, const char* why);
    // The connection ended or began, or another pedal answers: the player's
    // entries go, and the tables last read are no longer this pedal's.
    void ForgetPedalTables(const char* why);
    // An open MIDI page asks the pedal for its table again.
    void ReadOpenMidiPageAgain();
    // The boxes of a MIDI page (settings type 1 or 2) take input and show
    // their values only once the pedal's table was read since the page opened.
    void ShowMidiPageBoxes(int type);
    void OnIRPart(std::span<const uint8_t> m);
    // IR n's upload is staged and not yet answered.
    bool UploadingIR(int n) const;
    // An IR upload's parts are going or its readiness or verdict is awaited.
    bool IRUploadUnderWay() const;
    // The staged upload is dropped; it showed no name yet.
    void DropStagedIR();
    // The upload under way got no verdict: its IR's library file is removed.
    void ForgetUnconfirmedIR();
    // The accepted IR's name from its library file, wherever IR n is shown.
    void ShowAcceptedIRName(int n);
    // A slot row's name of IR number n: a user IR's from its library file, a
    // factory IR's from the program's table.
    std::string IRNumberName(int n);
    // The name of the image the library keeps for user IR n; nothing for
    // none, and for the blank name of an empty one.
    std::optional<std::string> LibraryIRName(int n);
    // The name a slot row shows for IR n: what the pedal said it holds, the
    // library's image's, a factory IR's from the table, or only where none
    // says, the preset's own field.
    std::string SlotIRName(int n, const std::string& stored);
    // Asks the pedal for IR n when it holds such an IR, the library lacks it,
    // it is not asked for already and no upload replaces it; true when asked.
    bool FetchMissingIR(int n);
    // The pedal answered who it is after an IR dump it did not send.
    void AskAgainForUnsentIR();
    // Why the pedal cannot start another exchange now, in words for a box
    // ("the pedal is busy with a bank backup"); null when it can. An upload,
    // restore, factory preset stream, backup, preset sync or firmware update
    // keeps it busy, and so does a single reply awaited (an IR's dump, the
    // connection's settings): anything started meanwhile would share it.
    // Asked again once a file chooser returns: the main loop ran under it.
    const char* PedalBusyWith() const;
    // False, after a box that says so, while no pedal is there to take what
    // an import sends ("impulse response", "preset") or while it is busy.
    bool PedalTakesImport(const char* what);
    // False, after a box beginning with `refused`, while the pedal is busy.
    bool PedalFreeFor(const std::string& refused);
    // The pedal busy with nothing but an IR's dump the editor asked for itself.
    bool OwnIRFetchUnderWay() const;
    // An import may wait for that fetch: one waits at a time.
    bool ImportMayWaitForOwnFetch() const;
    // As PedalTakesImport, but the editor's own fetch of an IR refuses
    // nothing: an import then waits for its end (ImportAfterOwnFetch).
    bool PedalTakesImportAfterOwnFetch(const char* what);
    // Runs `then` once the pedal takes the import (`what`), after the
    // editor's own fetch of an IR under way ended; or says why it does not.
    void ImportAfterOwnFetch(const char* what, std::function<void()> then);
    // The import held for a fetch goes on, from the main loop, once it ended.
    void RunImportAfterFetch();
    // The box for an action (`refused` says what was not done) that found
    // no pedal to send to.
    void RefuseForNoPedal(const std::string& refused);
    // What an action waiting for the pedal's word (who answers, what a user
    // IR holds) says when the pedal goes first; empty when none waits, or
    // when it says its own end (a backup, a restore, a firmware update).
    std::string RefusalOfWaitingAction() const;
    void OnBackupIRPart(std::span<const uint8_t> m);
    void OnShortReply(std::span<const uint8_t> m);
    void OnAcknowledgement(uint8_t reply);
    void OnLoaderReply(uint8_t reply);
    // A part refused while the image goes: nothing more is sent until the
    // pedals say who answers (LoaderQuestion.cpp).
    void AskWhoRefusedPart();
    // True when the reply answered that question.
    bool TakeLoaderQuestionAnswer(std::span<const uint8_t> m);
    // True while the question holds the transfer tick.
    bool RunLoaderQuestion();
    void ApplyByte(int index, int byte, bool settingsScale);

    // Transfer timer steps; each returns true when it used the tick.
    void RunTransferTick();
    void RunDumpWatchdog();
    void RunDeadline();
    // The reply awaited did not come: what waited for it ends as its deadline ends it.
    void MissAwaitedReply();
    void RunCompletions();
    bool RunFirmwareStep();
    bool RunStreamStep();
    bool RunRestoreStep();
    bool RunBackupStep();
    bool RunSlotSyncStep();
    bool RunIRUploadStep();
    void RunPoll();
    void RunPortWatch();

    // Connection and transfer ends.
    void Await(Awaited reply);
    // An acknowledgement that a transfer writing to the pedal does not await.
    bool UnaskedTransferAnswer(uint8_t reply) const;
    // A restore, a preset stream or an IR upload met another pedal (`why`): it
    // ends before its next write, in a box naming where it stopped; false
    // when none ran.
    bool StopWriteTransfer(const std::string& why);
    // A deadline passed for good: every transfer ends and the poll looks again.
    void LoseDevice();
    void AbortBackup(const char* why = nullptr);
    static std::string BackupNotWrittenText(const std::string& why);
    static constexpr const char* kBackupRefused = "The bank was not backed up";
    void FinishFirmware(bool accepted);
    // The update ends with `box`, the page closing once it is answered.
    void EndFirmware(const std::string& box);
    // A loader verdict answers only a firmware transfer under way.
    bool FirmwareUnderWay() const;
    void AskRebuildLibrary();
    // Once the connection's pedal answered alone, every slot asked for
    // again, so the sync refills the library; false while no pedal is
    // connected or a transfer keeps it busy. `say`: the refill is said.
    bool RebuildLibrary(bool say);
    void RebuildAfterTransfer(bool say);
    void RebuildAgreed();
    // The refills waiting with the connection go with it; `why` names how it
    // ended, in the deferred rebuild's box.
    void ForgetLibraryRefills(const char* why);
    void RunLibraryRefills();
    bool ResetConfirmed();
    void RefillAfterReset();
    // A rebuild's start: every slot is fetched; each file is kept until the
    // pedal's dump replaces it whole.
    void ClearLibraryForRefill();
    // The connection's exchange ends with the pedal's current preset, unless
    // the panel's unsaved edits are to stay.
    void WantConnectionPreset();
    // A refusal of an ordinary message: says what was refused and puts back
    // the knob bank the pedal kept.
    void OnRefusedChange();
    // The IR assignment: slot A or B is given IR n by its high digit, and the
    // pedal's '_' lets the low digit follow; false, said, with two pedals or none.
    bool AssignUserIR(bool slotA, int n);
    // A row of the IR list chosen: assigned once the pedal on the panel
    // answered alone, and only then shown.
    void AssignFromList(bool slotA, int n, std::function<void()> shown);
    bool ListAssignmentAsked() const;
    void OnAssignmentStep();
    void OnAssignmentUnanswered();
    void SendAssignedHighDigit(int high, int n);
    // A high digit went and its '_' is awaited: an upload or an imported
    // preset's write waits for it, so that the pedal hears one at a time.
    bool IRAssignmentAwaited() const;
    // Whatever ends the exchange the assignment went with: the pedal goes
    // back to the high digit before (it may hold the one sent), and the slot
    // and its row to the IR it played.
    void PutBackIRAssignment();
    // Sets a value on the panel without sending it.
    void ShowUnsent(int index, double value);
    // The IR the pedal's edit buffer plays in the slot: the kept panel's
    // while an import holds its values back, else the one the panel shows.
    int PedalsUserIR(bool slotA, int shown) const;
    // The status rows while the poll looks for the pedal.
    void ShowSearching();
    void ShowAudioNotice(const std::string& notice);
    void FollowAudioNotice();
    void SetLastStatusLine(std::string line);
    void ShowLastStatusLine();
    const char* SearchingText() const;
    void RequestNextBackupIR();

    // Preset exchange and idle helpers.
    void ApplyImportedValues(const std::array<int, 74>& values);
    // The panel as it showed the pedal's edit buffer before an import changed
    // it; an import whose upload fails leaves that buffer, so the panel goes
    // back to it.
    struct PanelBeforeImport {
        std::array<int, 74> values{};
        std::string name, rowA, rowB;
        Name irNameA{}, irNameB{};
        int irNumberA = 0, irNumberB = 0;
        bool edited = false;
        std::vector<int> takenIRs; // the import's images the pedal took before the chain broke
        // An IR assignment of slot A or B reached the edit buffer: its row is
        // named again from the number kept.
        std::array<bool, 2> irChanged{};
        // The panel went whole to the edit buffer: only its IR rows, which
        // name the file's images, may name what the pedal's IRs do not hold.
        bool wholeSent = false;
        // The low digits of slots A and B (-1: none) the imported preset's
        // write carried for an assignment the pedal answered meanwhile: the
        // write refused, they still have to go.
        std::array<int, 2> owedLowDigits{-1, -1};
    };
    PanelBeforeImport PanelNow() const;
    // The import's chain ends; unless the pedal took it all, the panel shows
    // the edit buffer again.
    void EndImportChain(bool taken);
    // What reaches the pedal's edit buffer while the chain is open stays
    // there whatever becomes of the import: a value (sent by the panel, or
    // the pedal's own) goes into the kept panel, the pedal's current preset
    // received leaves nothing to put back, and the panel sent whole leaves
    // only its IR rows to name what the pedal's IRs hold.
    void KeepEditBufferValue(int index, int value);
    void KeepSentValue(int deviceParamId, int value);
    void LetKeptPanelGo();
    void KeepOnlyIRRows();
    // The slot's row names the IR its values play, as the pedal holds it.
    void ShowPlayedIRRow(bool slotA);
    // Slot 7's (A) or 8's row and the name kept for it.
    void NameSlotRow(bool slotA, const std::string& name);
    // The imported preset's write, the panel kept until the pedal had its
    // chance to refuse it (its edit buffer then stays as it was); held while
    // an IR assignment awaits its '_', and sent once none does.
    void SendImportedPreset();
    void SendHeldImportWrite();
    // An import's file once every question was answered: the panel takes it
    // and the pedal its images (`uploads`, which the questions were about),
    // then the preset.
    void ApplyImport(const omnar::ParsedExchange& parsed, const omnar::ExchangeUploads& uploads);
    bool UploadImportedImage(std::span<const uint8_t> image, int slot);
    // The name of what user IR n holds on the pedal, as far as the editor
    // knows (the list's words for an image under a blank name); nothing when
    // none says it holds an image.
    std::optional<std::string> HeldIRName(int n);
    bool CurrentPresetPlays(int n) const;
    // Asks before an import's image (`what`) replaces user IR a or b (-1:
    // none) while it holds one, but for askedFor, which the overwrite
    // question named already; false on Cancel or once the pedal is busy.
    bool ConfirmReplacedIRs(int a, int b, int askedFor, const char* what);
    // What user IR n holds as far as the editor knows it; nothing when only
    // the pedal can say.
    std::optional<HeldIR> KnownIR(int n);
    // IR n's name as the pedal holds it, for a name field written into a
    // file or a message: blanks (empty) for an unnamed or empty image and
    // for an IR nothing tells of; never the list's words for a row.
    std::string IRNameField(int n);
    // The number of the IR position A or B plays by the panel's values (what
    // a write of the whole preset sends).
    int PlayedIRNumber(bool slotA) const;
    // The pedal said (a names block, a dump) or took (an upload) what user IR
    // n holds; the list's row follows.
    void LearnPedalIR(int n, HeldIR held);
    // A names block gave user IR n a blank name: an image named before has
    // gone, and only a dump tells whether another is there.
    void LearnBlankName(int n);
    // The list's words for user IR n: its name, or what the pedal said or
    // the library keeps under a blank one; `unread` where neither tells.
    std::string IRListText(int n, const std::string& unread);
    // The list's row of user IR n, when its page shows, in those words.
    void ShowIRListRow(int n);
    // Runs `then` once one pedal answered who it is alone and the editor
    // knows what each user IR of `irs` (-1: none) holds, asking the pedal
    // first where nothing else says; with no answer in time the import
    // (`what`) ends in a box and `then` never runs.
    void WhenIRsKnown(std::vector<int> irs, const char* what, std::function<void()> then);
    // The same, the pedal that answers known.
    void LookUpIRs(std::vector<int> irs, const char* what, std::function<void()> then);
    void OnIRLookupAnswer();
    void RunIRLookupDeadline();
    // A WAV just read goes to user IR n, after the player agreed to replace
    // what n holds when `ask`; `assign` then points a slot at n.
    void UploadWavWhenAgreed(int n, bool ask, std::function<void()> assign);
    void StepPresetNumber(int delta);
    void ShowPresetNumber();
    void RunBlink(bool& pending, int period, int hideAt);
    bool AskOkCancel(const char* text);
    // The question about an import (`what`) agreed to, and the pedal still
    // there and free for it once the box returns: the main loop ran the
    // transfer timer under it, so the pedal may have gone or a sync started.
    // False on Cancel, or after the box that says why.
    bool ImportAgreed(const char* question, const char* what);

    // Stretches of the layout, in the order LayoutPages runs them.
    void BuildPanel(vx::ui::ICanvas& canvas);
    void LayoutBackground(omnar::pages::PageBuilder& builder);
    void LayoutFrontPanel(omnar::pages::PageBuilder& builder);
    void LayoutEffectPages(omnar::pages::PageBuilder& builder);
    void LayoutAmbiencePage(omnar::pages::PageBuilder& builder);
    void LayoutDrivePages(omnar::pages::PageBuilder& builder);
    void LayoutPageTitles(omnar::pages::PageBuilder& builder);
    void LayoutMainControls(omnar::pages::PageBuilder& builder);
    void LayoutIRPage(omnar::pages::PageBuilder& builder);
    void LayoutIRSlotList(omnar::pages::PageBuilder& builder);
    // The main panel's controls built among the IR page's: over the display,
    // the preset name, the standalone notice.
    void LayoutDisplayArea(omnar::pages::PageBuilder& builder);
    void LayoutPresetName(omnar::pages::PageBuilder& builder);
    void LayoutNotice(omnar::pages::PageBuilder& builder);
    void LayoutDeviceStatusPages(omnar::pages::PageBuilder& builder);
    void LayoutCustomIRList(omnar::pages::PageBuilder& builder);
    void LayoutGlobalSettingsPage(omnar::pages::PageBuilder& builder);
    void LayoutMidiPages(omnar::pages::PageBuilder& builder);
    void LayoutAboutAndProgressPages(omnar::pages::PageBuilder& builder);
    void ApplyStartUpState(vx::ui::ICanvas& canvas);
    // ShowPreMidControls on a given context.
    void ArrangeKnobs(vx::ui::ICanvas& canvas);
    void LoadLibraryIntoPanel();
    // The panel's pointers to its controls; cleared when the panel goes.
    void ForgetPanelControls();
    // A page method's common steps: every effect page hidden, the page
    // recorded, curve and hint set, the page's groups shown.
    void ShowPage(int page, bool curve, std::initializer_list<const char*> groups);

    // The panel's part of a parameter change (pages/).
    void ReactToParamChange(int index, int value);
    void ShowPresetReadout(int index, int value);
    // Page `page` by its method, unless shown already or values are applied.
    void SwitchPage(int page, void (OmnarControl::*show)());
    // SetParamFromNormalised, then the bound controls follow.
    void SetParamAndQueue(int index, double normalised);
    void OnPresetListGesture(int value);
    void OnCustomIRListGesture(int index, int value);
    void CheckIRRow(int irNumber);
    void OnIRModeChange(int index, int value);
    void OnGlobalSettingChange(int index, int value);
    void OnJackSettingChange(int index, int value);
    void RebuildMappingTexts(int index, int value);
    // Values held back by the chorus rule's block go at the next tick.
    void SendHeldParams();
    void StepFromFootswitch(int tag, int delta);
    void ReleaseStepFootswitch();

    // Panel work; nothing without a panel.
    // "%d %%" of the percentage; rounded ("%.0f %%") for an incoming IR.
    void SetProgress(int knobTag, int textTag, double fraction, bool rounded = false);
    void ShowGroup(const char* group, bool show);
    // The progress group shown under a title that says what runs.
    void ShowProgress(const char* title);
    void EnableGroup(const char* group, bool enable);
    void EnableDeviceGroups(bool enable);
    void ShowMessage(const char* text);
    // A box that takes back an earlier one stands in its place while that
    // one stands: the player closes the newest first, and would meet the
    // taken-back words after the ones that take them back.
    void ShowMessageInPlaceOf(const std::string& shown, const std::string& text);
    // A box with an OK button; inside the transfer tick it waits for the
    // tick's end (PostTickBoxes), and while an IR assignment awaits its '_'
    // it goes to the main loop at once.
    void RunBox(const std::string& text, std::function<void(vx::ui::EMsgBoxResult)> then);
    // A box that holds neither timer: shown from the main loop once the tick ended.
    void RunBoxFromMainLoop(const std::string& text,
                            std::function<void(vx::ui::EMsgBoxResult)> then);
    // The boxes the transfer tick raised, handed to the main loop in order.
    void PostTickBoxes();

    friend void ReadPresetName(OmnarControl* editor, const VxString& path, int row);
    void SetPresetRow(int row, const char* name);
    void SetControlText(int tag, const char* text);
    bool LoadIRFile(const std::string& path);
    void LoadIRPosition(int position);
    int ParamInt(int index) const;
    // False when the gate refused the message (mGate says why) or the MIDI
    // port did not take it. `forTransfer`: the transfer holding the pedal sends it.
    bool Send(const omnar::DeviceMessage& message, bool forTransfer = false);
    // The state the gate judges a message by (its words for a busy pedal:
    // PedalBusyWith).
    omnar::PedalGate::Link GateLink(bool forTransfer) const;
    // A transfer's raw write (a restore's, a preset stream's) through the
    // gate; false with `why` (the gate's or the port's) when it did not go.
    bool SendTransferWrite(std::span<const uint8_t> write, std::string& why);
    // Send for an action: a message refused is said in a box beginning with `refused`.
    bool SendOrSay(const omnar::DeviceMessage& message, const std::string& refused);
    // Send for an action that words its own refusal: false with `why` (the gate's or the port's).
    bool SendOrWhy(const omnar::DeviceMessage& message, std::string& why, bool forTransfer = false);
    // Why an action needing one pedal alone has none: two pedals, or none.
    const char* NoPedalWords() const;
    std::array<vx::IParam*, omnar::kParamCount> ParamPointers() const;
    // The text of a text control found by tag; empty without a panel.
    std::string ControlText(int tag) const;

protected:
    // The shared state; tests reach it through a subclass.
    // ---- The object as a whole ----
    vx::ui::IFillPattern mBackgroundPattern{vx::ui::IColor(255, 127, 127, 127)};
    float mScaleForScreen = 0.f;          // the draw scale the screen forced, 0 when none
    vx::ui::DirectoryScanner mLibraryDir; // the library clean-up's scanner; closes itself
    bool mUserEditing = false;
    bool mBulkBeginPending = false;
    bool mMessagePending = false;
    std::string mPendingMessage;
    std::string mStatusText;
    std::string mShownNotice; // the status row's notice line while searching
    // The row's last line (a found pedal's serial, or the notice), and what
    // is said over it while the JACK server stands still.
    std::string mLastStatusLine;
    std::string mShownStall;
    bool mPollEnabled = true;
    bool mPresetEdited = false;
    bool mLayoutBuilt = false;
    bool mPresetNumberRestorePending = false;
    int32_t mPresetNumberRestoreTicks = 0;
    int32_t mCurrentPage = 0;
    double mIRSampleRate = 44100.0;
    bool mApplyingValues = true;
    bool mConnected = false;
    std::array<int32_t, omnar::kDeviceParamIdCount> mDeviceParamIds{};
    std::array<int32_t, omnar::kParamCount> mDeviceValues{};
    int32_t mPresetNumber = 0;
    bool mPresetUpHeld = false;
    bool mPresetDownHeld = false;
    bool mStoreArmed = false;
    bool mRecallArmed = false;
    int32_t mRepeatTicks = 0;
    bool mStorePending = false;
    // Slots stored on the pedal whose dump has not come back: each reply
    // becomes the slot's library file, however late and whatever runs.
    std::array<bool, 128> mStoreReplyDue{};
    bool mRecallPending = false;
    int32_t mBlinkPhase = 0;
    int32_t mBlinkStopTicks = 0;
    bool mBlinkStopArmed = false;
    std::array<std::string, 9> mFactoryIRNames;
    VxString mBankExportPath;
    std::array<std::array<int32_t, 11>, 10> mAmpModeDefaults{};
    std::array<std::array<int32_t, 10>, 7> mReverbModeDefaults{};

    // ---- Reply handling ----
    int32_t mHighlightedRow = 0;
    std::array<int32_t, omnar::kPresetValueCount> mStoredPresetValues{};
    std::array<std::array<uint8_t, 2>, 128> mPresetChecksums{};
    std::array<bool, 128> mSlotChanged{};
    bool mSlotSyncActive = false;
    int32_t mSlotSyncSlot = 0;
    int32_t mSlotSyncTotal = 0;
    int32_t mSlotSyncDone = 0;
    // Slots whose dumps the sync never got whole; said when the exchange ends.
    omnar::UnreadPresets mUnreadPresets;
    bool mDeviceWriteDone = false;
    // The next global settings report fetches the pedal's current preset:
    // set while connecting and by a factory reset, which replace the panel's
    // values; other reports leave the panel's unsaved edits alone.
    bool mPresetFetchWanted = false;
    omnar::IRReceive mIRReceive;
    int32_t mIRChecksumRunning = 0;
    std::array<int32_t, 128> mProgramMap{};
    // The entries of the MIDI CC table and of the program map the player
    // changed on their pages since BACK last sent them.
    std::bitset<8> mUnsentCCEntries;
    std::bitset<128> mUnsentProgramEntries;
    // The tables as the connected pedal last sent them; none before it did.
    std::optional<std::array<int32_t, 8>> mPedalCCTable;
    std::optional<std::array<int32_t, 128>> mPedalProgramMap;
    // Whether the pedal sent the table since its page last opened: a box
    // changed before that would hold a placeholder, not the player's entry.
    bool mCCPageRead = false;
    // The connected pedal's last global settings reply, and whether a change
    // of the page waits for its write.
    std::optional<std::vector<uint8_t>> mPedalGlobals;
    bool mGlobalsUnsent = false;
    bool mProgramPageRead = false;
    int32_t mUserIRNumberA = 0;
    int32_t mUserIRNumberB = 0;
    Name mUserIRNameA{};
    Name mUserIRNameB{};
    // The IR numbers and name fields of positions A and B in the pedal's
    // last current preset, as it sent them.
    struct PresetIRField {
        int number = -1;
        std::string name;
    };
    std::array<PresetIRField, 2> mPresetIRFields{};
    // The name of the pedal's last current preset, as it sent it.
    std::string mPresetNameField;
    int32_t mIRAssignStep = 0;
    // The pedal's '_' to the high digit is awaited this long; the IR the slot
    // played before, which it goes back to when none comes.
    omnar::ReplyWindow mAssignWindow;
    int32_t mIRAssignFrom = -1;
    int32_t mIRAssignPedalFrom = -1; // differs while an import holds the file's IR back
    int32_t mIRAssignTo = -1;        // the IR chosen, whose high digit went
    // A '_' does not say which slot it answers: a slot chosen while the
    // other's is awaited waits, with the IR it played, until that one settles.
    int32_t mIRAssignWaiting = 0; // its high digit's value index; 0: none
    int32_t mIRAssignWaitingFrom = -1;
    int32_t mIRAssignWaitingTo = -1;
    bool mUserIRFocusA = false;
    bool mUserIRFocusB = false;
    bool mKnobBankB = false;
    // Controls of the panel, owned by it; null while no panel is laid out.
    std::array<vx::ui::ITextControl*, 128> mPresetRows{};
    std::array<vx::ui::ITextControl*, 32> mIRListRows{};
    vx::ui::IInvisibleSelectControl3* mPresetListSelector = nullptr;
    vx::ui::IDynamicsResponseGraph* mDynamicsGraph = nullptr;
    vx::ui::IInvisibleSelectControl3* mIRListSelect = nullptr;
    vx::ui::IInvisibleSelectControl3* mCustomIRSelectLeft = nullptr;
    vx::ui::IInvisibleSelectControl3* mCustomIRSelectRight = nullptr;

    // ---- Pages ----
    // 1 while the amp mode uses the pre-mid knob arrangement.
    uint8_t mPreMidMode = 0;
    int32_t mPresetListOffset = 0;
    // The preset file dialog's proposal; the import chain keeps its own path.
    std::string mLastPresetPath;
    int32_t mLastChangeIndex = -1;
    int32_t mLastChangeValue = 0;
    // The three texts of each jack row's MIDI mapping (no control shows them).
    std::array<std::array<std::string, 3>, 6> mMappingTexts{};

    // ---- Transfer scheduler ----
    bool mSuppressParamSend = false;
    // Changes that the block held back; each goes once when it lifts.
    std::array<bool, omnar::kPresetValueCount> mHeldParamSends{};
    bool mDumpWaitArmed = false;
    int32_t mDumpWaitTicks = 0;
    bool mIRPreviewPending = false;
    int32_t mPollTicks = 0;
    int mTickIntervals = 1;           // the timer's intervals since the last transfer tick
    bool mPollWaitedForPorts = false; // a period passed with a MIDI port not joined
    // A device answered the identity request since the last poll.
    bool mIdentityAnswered = false;
    // The serial that first answered the latest identity request, and
    // whether another answered it too: two pedals on one pair of ports both
    // answer every request, and the library would be filled from both.
    std::optional<std::string> mIdentitySerial;
    bool mOtherSerialAnswered = false;
    // Two pedals answered the last request: none is talked to until one
    // answers a request alone.
    bool mTwoPedals = false;
    // The box said so since a request was last answered alone.
    bool mTwoPedalsSaid = false;
    // Replies held, in order, from one that repeated an answer until one
    // pedal said who it is, or none did in time (then taken), or two (then
    // dropped with the connection); the ticks since the pedals were asked,
    // -1 while none are held, and whether one answered.
    std::vector<std::vector<uint8_t>> mHeldReplies;
    int32_t mHeldTicks = -1;
    bool mHeldAnswered = false;
    bool mTakingHeldReplies = false;
    // The player's values sent while replies were held, in order, each with
    // the number of replies held before it.
    struct ChangeWhileHeld {
        std::size_t afterHeld = 0;
        int index = 0;
        double normalised = 0.0;
    };
    std::vector<ChangeWhileHeld> mChangesWhileHeld;
    // The serial of the pedal connected, as it answered last.
    std::optional<std::string> mPedalSerial;
    // The last answer of each kind, and the dumps asked for by slot and not
    // yet answered: a second answer to one request is a second pedal's.
    omnar::AnswerWatch mAnswers;
    // Every message that leaves asks it first.
    omnar::PedalGate mGate;
    std::array<int32_t, 128> mDumpsAskedFor{};
    // What waits for one pedal to answer alone, and its words when it cannot go on.
    struct WhoAnswersWait {
        std::string refused;
        std::function<void()> then;
        bool loaderMayAnswer = false;
        // A MIDI map's write: its entries, dropped with the pedal, say its end.
        bool saidByTables = false;
    };
    WhoAnswersWait mWhoAnswers;
    int32_t mPortWatchTicks = 0;
    std::vector<uint8_t> mTransferBuffer = std::vector<uint8_t>(kTransferBufferCapacity);
    int32_t mTransferPos = 0;
    int32_t mTransferRemaining = 0;
    int32_t mTransferSize = 0;
    int32_t mTransferCheckHi = 0;
    int32_t mTransferCheckLo = 0;
    bool mFirmwareSending = false;
    // The host's mark after the last firmware part sent, and the ticks since
    // that it has not passed: a part goes, and counts as sent, once the part
    // before it has left.
    uint64_t mFirmwarePartMark = 0;
    int32_t mFirmwarePartWait = 0;
    // A firmware image waits in mTransferBuffer; an IR upload must not touch it.
    bool mFirmwarePrepared = false;
    omnar::LoaderWitness mLoaderWitness;
    bool mIRUploadSending = false;
    int32_t mIRUploadSlot = 0;
    // The image of the upload under way and its IR number: it joins the
    // library only once the pedal accepts it ('a'); empty when none waits.
    std::vector<uint8_t> mStagedIRImage;
    int32_t mStagedIRNumber = -1;
    bool mStreamSending = false;
    int32_t mStreamIndex = 0;
    int32_t mStreamCount = 0;
    std::vector<uint8_t> mStreamBuffer = std::vector<uint8_t>(kStreamBufferSize);
    bool mRestoreActive = false;
    bool mRestoreReady = false;
    bool mRestoreDone = false;
    int32_t mRestoreIndex = 0;
    int32_t mRestoreCount = 0;
    bool mBackupActive = false;
    bool mBackupReady = false;
    int32_t mBackupPresetIndex = 0;
    int32_t mBackupIRIndex = 0;
    std::array<bool, kUserIRCount> mBackupIRWanted{};
    std::vector<uint8_t> mBankBuffer = std::vector<uint8_t>(kBankBufferSize);
    int32_t mBankLength = 0;
    // A factory-preset stream is armed: acknowledgements belong to it.
    bool mStreamActive = false;
    // Deadlines: the watchdog re-sends the awaited dump request a few times;
    // other replies have a fixed number of ticks.
    int32_t mDumpRequestSlot = 0;
    int32_t mDumpRetries = 0;
    Awaited mAwaited = Awaited::None;
    int32_t mAwaitTicks = 0;
    int32_t mSlotSyncRetries = 0;
    // Backup: where the item in flight starts in mBankBuffer, and its retries.
    int32_t mBackupItemStart = 0;
    int32_t mBackupIRNumber = -1;
    int32_t mBackupRetries = 0;
    // An IR transfer from the device opened by a first part of the right size.
    bool mIRReceiveOpen = false;
    // The version gate's message was left once; no other until a reconnect.
    bool mGateMessageShown = false;
    // The last ParamChange sent: device parameter id and value, id -1 for none.
    struct SentParam {
        int id = -1;
        int value = 0;
    };
    SentParam mLastParamSent;
    // The IR whose spoilt or unsent dump was asked for again, or -1.
    int32_t mIRDumpRetriedSlot = -1;
    // The IR whose dump the IR wait is for, or -1.
    int32_t mIRDumpAwaited = -1;
    // The IR names block asked for before a device could answer, or -1.
    int32_t mIRNamesDueBlock = -1;
    // The IR names block asked for and not yet answered, or -1: a block
    // nobody asked for would fill the list's rows and ask for the next.
    int32_t mIRNamesAskedBlock = -1;
    // The IRs asked for outside a backup and not yet received whole: a dump
    // nobody asked for must not become a library file. One the pedal never
    // sent stays asked, and so is not asked for again, until a reconnect.
    std::array<bool, kIRNumberCount> mIRDumpAsked{};
    // The settings dumps (types 0, 1, 2) asked for and not yet answered: one
    // the pedal sends unasked must not end a bulk transfer under way or fetch
    // the stored preset over the panel's edits.
    std::array<bool, 3> mSettingsAsked{};
    // A refusal ('b') answers an ordinary message only this long after it
    // went; a confirmation ('W') a settings write or factory reset.
    omnar::ReplyWindow mRefusalWindow;
    omnar::ReplyWindow mWriteWindow;
    // What the open write window waits to hear confirmed, said when it runs
    // out; null for a write the pedal may leave unanswered.
    const char* mUnconfirmedWrite = nullptr;
    // A UI tick, which reads the replies, ran since the last transfer tick: a
    // box shown from it holds the replies back, and no deadline runs then.
    bool mRepliesRead = true;
    // The firmware page was opened over a connected pedal; closed with
    // nothing sent to the loader, the reconnect keeps the panel's unsaved
    // edits, which the pedal still plays.
    bool mFirmwarePageOverPedal = false;
    bool mKeepPanelEdits = false;
    // Rebuild Local Library waits for a running transfer to end.
    bool mLibraryRefillWanted = false; // a rebuild waits for a transfer's end
    std::string mRebuildPromise;       // the box that said so, replaced if it is called off
    // A factory reset of the presets emptied the library: it is refilled
    // once the pedal confirms the reset.
    enum class ResetRefill { None, Unconfirmed, Due };
    ResetRefill mResetRefill = ResetRefill::None;

    // ---- Impulse responses ----
    std::vector<double> mIRSamples = std::vector<double>(kIRSampleCount);
    double mIRGain = 0.0;
    std::array<Name, kIRNameCount> mIRNames{};
    std::string mLastWavPath;
    bool mIRImportBusy = false;
    int32_t mIRListPage = 0;
    // What the pedal holds in each user IR as this connection learnt it;
    // nothing where it has not said.
    std::array<std::optional<HeldIR>, kUserIRCount> mPedalIRs{};
    // An upload waiting for the pedal to say what user IR `number` holds.
    struct IRLookup {
        int number = -1;
        int namesBlock = -1;    // the names block asked for it, or -1
        bool dumpAsked = false; // a blank name there has the dump asked
        int ticks = 0;
        std::string what;
        std::function<void()> then;
    };
    IRLookup mIRLookup;
    // An import that met the editor's own fetch of an IR, held for its end.
    struct HeldImport {
        std::string what;
        std::function<void()> then;
    };
    HeldImport mImportAfterFetch;
    // The panel's response display, owned by it; null until a layout sets it.
    vx::ui::IFreqResponseGraph* mIRDisplay = nullptr;

    // ---- Bank and preset exchange files ----
    std::string mBankPath;
    std::string mImportPath;
    bool mImportIRAPending = false;
    bool mImportIRBPending = false;
    std::optional<PanelBeforeImport> mPanelBeforeImport;
    // The imported preset's write is in the refusal window, or waits for an
    // IR assignment's '_'.
    bool mImportWriteOpen = false;
    bool mImportWriteHeld = false;
    // Opens a document with its default application; tests replace it.
    std::function<bool(const std::string&)> mOpenDocument;
    // Runs a task on the main loop after the current one; tests replace it.
    std::function<void(std::function<void()>)> mRunOnMainLater;
    // Boxes raised inside the transfer tick, shown once it has returned.
    struct TickBox {
        std::string text;
        std::function<void(vx::ui::EMsgBoxResult)> then;
        std::string inPlaceOf; // a box's text this one replaces while it stands
    };
    bool mInTransferTick = false;
    std::vector<TickBox> mTickBoxes;
    // Expires with the object: a posted task must not reach a gone editor.
    std::shared_ptr<int> mLifeToken = std::make_shared<int>(0);

    // ---- The older firmware path ----
    std::vector<uint8_t> mFirmwareBlockBuffer = std::vector<uint8_t>(kTransferBufferSize);
    bool mFirmwareBlocksReady = false;
    int32_t mFirmwareBlockIndex = 0;
    int32_t mFirmwareBlockCount = 0;
    int32_t mFirmwareLineCount = 0;
};

// One slot file's preset name into row `row` of the preset list.
void ReadPresetName(OmnarControl* editor, const VxString& path, int row);
// Orders names with their digit runs compared by value: "2.dat" before "10.dat".
int CompareNumeric(const char* a, const char* b);

// The host's one way to make the editor; construction is serialised.
std::unique_ptr<OmnarControl> CreatePlugInstance(const vx::InstanceInfo& info);
