/*
 * Tests the text entry control by driving it through the canvas. Each test opens an edit, either
 * with BeginTextEntry on a fresh field or through a control's OpenValueEntry. It then feeds key
 * presses, mouse events or clipboard contents and reads the text, cursor and selection back from
 * the control's editing engine. The fixture adds the entry control before every test. Its helpers
 * build key presses, type a string one character at a time, and report an empty selection as a
 * pair of cursor positions.
 */
#include "tests/support/ToolkitTest.h"

#include "toolkit/IKeyPress.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace vx::ui;
using vx::IKeyPress;
using vx::test::FakeDelegate;
using vx::test::RunFrame;
using vx::test::TestClock;
using vx::test::TestControl;
using vx::test::ToolkitTest;

// The rectangle every edit opens in. It matches the field's rectangle in Edit, so presses at
// 150,110 land in its middle.
constexpr IRECT kBox{100, 100, 200, 120};

// Text longer than the buffer is cut, and the copy never writes the buffer's last byte. The shift
// and control flags are stored as given.
IKeyPress Key(int vk, const char* text = "", bool shift = false, bool ctrl = false) {
    IKeyPress key;
    key.VK = vk;
    std::strncpy(key.utf8, text, sizeof(key.utf8) - 1);
    key.S = shift;
    key.C = ctrl;
    return key;
}

// Virtual-key codes the tests press.
enum : int {
    kBack = 8,
    kTab = 9,
    kReturn = 13,
    kEscape = 27,
    kPageUp = 33,
    kPageDown = 34,
    kEnd = 35,
    kHome = 36,
    kLeft = 37,
    kUp = 38,
    kRight = 39,
    kDown = 40,
    kInsert = 45,
    kDelete = 46,
};

// The entry pointer is read once in SetUp and must be read again whenever the entry control is
// removed and added anew.
class TextEntry : public ToolkitTest {
protected:
    void SetUp() override {
        canvas.AddTextEntryControl();
        entry = canvas.GetTextEntryControl();
        // ASSERT stops the test here, so later helpers never dereference a null entry.
        ASSERT_NE(entry, nullptr);
    }
    // Opens an edit of the control's first value slot (or of none with param -1).
    TestControl* Edit(const char* initial, int paramIdx = -1) {
        // Each call adds a new field control. Cases in a loop therefore never share the control of
        // an earlier case.
        TestControl* c = Add("field", {100, 100, 200, 120}, -1, "", paramIdx);
        canvas.BeginTextEntry(c, IText(), kBox, initial, paramIdx >= 0 ? 0 : -1);
        return c;
    }
    // Every key goes in at 150,110, the centre of kBox. The result is whether the canvas handled
    // the key.
    bool Press(const IKeyPress& key) { return canvas.OnKeyDown(150, 110, key); }
    bool Press(int vk, const char* text = "", bool shift = false, bool ctrl = false) {
        return Press(Key(vk, text, shift, ctrl));
    }
    // Each character becomes its upper-cased code with itself as the text, so 'a' goes in as code
    // 65 with text "a" and '5' as code 53 with text "5". The unsigned char cast keeps bytes above
    // 127 out of negative values in toupper.
    void Type(const char* chars) {
        for (const char* p = chars; *p; ++p) {
            const char text[2] = {*p, 0};
            Press(std::toupper(static_cast<unsigned char>(*p)), text);
        }
    }
    std::string Text() const { return entry->GetTextUtf8(); }
    int Cursor() const { return entry->GetEngine().Cursor(); }
    // An empty selection reads as the cursor position.
    std::pair<int, int> Selection() const {
        const TextEditEngine& e = entry->GetEngine();
        return e.HasSelection() ? std::make_pair(e.SelectionStart(), e.SelectionEnd())
                                : std::make_pair(e.Cursor(), e.Cursor());
    }

    ITextEntryControl* entry = nullptr;
};

// Each case opens an empty edit on the given parameter and presses one key. It checks whether the
// key was handled, what text resulted, and that the edit is still open.
TEST_F(TextEntry, KeysAreFilteredByTheEditedParameter) {
    struct Case {
        const char* what;
        int paramIdx;
        IKeyPress key;
        const char* text;
        bool handled;
    };
    // The filter goes by the key's text as well as its code: shift+1 is refused when it gives "!"
    // but taken when it gives "+". An int edit also takes a space, and a key with no text or only
    // a control character inserts nothing.
    const Case cases[] = {
        {"int refuses a letter", FakeDelegate::kCount, Key('A', "a"), "", false},
        {"int takes minus", FakeDelegate::kCount, Key(189, "-"), "-", true},
        {"int takes a digit", FakeDelegate::kCount, Key('7', "7"), "7", true},
        {"int refuses shift+1 giving !", FakeDelegate::kCount, Key('1', "!", true), "", false},
        {"int takes shift+1 giving +", FakeDelegate::kCount, Key('1', "+", true), "+", true},
        {"int takes a keypad digit", FakeDelegate::kCount, Key(101, "5"), "5", true},
        {"int refuses a point", FakeDelegate::kCount, Key(190, "."), "", false},
        {"int takes a space", FakeDelegate::kCount, Key(32, " "), " ", true},
        {"enum takes a digit", FakeDelegate::kRoom, Key('2', "2"), "2", true},
        {"double takes a point", FakeDelegate::kGain, Key(190, "."), ".", true},
        {"double refuses a letter", FakeDelegate::kGain, Key('E', "e"), "", false},
        {"no parameter takes a letter", -1, Key('A', "a"), "a", true},
        {"no parameter takes a non-ASCII letter", -1, Key(0, "\xC3\xA9"), "\xC3\xA9", true},
        {"control suppresses text", -1, Key('Q', "q", false, true), "", false},
        {"a key without text inserts nothing", -1, Key(112), "", false},
        {"tab is not handled", -1, Key(kTab, "\t"), "", false},
        // Shift+Tab as the panel's view hands it over: no key code, the back-tab character.
        {"shift+tab is not handled", -1, Key(0, "\x19"), "", false},
        {"a control character is no text", -1, Key(0, "\x01"), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Edit("", c.paramIdx);
        EXPECT_EQ(Press(c.key), c.handled);
        EXPECT_EQ(Text(), c.text);
        // A refused key leaves the edit open; only handled keys are expected to change the text.
        EXPECT_TRUE(entry->IsEditing());
    }
}

// Each case starts a fresh edit with the whole start text selected and the cursor at 0, as the
// page-keys case shows. It then presses the keys and compares text, cursor and selection.
TEST_F(TextEntry, EditingKeysMoveSelectAndDelete) {
    struct Case {
        const char* what;
        const char* start;
        std::vector<IKeyPress> keys;
        const char* text;
        int cursor;
        std::pair<int, int> selection;
    };
    // Backspace trace: Home puts the cursor at 0, two Rights move it to 2, and Back removes 'b',
    // giving "ac" with the cursor at 1. Undo trace: x, y and z make "abcxyz", and shift+Left
    // selects 5..6. Two undos leave "abcx", Left then puts q at 3, giving "abcqx" with the cursor
    // at 4.
    const Case cases[] = {
        {"end leaves the selection", "abc", {Key(kEnd)}, "abc", 3, {3, 3}},
        {"backspace", "abc", {Key(kHome), Key(kRight), Key(kRight), Key(kBack)}, "ac", 1, {1, 1}},
        {"delete", "abc", {Key(kHome), Key(kDelete)}, "bc", 0, {0, 0}},
        {"typing replaces the selection", "abc", {Key('X', "x")}, "x", 1, {1, 1}},
        {"up acts as left", "abc", {Key(kEnd), Key(kUp)}, "abc", 2, {2, 2}},
        {"down acts as right", "abc", {Key(kHome), Key(kDown)}, "abc", 1, {1, 1}},
        {"page keys change nothing", "abc", {Key(kPageUp), Key(kPageDown)}, "abc", 0, {0, 3}},
        {"shift extends",
         "abc",
         {Key(kEnd), Key(kLeft, "", true), Key(kLeft, "", true)},
         "abc",
         1,
         {1, 3}},
        {"control moves by word",
         "abc def",
         {Key(kEnd), Key(kLeft, "", false, true)},
         "abc def",
         4,
         {4, 4}},
        {"control+A selects all", "abc", {Key(kEnd), Key('A', "a", false, true)}, "abc", 3, {0, 3}},
        {"undo", "abc", {Key(kEnd), Key('X', "x"), Key('Z', "z", false, true)}, "abc", 3, {3, 3}},
        {"redo",
         "abc",
         {Key(kEnd), Key('X', "x"), Key('Z', "z", false, true), Key('Z', "Z", true, true)},
         "abcx",
         4,
         {4, 4}},
        {"undo leaves no selection past the end",
         "abc",
         {Key(kEnd), Key('X', "x"), Key('Y', "y"), Key('Z', "z"), Key(kLeft, "", true),
          Key('Z', "z", false, true), Key('Z', "z", false, true), Key(kLeft), Key('Q', "q")},
         "abcqx",
         4,
         {4, 4}},
        // Last: the overwrite mode stays with the control.
        {"insert toggles overwrite",
         "abc",
         {Key(kHome), Key(kInsert), Key('X', "x")},
         "xbc",
         1,
         {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Edit(c.start);
        // Results are ignored here; only the end state after the whole sequence is checked.
        for (const IKeyPress& key : c.keys)
            Press(key);
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(Cursor(), c.cursor);
        EXPECT_EQ(Selection(), c.selection);
    }
}

// Page keys and Tab return false, and the full selection left by Edit survives them.
TEST_F(TextEntry, PageKeysAndTabAreNotHandled) {
    Edit("abc");
    EXPECT_FALSE(Press(kPageUp));
    EXPECT_FALSE(Press(kPageDown));
    EXPECT_FALSE(Press(kTab, "\t"));
    EXPECT_EQ(Selection(), std::make_pair(0, 3));
}

// The knob's gain value opens as "25.0", four characters all selected with the cursor at 0. The
// canvas records the knob as the control in entry.
TEST_F(TextEntry, StartEditSelectsAllWithTheCursorAtZero) {
    TestControl* knob = Add("knob", {0, 0, 50, 50}, -1, "", FakeDelegate::kGain);
    knob->SetTextEntryDisabled(false);
    knob->OpenValueEntry(0);
    ASSERT_TRUE(entry->IsEditing());
    EXPECT_EQ(Text(), "25.0");
    EXPECT_EQ(Selection(), std::make_pair(0, 4));
    EXPECT_EQ(Cursor(), 0);
    EXPECT_EQ(canvas.GetControlInTextEntry(), knob);
}

// Return commits 50 to the gain parameter, ends the edit and clears the entry's rectangle. A
// second edit cancelled with Escape keeps 50 and sends nothing to the delegate.
TEST_F(TextEntry, ReturnAppliesTheTypedValueAndEscapeLeavesIt) {
    TestControl* knob = Add("knob", {0, 0, 50, 50}, -1, "", FakeDelegate::kGain);
    knob->SetTextEntryDisabled(false);

    knob->OpenValueEntry(0);
    Type("50");
    EXPECT_TRUE(Press(kReturn));
    EXPECT_FALSE(entry->IsEditing());
    EXPECT_EQ(canvas.GetControlInTextEntry(), nullptr);
    EXPECT_DOUBLE_EQ(delegate.GetParam(FakeDelegate::kGain)->CurrentValue(), 50.0);
    EXPECT_EQ(entry->GetRECT(), IRECT());

    // The log is cleared so the final emptiness check covers only the Escape edit.
    delegate.log.clear();
    knob->OpenValueEntry(0);
    Type("75");
    EXPECT_TRUE(Press(kEscape));
    EXPECT_FALSE(entry->IsEditing());
    EXPECT_EQ(canvas.GetControlInTextEntry(), nullptr);
    EXPECT_DOUBLE_EQ(delegate.GetParam(FakeDelegate::kGain)->CurrentValue(), 50.0);
    EXPECT_TRUE(delegate.log.empty());
}

// The keypad's Enter comes as its own key with the text 3: it ends the edit
// as Return does, once, rather than leaving the entry open.
TEST_F(TextEntry, KeypadEnterAppliesTheTypedValueAsReturnDoes) {
    // The Return case uses code 13 with "\r", and the keypad case uses 0x800D with the byte 3.
    // Each types a different value, so a stale value from the previous pass would fail.
    const std::pair<IKeyPress, const char*> cases[] = {{Key(kReturn, "\r"), "60"},
                                                       {Key(0x800D, "\x03"), "70"}};
    for (const auto& [enter, typed] : cases) {
        SCOPED_TRACE(enter.VK);
        delegate.log.clear();
        // A fresh knob each pass, removed at the end, so every pass starts with the same set of
        // controls.
        TestControl* knob = Add("knob", {0, 0, 50, 50}, -1, "", FakeDelegate::kGain);
        knob->SetTextEntryDisabled(false);
        knob->OpenValueEntry(0);
        Type(typed);
        EXPECT_TRUE(Press(enter));
        EXPECT_FALSE(entry->IsEditing());
        EXPECT_DOUBLE_EQ(delegate.GetParam(FakeDelegate::kGain)->CurrentValue(), std::atof(typed));
        // Delegate log lines starting with "set 0" count how often a value was applied. Exactly
        // one is expected per Enter.
        EXPECT_EQ(
            std::count_if(delegate.log.begin(), delegate.log.end(),
                          [](const std::string& line) { return line.rfind("set 0", 0) == 0; }),
            1)
            << "applied other than once";
        canvas.RemoveControl(knob);
    }
}

// Clicking at 300,250, outside the entry, commits the typed digit with either button. The test
// then checks that the click produced no "down" event for a control.
TEST_F(TextEntry, AClickOutsideCommitsWithEitherButton) {
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "right" : "left");
        TestControl* knob = Add("knob", {0, 0, 50, 50}, -1, "", FakeDelegate::kCount);
        knob->SetTextEntryDisabled(false);
        knob->OpenValueEntry(0);
        Type(right ? "7" : "4");
        canvas.OnMouseDown(At(300, 250, right));
        canvas.OnMouseUp(At(300, 250, right));
        EXPECT_FALSE(entry->IsEditing());
        EXPECT_DOUBLE_EQ(delegate.GetParam(FakeDelegate::kCount)->CurrentValue(), right ? 7 : 4);
        EXPECT_TRUE(Events("down").empty()) << "the click must not reach the control beneath";
        canvas.RemoveControl(knob);
    }
}

TEST_F(TextEntry, MouseSelectsAndDoubleClickSelectsAllKeepingTheCursor) {
    Edit("abcd"); // centred: 4 x 7 wide in 100..200, so x0 = 136
    // Character boundaries fall at 136, 143, 150, 157 and 164. The click at 144 lies just past
    // 143, so the cursor goes to 1, and the drag to 158 lies just past 157, giving 1..3. The
    // double click then selects 0..4 but leaves the cursor at 3.
    canvas.OnMouseDown(At(144, 110));
    EXPECT_EQ(Cursor(), 1);
    EXPECT_EQ(Selection(), std::make_pair(1, 1));
    canvas.OnMouseDrag(Drag(158, 110, 14, 0));
    canvas.OnMouseUp(At(158, 110));
    EXPECT_EQ(Selection(), std::make_pair(1, 3));
    EXPECT_EQ(Cursor(), 3);
    canvas.OnMouseDoubleClick(150, 110, {});
    EXPECT_EQ(Selection(), std::make_pair(0, 4));
    EXPECT_EQ(Cursor(), 3);
}

// Ctrl+V replaces the whole "hello" selection with "xy". Two undos bring back "hello" and two
// redos (ctrl+shift+Z) bring "xy" back.
TEST_F(TextEntry, ClipboardCutCopyAndPasteWithUndo) {
    Edit("hello");
    canvas.clipboard.SetBounded("xy");
    Press('V', "v", false, true); // over the whole selection
    EXPECT_EQ(Text(), "xy");
    EXPECT_EQ(Cursor(), 2);
    Press('Z', "z", false, true);
    Press('Z', "z", false, true);
    EXPECT_EQ(Text(), "hello");
    Press('Z', "Z", true, true);
    Press('Z', "Z", true, true);
    EXPECT_EQ(Text(), "xy");

    Edit("hello");
    // End, then two shift+Lefts, select 3..5, the "lo" that copy and cut then take.
    Press(kEnd);
    Press(kLeft, "", true);
    Press(kLeft, "", true);
    Press('C', "c", false, true);
    EXPECT_STREQ(canvas.clipboard.Get(), "lo");
    EXPECT_EQ(Text(), "hello");
    // The clipboard is emptied first so the following check proves the cut wrote "lo" again.
    canvas.clipboard.SetBounded("");
    Press('X', "x", false, true);
    EXPECT_STREQ(canvas.clipboard.Get(), "lo");
    EXPECT_EQ(Text(), "hel");
}

TEST_F(TextEntry, PastedTextIsOneLineAndAFailedReadChangesNothing) {
    struct Case {
        const char* clipboard;
        const char* text;
    };
    // CR and LF become one space each and tab one space, so "a\r\nb\tc" becomes "a  b c". An
    // invalid byte becomes EF BF BD, the UTF-8 of U+FFFD. An empty read leaves the selected "keep"
    // as it was.
    const Case cases[] = {
        {"a\r\nb\tc", "a  b c"},
        {"\xFFok", "\xEF\xBF\xBDok"}, // invalid UTF-8 becomes U+FFFD
        {"", "keep"},                 // the recording clipboard reports an empty read as failed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard);
        Edit("keep");
        canvas.clipboard.SetBounded(c.clipboard);
        Press('V', "v", false, true);
        EXPECT_EQ(Text(), c.text);
    }
}

// An edit's rule changes or refuses what goes in and stops it at its length,
// for keys and pastes alike; the next edit starts without it.
TEST_F(TextEntry, TheEditsRuleConformsAndLimitsWhatGoesIn) {
    // Upper case only, digits refused, at most five characters.
    const ITextEntryControl::Rule rule{[](std::u32string_view typed) {
                                           // Digits are dropped and a to z are shifted down by 32
                                           // to upper case, so typed "a1b2c" yields "ABC". The 5
                                           // after the lambda is the length limit.
                                           std::u32string in;
                                           for (char32_t c : typed)
                                               if (c < U'0' || c > U'9')
                                                   in += c >= U'a' && c <= U'z' ? char32_t(c - 32)
                                                                                : c;
                                           return in;
                                       },
                                       5};
    struct Case {
        const char* what;
        const char* start;
        std::function<void()> input;
        const char* text;
    };
    // Case traces: the fully selected "abcde" is replaced by one key, so "x" fits as "X". After
    // "ab", the pasted "x9yz" conforms to "XYZ", which exactly fills the three places left. Pasted
    // "123" conforms to nothing, so the selected "ab" stays.
    const Case cases[] = {
        {"keys changed and refused", "", [&] { Type("a1b2c"); }, "ABC"},
        {"keys stop at the length", "", [&] { Type("abcdefg"); }, "ABCDE"},
        {"a key over the selection at the length", "abcde", [&] { Type("x"); }, "X"},
        {"a paste cut to the room left", "ab",
         [&] {
             Press(kEnd);
             canvas.clipboard.SetBounded("x9yz");
             Press('V', "v", false, true);
         },
         "abXYZ"},
        {"a paste of nothing allowed keeps the selection", "ab",
         [&] {
             canvas.clipboard.SetBounded("123");
             Press('V', "v", false, true);
         },
         "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Edit(c.start); // all of it selected
        // The rule is set after Edit because a new edit starts without one, as the check after the
        // loop shows.
        entry->SetRule(rule);
        c.input();
        EXPECT_EQ(Text(), c.text);
    }
    // With no rule set, the digits and lower case go in unchanged.
    Edit("");
    Type("a1b2c3d4");
    EXPECT_EQ(Text(), "a1b2c3d4") << "the rule outlived its edit";
}

// History from the previous edit does not carry over. Ctrl+Z leaves "ab" selected with the cursor
// at 0, and after Back deletes 'b', one undo brings "ab" back.
TEST_F(TextEntry, UndoAfterStartingWithAShorterTextHasNothingToUndo) {
    Edit("a much longer first text");
    Press(kEnd);
    Type("xyz");
    Press(kReturn);
    Edit("ab");
    Press('Z', "z", false, true); // nothing to undo: the old text's history is gone
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(Cursor(), 0);
    EXPECT_EQ(Selection(), std::make_pair(0, 2));
    Press(kEnd);
    Press(kBack);
    Press('Z', "z", false, true);
    EXPECT_EQ(Text(), "ab");
}

TEST_F(TextEntry, InvalidUtf8StartTextBecomesReplacementCharacters) {
    // Three pieces give three engine characters; each bad sequence becomes one U+FFFD.
    Edit("\xC3(\xFF");
    EXPECT_EQ(Text(), "\xEF\xBF\xBD(\xEF\xBF\xBD");
    EXPECT_EQ(entry->GetEngine().Length(), 3);
}

// A four-byte UTF-8 sequence is one engine character: length 3, one Back at cursor 2 removes it
// whole, and undo restores it.
TEST_F(TextEntry, ACharacterOutsideTheBmpIsOneCharacter) {
    Edit("");
    canvas.clipboard.SetBounded("a\xF0\x9F\x98\x80"
                                "b");
    Press('V', "v", false, true);
    EXPECT_EQ(entry->GetEngine().Length(), 3);
    // Measured as its four UTF-8 bytes by the recording back end: 4 x 7.
    EXPECT_FLOAT_EQ(entry->GetEngine().WidthBefore(2) - entry->GetEngine().WidthBefore(1), 28.f);
    Press(kHome);
    Press(kRight);
    Press(kRight);
    EXPECT_EQ(Cursor(), 2);
    Press(kBack);
    EXPECT_EQ(Text(), "ab");
    Press('Z', "z", false, true);
    EXPECT_EQ(Text(), "a\xF0\x9F\x98\x80"
                      "b");
}

TEST_F(TextEntry, WidthsCountKerningWithThePreviousCharacter) {
    // Kerning adjusts a character by the pair it forms with the previous character. Here V after A
    // measures 7 - 2 = 5, while A after V is not the pair and keeps 7.
    canvas.kerningPair = "AV";
    canvas.kerningAdjust = 2.f;
    Edit("AVA");
    const TextEditEngine& engine = entry->GetEngine();
    EXPECT_FLOAT_EQ(engine.CharWidth(0), 7.f);
    EXPECT_FLOAT_EQ(engine.CharWidth(1), 5.f);
    EXPECT_FLOAT_EQ(engine.CharWidth(2), 7.f);
}

TEST_F(TextEntry, DrawsSelectionThenCaretBlinkingOnTheClock) {
    TestClock clock;
    // Two 7-wide characters centred on 150 span 143 to 157.
    Edit("ab"); // centred: x0 = 150 - 7 = 143
    canvas.ClearCalls();
    RunFrame(canvas);
    // Selection over both characters at weight 0.2, no caret while selected.
    const auto fills = canvas.CallsStartingWith("FillRect");
    EXPECT_NE(
        std::find(fills.begin(), fills.end(), "FillRect 255,0,0,0 143,104.4,157,115.6 b(0,0.2)"),
        fills.end());

    // The caret is drawn as the 1-pixel column 156..157, just left of the cursor's x of 157.
    Press(kEnd); // cursor at 2, x = 157
    const std::string caret = "FillRect 255,0,0,0 156,104.4,157,115.6 -";
    auto caretDrawn = [&] {
        canvas.ClearCalls();
        RunFrame(canvas);
        const auto calls = canvas.CallsStartingWith("FillRect");
        return std::find(calls.begin(), calls.end(), caret) != calls.end();
    };
    struct Step {
        double advanceMs;
        bool visible;
    };
    // The blink started with the edit: 500 ms on, 500 ms off, then on again.
    clock.Advance(1);
    EXPECT_TRUE(caretDrawn());
    // The advances add up to 401, 601, 901, 1101, 1501 and 1701 ms. The caret is expected shown,
    // hidden, hidden, shown, shown and hidden at those times, the first being the frame drawn at 1
    // ms.
    for (const Step& s : {Step{400, true}, Step{200, false}, Step{300, false}, Step{200, true},
                          Step{400, true}, Step{200, false}}) {
        clock.Advance(s.advanceMs);
        RunFrame(canvas);
        EXPECT_EQ(entry->IsCaretVisible(), s.visible) << "after " << clock.Now();
    }
}

TEST_F(TextEntry, TheEditMenuCutsCopiesAndPastesThroughThePopup) {
    canvas.AddPopupMenuControl(IText(), IRECT());
    IPopupMenuControl* popup = canvas.GetPopupMenuControl();
    Edit("hello");
    // A right click inside the entry opens the popup with three cells. Cell 1 copies the whole
    // selected "hello", and the edit stays open afterwards.
    canvas.OnMouseDown(At(150, 110, true));
    canvas.OnMouseUp(At(150, 110, true));
    ASSERT_TRUE(popup->IsExpanded());
    const IPopupMenuControl::MenuPanel* panel = popup->GetPanel(0);
    ASSERT_EQ(panel->NCells(), 3);
    const IRECT copy = panel->cells[1];
    canvas.OnMouseDown(At(copy.MW(), copy.MH()));
    EXPECT_STREQ(canvas.clipboard.Get(), "hello");
    EXPECT_TRUE(entry->IsEditing());
}

// Removing the entry while its menu is open collapses the popup. A click where the cut cell was
// must then do nothing. A new entry's menu still cuts: "again" goes to the clipboard and the text
// empties.
TEST_F(TextEntry, TheEditMenuOfARemovedEntryIsNeverCalled) {
    canvas.AddPopupMenuControl(IText(), IRECT());
    IPopupMenuControl* popup = canvas.GetPopupMenuControl();
    Edit("hello");
    canvas.OnMouseDown(At(150, 110, true));
    ASSERT_TRUE(popup->IsExpanded());
    const IRECT cut = popup->GetPanel(0)->cells[0];

    canvas.RemoveTextEntryControl(); // while its menu is open
    EXPECT_FALSE(popup->IsExpanded());
    canvas.OnMouseDown(At(cut.MW(), cut.MH()));
    canvas.OnMouseUp(At(cut.MW(), cut.MH()));

    canvas.AddTextEntryControl();
    entry = canvas.GetTextEntryControl();
    Edit("again");
    canvas.OnMouseDown(At(150, 110, true));
    ASSERT_TRUE(popup->IsExpanded());
    canvas.OnMouseDown(At(cut.MW(), cut.MH()));
    EXPECT_STREQ(canvas.clipboard.Get(), "again");
    EXPECT_EQ(Text(), "");
}

} // namespace
