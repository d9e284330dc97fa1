// The clipboard over the desktop's: text, file lists and registered types.
#include "platform/ak/Pasteboard.h"
#include "winlayer/ClipboardFormats.h"
#include "winlayer/WinBasics.h"
#include "winlayer/drops/DropBlock.h"
#include "winlayer/shell/ShellCalls.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

using namespace winlayer;

namespace {

// A block handed in by SetClipboardData, kept until CloseClipboard writes it or EmptyClipboard or
// the next OpenClipboard drops it.
struct Pending {
    UINT format;
    void* block;
};

// One clipboard use at a time, from OpenClipboard to CloseClipboard.
struct ClipboardState {
    ClipboardFormatTable formats;
    // The formats found on the desktop clipboard at the last OpenClipboard, in the order
    // EnumClipboardFormats walks them.
    std::vector<UINT> available;
    std::vector<Pending> pending;
    // Blocks given out by GetClipboardData; CloseClipboard frees them, so callers cannot keep them
    // past it.
    std::vector<void*> handedOut;
};

ClipboardState& Clipboard() {
    static ClipboardState state;
    return state;
}

void DropPending() {
    for (const Pending& record : Clipboard().pending)
        GlobalFree(record.block);
    Clipboard().pending.clear();
}

void* BlockOf(const std::string& bytes, bool terminate) {
    // With terminate, one NUL byte is added: "abc" makes a four-byte block.
    void* block = GlobalAlloc(0, INT_PTR(bytes.size() + (terminate ? 1 : 0)));
    if (!block)
        return nullptr;
    auto* at = static_cast<char*>(GlobalLock(block));
    std::memcpy(at, bytes.data(), bytes.size());
    if (terminate)
        at[bytes.size()] = '\0';
    GlobalUnlock(block);
    return block;
}

std::string BytesOf(void* block) {
    const auto* at = static_cast<const char*>(GlobalLock(block));
    // The whole block is read by its size, so a terminator stored in it is included.
    std::string bytes = at ? std::string(at, GlobalSize(block)) : std::string();
    GlobalUnlock(block);
    return bytes;
}

void* HandOut(void* block) {
    if (block)
        Clipboard().handedOut.push_back(block);
    return block;
}

// The pending records as the desktop's representations; file lists become
// one uri list.
void WritePending() {
    std::vector<std::pair<std::string, std::string>> representations;
    std::string uriList;
    bool hasFiles = false;
    for (const Pending& record : Clipboard().pending) {
        const std::string bytes = BytesOf(record.block);
        if (record.format == CF_TEXT) {
            representations.emplace_back(ak::Pasteboard::kTextType,
                                         TextOfBlock(bytes.data(), bytes.size()));
        } else if (record.format == CF_HDROP) {
            // The paths of every file block go into one uri list, each uri followed by CR LF.
            if (const auto paths = PathsOfDropBlock(bytes.data(), bytes.size())) {
                hasFiles = true;
                for (const std::string& path : *paths)
                    uriList += FileUriOf(path) + "\r\n";
            }
        } else if (const auto name = Clipboard().formats.NameOf(record.format)) {
            representations.emplace_back(*name, bytes);
        }
    }
    if (hasFiles)
        representations.emplace_back(ak::Pasteboard::kFilesType, uriList);
    // With nothing to write, the desktop clipboard keeps its contents.
    if (!representations.empty())
        ak::Pasteboard::SetContents(std::move(representations));
}

} // namespace

UINT RegisterClipboardFormat(const char* name) {
    return Clipboard().formats.Register(name);
}

BOOL OpenClipboard(HWND) {
    // Opening drops any unwritten blocks and takes a fresh snapshot of the formats on offer.
    DropPending();
    std::vector<UINT>& available = Clipboard().available;
    available.clear();
    // Files come first, as CF_HDROP, whenever the desktop holds file paths.
    if (!ak::Pasteboard::FilePaths().empty())
        available.push_back(CF_HDROP);
    for (const std::string& type : ak::Pasteboard::Types()) {
        const UINT format = Clipboard().formats.FormatOfType(type);
        // Types with no format (zero) and repeated formats are left out.
        if (format && std::find(available.begin(), available.end(), format) == available.end())
            available.push_back(format);
    }
    return TRUE;
}

UINT EnumClipboardFormats(UINT previous) {
    const std::vector<UINT>& available = Clipboard().available;
    if (previous == 0)
        return available.empty() ? 0 : available.front();
    const auto at = std::find(available.begin(), available.end(), previous);
    // A previous format that is last or not on offer ends the walk with 0: with formats [A, B], 0
    // gives A, A gives B, and B gives 0.
    return at == available.end() || at + 1 == available.end() ? 0 : *(at + 1);
}

void* GetClipboardData(UINT format) {
    // Each call makes a new block, even when the same format is asked for again.
    if (format == CF_TEXT) {
        const auto text = ak::Pasteboard::Text();
        return text ? HandOut(BlockOf(*text, true)) : nullptr;
    }
    if (format == CF_HDROP) {
        const std::vector<std::string> paths = ak::Pasteboard::FilePaths();
        return paths.empty() ? nullptr : HandOut(MakeDropBlock(paths, POINT{0, 0}));
    }
    const auto name = Clipboard().formats.NameOf(format);
    const auto bytes = name ? ak::Pasteboard::Data(*name) : std::nullopt;
    return bytes ? HandOut(BlockOf(*bytes, false)) : nullptr;
}

void* SetClipboardData(UINT format, void* block) {
    // A null block is not recorded but is still returned; a recorded block is freed after it has
    // been written.
    if (block)
        Clipboard().pending.push_back({format, block});
    return block;
}

BOOL EmptyClipboard() {
    // Only the pending blocks are dropped; the desktop clipboard is not cleared here.
    DropPending();
    return TRUE;
}

BOOL CloseClipboard() {
    // Handed-out blocks are freed first; then the pending blocks are written and freed.
    for (void* block : std::exchange(Clipboard().handedOut, {}))
        GlobalFree(block);
    WritePending();
    DropPending();
    return TRUE;
}
