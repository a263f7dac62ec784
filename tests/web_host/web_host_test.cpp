// The browser's host: the page's input as the game's events, in the order every host promises;
// presses mapped to frame pixels through the page's black bars; the browser's key codes; the
// frame on the page's canvas; the page hidden and shown; the message box inside the page, behind
// which the application's timers and paints go on. The input is reported as the page reports it
// (Paare.host.push in web_host.js).

#include "platform/host/web/web_host.h"

#include <emscripten.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/display_loss.h"
#include "platform/host/image.h"
#include "tests/platform/bmp_builder.h"

// clang-format off
EM_JS(void, push_input, (int kind, double x, double y, int button, int key, int shift), {
  Paare.host.push([kind, x, y, button, key, shift]);
});
EM_JS(void, set_page_size, (int width, int height), {
  Paare.host.pageWidth = () => width;
  Paare.host.pageHeight = () => height;
});
// What an on-screen keyboard leaves in the page's key field: its whole text after each change
// (a word being composed comes whole each time), as the browser reports it with an input event.
EM_JS(void, keyboard_leaves, (const char* text), {
  const field = document.getElementById("paare-keys");
  field.value = UTF8ToString(text);
  field.dispatchEvent(new InputEvent("input", {inputType: "insertCompositionText"}));
});
// A key the keyboard sends the key field as a key.
EM_JS(void, keyboard_key, (const char* key, int code), {
  const field = document.getElementById("paare-keys");
  field.dispatchEvent(new KeyboardEvent("keydown", {key: UTF8ToString(key), keyCode: code,
                                                    bubbles: true, cancelable: true}));
});
EM_JS(int, key_field_text_length, (), {
  return document.getElementById("paare-keys").value.length;
});
EM_JS(int, box_shows, (const char* text), {
  const box = document.getElementById("paare-box");
  return box && box.textContent.includes(UTF8ToString(text)) ? 1 : 0;
});
EM_JS(int, canvas_pixel, (int x, int y), {
  const data = document.getElementById("paare-frame").getContext("2d").getImageData(x, y, 1, 1).data;
  return (data[0] << 16) | (data[1] << 8) | data[2];
});
// A file the player offers the page, as page.js hands it to the game; the verdict the game gave
// (1 taken, 0 refused) is left in window.offeredVerdict.
EM_JS(void, offer_file, (const char* name, const std::uint8_t* bytes, int length), {
  window.offeredVerdict = -1;
  Paare.host.offer(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length))
      .then((taken) => { window.offeredVerdict = taken ? 1 : 0; });
});
EM_ASYNC_JS(int, offered_verdict, (), {
  for (let i = 0; i < 100 && window.offeredVerdict === -1; ++i) {
    await new Promise((done) => setTimeout(done, 0));
  }
  return window.offeredVerdict;
});
// clang-format on

namespace {

using host::Event;
using host::EventKind;
using host::MouseButton;

void Press(double x, double y, int button = 0) {
  push_input(1, x, y, button, 0, 0);
}
void Key(int code, int shift = 0) {
  push_input(2, 0, 0, 0, code, shift);
}
void RequestToEnd() {
  push_input(3, 0, 0, 0, 0, 0);
}
// The page at width x height CSS pixels, as a resize reports it.
void PageSize(int width, int height) {
  set_page_size(width, height);
  push_input(4, 0, 0, 0, 0, 0);
}
void PageHidden(bool hidden) {
  push_input(hidden ? 5 : 6, 0, 0, 0, 0, 0);
}
void BoxOk() {
  push_input(7, 0, 0, 0, 0, 0);
}
bool BoxShows(const char* text) {
  return box_shows(text) != 0;
}
// A pixel of the page's canvas as 0x00RRGGBB.
std::uint32_t CanvasPixel(int x, int y) {
  return static_cast<std::uint32_t>(canvas_pixel(x, y));
}

class WebHostTest : public testing::Test {
 protected:
  WebHostTest() {
    PageSize(800, 600);
    std::string error;
    started = machine.Start(&error);
    // What the start reported (its own size) is not what the tests look at.
    while (machine.WaitEvent(0)) {
    }
  }

  // Every event waiting now.
  std::vector<Event> Waiting() {
    std::vector<Event> events;
    while (std::optional<Event> event = machine.WaitEvent(0))
      events.push_back(*event);
    return events;
  }

  host::WebHost machine;
  bool started = false;
};

TEST(WebKeys, BrowsersCodesAreWindowsKeyCodes) {
  const struct {
    int browser;
    std::uint16_t windows;
  } cases[] = {
      {65, 0x41},  {90, 0x5A},  {48, 0x30},  {57, 0x39}, {13, 0x0D},  {27, 0x1B},
      {8, 0x08},   {32, 0x20},  {122, 0x7A}, {96, 0x60}, {186, 0xBA}, {192, 0xC0},
      {222, 0xDE}, {219, 0xDB}, {226, 0xE2}, {59, 0xBA}, {61, 0xBB},  {173, 0xBD},
      {0, 0xFF},   {255, 0xFF}, {300, 0xFF}, {-1, 0xFF}, {229, 0xE5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::VirtualKeyFromBrowser(c.browser), c.windows) << "browser's code " << c.browser;
  }
}

TEST_F(WebHostTest, ARequestToEndAndEscapeGoBeforeWhatWaits) {
  ASSERT_TRUE(started);
  Press(10, 10);
  Press(20, 20);
  Key(0x41);
  Key(0x1B);
  Press(30, 30);
  RequestToEnd();
  std::vector<Event> events = Waiting();
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0].kind, EventKind::Quit);
  // The key typed before the Escape keeps its place: the Escape comes in its turn.
  EXPECT_EQ(events[1].x, 10);
  EXPECT_EQ(events[2].x, 20);
  EXPECT_EQ(events[3].key, 0x41);
  EXPECT_EQ(events[4].key, 0x1B);
  EXPECT_EQ(events[5].x, 30);

  Press(10, 10);
  Press(20, 20);
  Key(0x1B);
  events = Waiting();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].key, 0x1B);
  EXPECT_EQ(events[1].x, 10);
  EXPECT_EQ(events[2].x, 20);
}

TEST_F(WebHostTest, PressesLandOnFramePixelsThroughTheBars) {
  const struct {
    int page_width;
    int page_height;
    double x;
    double y;
    int frame_x;
    int frame_y;
  } cases[] = {
      {800, 600, 0, 0, 0, 0},           {800, 600, 799.9, 599.9, 799, 599},
      {1600, 600, 410, 20, 10, 20},     {1600, 600, 100, 100, -300, 100},
      {1600, 600, 1250, 100, 850, 100}, {1024, 768, 512, 384, 400, 300},
      {400, 600, 200, 150, 400, 0},     {400, 600, 200, 500, 400, 700},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.page_width << " x " << c.page_height << " at (" << c.x << ", " << c.y << ")");
    PageSize(c.page_width, c.page_height);
    Press(c.x, c.y);
    const std::vector<Event> events = Waiting();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, EventKind::Paint);  // the new size
    EXPECT_EQ(events[1].kind, EventKind::MouseDown);
    EXPECT_EQ(events[1].x, c.frame_x);
    EXPECT_EQ(events[1].y, c.frame_y);
  }
  PageSize(800, 600);
  Press(1, 1, 2);
  Press(1, 1, 1);
  const std::vector<Event> buttons = Waiting();
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[1].button, MouseButton::Right);
  EXPECT_EQ(buttons[2].button, MouseButton::Middle);
}

// An on-screen keyboard types into the page's key field: letters (of either case) and digits
// come as the keys that type them, deleting as Backspace, a new line as Enter, anything else as a
// key without a code.
TEST_F(WebHostTest, AnOnScreenKeyboardsTextComesAsKeys) {
  // A keyboard that composes: each update holds the word so far, and each letter comes once.
  for (const char* text : {"m", "ma", "max", "max1"})
    keyboard_leaves(text);
  // It corrects the word: what changed is deleted and typed again.
  keyboard_leaves("Max1");
  keyboard_leaves("Max");
  keyboard_leaves("Max\xc3\xa4");  // a-umlaut
  keyboard_key("Enter", 13);
  const std::vector<std::uint16_t> keys = {0x4D, 0x41, 0x58, 0x31, 0x08, 0x08, 0x08, 0x08,
                                           0x4D, 0x41, 0x58, 0x31, 0x08, 0xFF, 0x0D};
  const std::vector<Event> events = Waiting();
  ASSERT_EQ(events.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(events[i].kind, EventKind::KeyDown);
    EXPECT_EQ(events[i].key, keys[i]) << "key " << i;
  }
  // Enter ended the name: the field starts afresh for the next one.
  EXPECT_EQ(key_field_text_length(), 0);
  keyboard_leaves("z");
  const std::vector<Event> after = Waiting();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].key, 0x5A);
}

// The player's own files are checked as the game reads them before the page takes them: a
// picture its decoders read within the game's limits, a sound file it plays; nothing else.
TEST(WebOwnFiles, TheGameTakesOnlyFilesItReads) {
  bmp_builder::BmpSpec face;
  face.width = 80;
  face.height = 100;
  face.pixels.assign(80 * 3 * 100, 0x40);
  const std::vector<std::uint8_t> good_bmp = bmp_builder::BuildBmp(face);
  bmp_builder::BmpSpec absurd = face;
  absurd.width = 30000;
  absurd.height = 30000;
  const std::vector<std::uint8_t> absurd_bmp = bmp_builder::BuildBmp(absurd);
  const std::vector<std::uint8_t> good_jpeg = host::EncodeJpeg(host::Image(800, 600, 0x336699), 90);
  ASSERT_FALSE(good_jpeg.empty());
  std::vector<std::uint8_t> cut_jpeg(good_jpeg.begin(), good_jpeg.begin() + good_jpeg.size() / 2);
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  const std::vector<std::uint8_t> text = {'h', 'a', 'l', 'l', 'o'};
  const std::vector<std::uint8_t> empty;
  std::vector<std::uint8_t> wave = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
  const struct {
    const char* name;
    const std::vector<std::uint8_t>& bytes;
    bool taken;
  } cases[] = {
      {"karte.bmp", good_bmp, true},    {"3.bmp", good_bmp, true},
      {"karte.bmp", empty, false},      {"karte.bmp", text, false},
      {"karte.bmp", png, false},        {"15.bmp", absurd_bmp, false},
      {"karte.bmp", good_jpeg, false},  {"vorlage.jpg", good_jpeg, true},
      {"vorlage.jpg", cut_jpeg, false}, {"vorlage.jpg", good_bmp, false},
      {"jingle.wav", wave, true},       {"jingle.wav", text, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::TakesOwnFile(c.name, c.bytes), c.taken)
        << c.name << " of " << c.bytes.size() << " bytes";
  }
}

// The page asks the running game for its verdict on an offered file, through its input.
TEST_F(WebHostTest, AnOfferedFileGetsTheGamesVerdict) {
  ASSERT_TRUE(started);
  bmp_builder::BmpSpec face;
  face.width = 80;
  face.height = 100;
  face.pixels.assign(80 * 3 * 100, 0x40);
  const std::vector<std::uint8_t> good = bmp_builder::BuildBmp(face);
  const std::vector<std::uint8_t> bad(good.begin(), good.begin() + 60);
  for (const bool damaged : {false, true}) {
    const std::vector<std::uint8_t>& bytes = damaged ? bad : good;
    offer_file("karte.bmp", bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(Waiting().empty()) << "the offer is no event of the game's";
    EXPECT_EQ(offered_verdict(), damaged ? 0 : 1);
  }
}

TEST_F(WebHostTest, TheFrameIsShownOnTheCanvasAndChangesWhereItChanged) {
  std::vector<std::uint32_t> frame(host::kFrameWidth * host::kFrameHeight, 0x204080);
  frame[5 * host::kFrameWidth + 7] = 0xFF0000;
  machine.Present(frame.data());
  EXPECT_EQ(CanvasPixel(0, 0), 0u) << "shown before the window was";
  machine.CreateWindow();
  ASSERT_TRUE(machine.HasWindow());
  EXPECT_EQ(Waiting().size(), 1u);  // the window's first paint
  machine.Present(frame.data());
  EXPECT_EQ(CanvasPixel(7, 5), 0xFF0000u);
  EXPECT_EQ(CanvasPixel(799, 599), 0x204080u);
  frame[599 * host::kFrameWidth + 799] = 0x00FF00;
  machine.Present(frame.data());
  EXPECT_EQ(CanvasPixel(799, 599), 0x00FF00u);
  EXPECT_EQ(CanvasPixel(7, 5), 0xFF0000u);
}

TEST_F(WebHostTest, AHiddenPageLosesTheDisplayUntilItIsShownAgain) {
  EXPECT_EQ(machine.DisplayResult(host::DisplayOp::Flip), 0);
  PageHidden(true);
  EXPECT_TRUE(Waiting().empty());
  EXPECT_EQ(machine.DisplayResult(host::DisplayOp::Flip), host::kDisplayLost);
  PageHidden(false);
  const std::vector<Event> events = Waiting();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, EventKind::Paint);
  EXPECT_EQ(machine.DisplayResult(host::DisplayOp::CreateSurface), 0);
  EXPECT_EQ(machine.DisplayResult(host::DisplayOp::Flip), 0);
}

// The application's loop as a message box sees it: a timer due at once, `due` times, and what
// happens at each tick.
class Loop : public host::ModalLoop {
 public:
  explicit Loop(host::WebHost& machine) : machine_(machine) {}

  std::int64_t NextTimerDueMs() override { return ticks < due ? machine_.NowMs() : -1; }
  void RunDueTimers() override {
    ++ticks;
    shown_while_open = shown_while_open && BoxShows("Datei: karte.bmp nicht gefunden.");
    if (ticks == due && then) then();
  }
  void PaintMainWindow() override { ++paints; }
  void QuitRequested() override {
    ++quits;
    ending = true;
  }
  bool Ending() override { return ending; }

  int due = 0;
  void (*then)() = nullptr;
  int ticks = 0;
  int paints = 0;
  int quits = 0;
  bool ending = false;
  bool shown_while_open = true;

 private:
  host::WebHost& machine_;
};

TEST_F(WebHostTest, TheBoxKeepsTheClockGoingAndClosesOnItsKeysOrItsButton) {
  machine.CreateWindow();
  Waiting();
  const struct {
    const char* what;
    void (*then)();
    int quits;
  } closings[] = {
      {"Enter", [] { Key(0x0D); }, 0},
      {"Escape", [] { Key(0x1B); }, 0},
      {"Space", [] { Key(0x20); }, 0},
      {"its OK", [] { BoxOk(); }, 0},
      {"a request to end", [] { RequestToEnd(); }, 1},
  };
  for (const auto& closing : closings) {
    SCOPED_TRACE(closing.what);
    Loop loop(machine);
    loop.due = 3;
    loop.then = closing.then;
    // Waiting before the box: a paint for the application, and input the box keeps from it.
    push_input(4, 0, 0, 0, 0, 0);
    Press(10, 10);
    Key(0x41);
    machine.MessageBox("Datei: karte.bmp nicht gefunden.", "Fehler", &loop);
    EXPECT_EQ(loop.ticks, 3);
    EXPECT_EQ(loop.paints, 1);
    EXPECT_EQ(loop.quits, closing.quits);
    EXPECT_TRUE(loop.shown_while_open);
    EXPECT_FALSE(BoxShows("Datei"));
    // The window under the box is painted again; the withheld input is gone.
    const std::vector<Event> after = Waiting();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].kind, EventKind::Paint);
  }
}

TEST_F(WebHostTest, SoundFilesThatAreNoWaveAreNotPlayed) {
  EXPECT_FALSE(machine.PlaySound("/nirgends/jingle.wav"));
  machine.StopSound();
}

}  // namespace
