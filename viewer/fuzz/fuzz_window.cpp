// fuzz_window.cpp - libFuzzer target for the main window's message handler.
//
// Each input is a sequence of messages handed to main_window_proc through
// the stand-in of the seam (stand_in.h), after the creation message: opening
// files of any content (or a file that vanished), cancelling the dialog, the
// five commands and other command ids, size changes of any width and height
// (0 and 65535 included), scroll requests with codes 0 to 15 and any thumb,
// pointer movements and button presses and releases at any row, paints,
// wheel turns of any 16-bit rotation (vertical or horizontal, any key state,
// Shift and Ctrl among it: Ctrl with the vertical wheel zooms, about a
// pointer anywhere on the screen), key presses of the handled keys, of the
// zoom keys and of any other code, with Ctrl held or not,
// files of any content (or missing) dropped on the window or, as the first
// operation, named on the command line, other messages, messages delivered
// from the dialog's and the boxes' modal loops (the window's close and
// destruction and drops among them), and allocations made to fail.  The
// sequence ends with the window's destruction, by the message, by "E&xit",
// from inside a modal loop, or when the input runs out.
//
// After every message, nested ones included: the arrays are present as the
// state table allows, each with exactly sample_count elements, and the
// summary only with both, holding its spans; scroll_pos lies inside the
// plot's columns and the zoom level inside its range for the client width;
// the splitter flags are 0 or 1.  Every paint draws, step for step, the
// plot at one sample a column as it has always been drawn at level 0, and
// at the other levels the plot read from the arrays alone, without the
// summary (checked as each paint ends).  After an
// open the lower pane is a copy of the samples from the first sample on; a
// transform leaves the samples and the view alone and puts the library's
// result in the lower pane (with its memory refused: the box for memory and
// the earlier content); other messages
// change nothing.  A given file loads as from the dialog or is refused with
// a box that leaves the samples, the lower pane and the view alone.  A wheel
// turn or a key moves the view only, by its direction and at most a page a
// notch, a zoom request changes the level only by its direction, a level a
// notch, and the view with it as the anchoring rule says, and with no file
// shown they change nothing; after every operation the
// scroll box sits at the view's position.  Every drop is opened or released
// exactly once, and none that arrived inside a modal loop is opened.  A
// refusal (a vanished file, a malformed one, a refused allocation) gets its
// box and ends nothing.  After the destruction nothing stays allocated.
#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "load.h"
#include "alloc_watch.h"
#include "fuzz_check.h"
#include "reference_reader.h"
#include "scroll.h"
#include "stand_in.h"
#include "commands.h"
#include "state.h"
#include "texts.h"
#include "velkor.h"
#include "plot.h"
#include "window.h"
#include "zoom.h"

namespace {

constexpr int MAX_MESSAGES = 256;
constexpr int MAX_RAW_FILE = 512;
constexpr int MAX_GENERATED_COUNT = 3000;
// A count whose array the watched heap refuses (above ALLOC_WATCH_LIMIT).
constexpr int HUGE_COUNT = 20000000;
// Messages a modal loop delivers, at most.
constexpr int MAX_MODAL = 4;

enum dialog_choice {
    CANCEL,
    CHOOSE_FILE,
    CHOOSE_MISSING
};

// Where a given file's bytes come from.
enum given_source {
    GIVEN_RAW,
    GIVEN_GENERATED,
    GIVEN_MISSING,
    GIVEN_LAST = GIVEN_MISSING
};

// Drops delivered from a modal loop carry this bit, the others not, so that
// what became of each can be told apart.
constexpr plat_wparam MODAL_DROP = 0x10000;

const int HANDLED_KEYS[] = {KEY_LEFT,      KEY_RIGHT,    KEY_PAGE_UP,  KEY_PAGE_DOWN,
                            KEY_HOME,      KEY_END,      KEY_OEM_PLUS, KEY_ADD,
                            KEY_OEM_MINUS, KEY_SUBTRACT, KEY_0,        KEY_NUMPAD_0};
// The first six of them scroll, the others zoom with Ctrl.
constexpr int SCROLL_KEYS = 6;

enum op {
    OP_OPEN,
    OP_OPEN_GENERATED,
    OP_CANCEL,
    OP_OPEN_MISSING,
    OP_COMMAND,
    OP_ANY_COMMAND,
    OP_SIZE,
    OP_SCROLL,
    OP_MOUSE_MOVE,
    OP_BUTTON_DOWN,
    OP_BUTTON_UP,
    OP_PAINT,
    OP_FAIL_ALLOCATION,
    OP_OTHER_MESSAGE,
    OP_MODAL_MESSAGES,
    OP_DESTROY,
    OP_EXIT,
    OP_WHEEL,
    OP_KEY,
    OP_DROP,
    OP_COMMAND_LINE,
    OP_LAST = OP_COMMAND_LINE
};

const char *const OP_NAMES[] = {
    "open",        "open generated", "cancel",          "open vanished", "command",
    "any command", "size",           "scroll",          "mouse move",    "button down",
    "button up",   "paint",          "fail allocation", "other message", "modal messages",
    "destroy",     "exit",           "wheel",           "key",           "drop",
    "command line"};
static_assert(sizeof OP_NAMES / sizeof OP_NAMES[0] == OP_LAST + 1, "a name per operation");

// FUZZ_TRACE=1 in the environment prints each operation and the state after
// it, for reading what a crashing input does.
const bool TRACE = std::getenv("FUZZ_TRACE") != nullptr;

// What the checks need across a return to the exit point lives here.
struct run_record {
    int op;
    reference_file file; // the file being opened, as the reference reads it
    std::string text;    // its bytes
    float *samples_before;
    int count_before;
    std::vector<float> snapshot; // the samples before a transform
    std::vector<float> display_before;
    std::vector<window_message> dialog_loop; // what the next dialog's loop delivers
    plat_wparam next_drop;                   // the token of the next drop
};

run_record run;

bool same_floats(const float *a, const float *b, int n)
{
    return n <= 0 || std::memcmp(a, b, static_cast<std::size_t>(n) * sizeof(float)) == 0;
}

bool allowed_array(const float *array)
{
    return !array || __sanitizer_get_allocated_size(array) >=
                         static_cast<std::size_t>(state.sample_count) * sizeof(float);
}

// The state table: both arrays absent; display present and empty with
// samples absent (a first dialog cancelled); both present with
// sample_count elements; or, only while the open command's dialog or boxes
// run, samples present and display absent.
void check_state(bool in_modal)
{
    int n = state.sample_count;
    FUZZ_CHECK(n >= 0, "sample_count %d", n);
    FUZZ_CHECK(allowed_array(state.samples) && allowed_array(state.display),
               "an array smaller than its %d samples", n);
    if (!state.samples)
        FUZZ_CHECK(n == 0, "%d samples counted with none present", n);
    if (state.samples && !state.display)
        FUZZ_CHECK(in_modal, "samples present and display absent outside the open command");
    long long columns = plot_columns(n, state.zoom_level);
    FUZZ_CHECK(state.scroll_pos >= 0 && state.scroll_pos <= (columns > 0 ? columns - 1 : 0),
               "scroll_pos %d outside %lld columns of %d samples", state.scroll_pos, columns, n);
    FUZZ_CHECK(state.zoom_level >= lowest_zoom_level(n) &&
                   state.zoom_level <= highest_zoom_level(n, fake.client_width),
               "zoom level %d for %d samples in %d columns", state.zoom_level, n,
               fake.client_width);
    FUZZ_CHECK(!state.summary || (state.samples && state.display && n > 0 &&
                                  __sanitizer_get_allocated_size(state.summary) >=
                                      2 * summary_spans(n) * sizeof(value_span)),
               "a summary of %d samples", n);
    FUZZ_CHECK((state.hover_split == 0 || state.hover_split == 1) &&
                   (state.dragging == 0 || state.dragging == 1),
               "splitter flags %d %d", state.hover_split, state.dragging);
    FUZZ_CHECK(!state.dragging || state.hover_split, "a drag without hover_split");
    FUZZ_CHECK(state.client_height >= 0, "client_height %d", state.client_height);
}

void after_message(bool in_modal)
{
    if (!fake.destroyed)
        check_state(in_modal);
}

// The steps drawn and not yet checked; a paint nested in another one draws
// all of its steps before the outer one draws any.
std::vector<draw_step> drawn;

void take_step(bool line_to, int x, int y)
{
    drawn.push_back({line_to ? DRAW_LINE_TO : DRAW_MOVE_TO, x, y});
}

void add_step(void *context, draw_step step)
{
    static_cast<std::vector<draw_step> *>(context)->push_back(step);
}

bool same_steps(const draw_step *a, const std::vector<draw_step> &b)
{
    for (std::size_t i = 0; i < b.size(); i++)
        if (a[i].kind != b[i].kind || a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

// A paint draws nothing with an array absent and only the splitter line
// with no samples.  Otherwise, at level 0, the steps of the plot at one
// sample a column as they have always been (plot_geometry_until: a
// polyline from column 0 to the last sample or to the first column at or
// past the right edge); at the other levels the steps read from the arrays
// alone, without the summary.
void check_paint(int steps)
{
    FUZZ_CHECK(static_cast<std::size_t>(steps) <= drawn.size(), "%d steps counted, %zu drawn",
               steps, drawn.size());
    const draw_step *these = drawn.data() + (drawn.size() - static_cast<std::size_t>(steps));
    bool present = state.samples && state.display;
    int n = state.sample_count, p = state.scroll_pos, width = fake.client_width;
    if (!present) {
        FUZZ_CHECK(steps == 0, "a paint drew %d steps with an array absent", steps);
    } else if (n < 1) {
        FUZZ_CHECK(steps == 2, "a paint of no samples drew %d steps", steps);
    } else {
        long long columns = plot_columns(n, state.zoom_level);
        FUZZ_CHECK(p >= 0 && p < columns, "a paint drew from scroll_pos %d of %lld columns", p,
                   columns);
        std::vector<draw_step> want;
        if (state.zoom_level == 0)
            plot_geometry_until(width, width, state.client_height, state.split_ratio, p, n,
                                state.samples, state.display, add_step, &want);
        else
            plot_geometry_zoomed(width, width, state.client_height, state.split_ratio,
                                 state.zoom_level, p, n, {state.samples, nullptr},
                                 {state.display, nullptr}, add_step, &want);
        FUZZ_CHECK(want.size() == static_cast<std::size_t>(steps) && same_steps(these, want),
                   "a paint %d x %d at level %d from %d drew %d steps, not the %zu of the plot",
                   width, state.client_height, state.zoom_level, p, steps, want.size());
    }
    drawn.resize(drawn.size() - static_cast<std::size_t>(steps));
}

// Widths and heights: the ends of the 16-bit range as often as any value.
unsigned extent(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return 0;
    case 1: return 65535;
    case 2: return in.ConsumeIntegralInRange(0, 40);
    default: return in.ConsumeIntegral<std::uint16_t>();
    }
}

// A well-formed file (or one short of samples, or with a count beyond the
// heap, which its bytes cannot hold either), so that loads of many samples
// are common.
void generated_file(FuzzedDataProvider &in, std::string *text)
{
    int count;
    switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0: count = in.ConsumeIntegralInRange(-2, 2); break;
    case 1: count = in.ConsumeIntegralInRange(0, 40); break;
    case 2: count = in.ConsumeIntegralInRange(0, MAX_GENERATED_COUNT); break;
    case 3: count = HUGE_COUNT; break;
    default: count = in.ConsumeIntegral<int>(); break;
    }
    int values = count > 0 && count <= MAX_GENERATED_COUNT ? count : 0;
    if (values > 0 && in.ConsumeBool())
        values--;
    *text = std::to_string(count) + "\n";
    for (int i = 0; i < values; i++) {
        int v = in.ConsumeIntegral<std::int16_t>();
        int scale = in.remaining_bytes() ? in.ConsumeIntegralInRange(0, 3) : 0;
        char buf[32];
        static const double SCALES[] = {1.0, 1e-3, 1e6, 0.0};
        std::snprintf(buf, sizeof buf, "%g\n", v * SCALES[scale]);
        *text += buf;
    }
}

// The loaded samples are the file's as the reference reads them; `file`
// says which file, for the message.
void check_samples_as_read(const char *file)
{
    FUZZ_CHECK(run.file.complete && state.sample_count == run.file.count,
               "loaded %d samples from %s declaring %d", state.sample_count, file, run.file.count);
    for (int i = 0; i < state.sample_count; i++)
        FUZZ_CHECK(same_sample(state.samples[i], run.file.samples[i]),
                   "sample %d of %s reads %a, not %a", i, file, state.samples[i],
                   run.file.samples[i]);
}

void open_file(dialog_choice answer)
{
    run.samples_before = state.samples;
    run.count_before = state.sample_count;
    const char *path = MISSING_PATH;
    if (answer == CHOOSE_FILE) {
        const std::uint8_t *bytes = reinterpret_cast<const std::uint8_t *>(run.text.data());
        run.file = reference_read(bytes, run.text.size());
        path = fake_memory_file(bytes, run.text.size());
    }
    fake.dialog_answers.push_back({answer != CANCEL, path, run.dialog_loop});
    run.dialog_loop.clear();
    std::size_t boxes = fake.boxes.size();
    int failures = alloc_watch_state().failures;
    deliver_to_window(MSG_COMMAND, CMD_OPEN, 0);
    bool refused = fake.boxes.size() > boxes;
    bool memory_refused = alloc_watch_state().failures > failures;

    if (fake.destroyed) {
        // Destroyed inside the dialog or a box: the command neither keeps
        // nor brings back an array, whatever the dialog answered.
        FUZZ_CHECK(!state.samples && !state.display && state.sample_count == 0,
                   "arrays after a destruction inside the open command");
        return;
    }
    FUZZ_CHECK(answer != CHOOSE_MISSING || refused, "a vanished file was not refused");
    // Loaded, refused or cancelled: the lower pane shows the samples again,
    // from the first one on; only a first dialog whose empty display the
    // heap refused leaves none, with the box for memory.
    FUZZ_CHECK(state.display || (!state.samples && refused && memory_refused &&
                                 fake.boxes.back().caption == TEXT_CANNOT_ALLOCATE),
               "no display array after an open");
    FUZZ_CHECK(same_floats(state.display, state.samples, state.sample_count),
               "the display is not a copy of the samples after an open");
    FUZZ_CHECK(state.scroll_pos == 0, "scroll_pos %d after an open", state.scroll_pos);
    if (answer == CANCEL || refused) {
        // Refused as malformed, as vanished, or for memory where the heap
        // refused a block.
        const std::string &caption = refused ? fake.boxes.back().caption : "";
        FUZZ_CHECK(!refused ||
                       (answer == CHOOSE_MISSING ? caption == TEXT_CANNOT_OPEN_FILE
                                                 : caption == TEXT_BAD_DATA_FILE) ||
                       (memory_refused && caption == TEXT_CANNOT_ALLOCATE),
                   "a box on open");
        FUZZ_CHECK(state.samples == run.samples_before && state.sample_count == run.count_before,
                   "a cancelled or refused open changed the samples");
    } else {
        check_samples_as_read("a file");
    }
}

// What the lower pane must hold after a transform command: the transform
// of the samples, or, when its memory was refused, what it held before.
void expected_display(int command, bool refused, std::vector<float> *want)
{
    if (refused)
        return;
    int n = state.sample_count;
    const float *x = state.samples;
    alloc_watch_pause(true);
    if (command == CMD_HARTLEY) {
        want->assign(x, x + n);
        FUZZ_CHECK(fht(want->data(), n) == 0, "fht of %d samples", n);
    } else if (n >= 1) {
        auto run_spectrum = command == CMD_POWER_SPECTRUM ? spectr_har : argument_har;
        FUZZ_CHECK(run_spectrum(x, want->data(), n) == 0, "spectrum of %d samples", n);
    }
    alloc_watch_pause(false);
}

// A transform: the library's result in the lower pane, or, with its memory
// refused, the box for memory and the lower pane as it was (the box's loop
// may move the view, or destroy the window).
void transform(int command)
{
    float *before = state.samples;
    int count = state.sample_count, pos = state.scroll_pos;
    run.snapshot.assign(before, before ? before + count : before);
    run.display_before.assign(state.display, state.display ? state.display + count : nullptr);
    std::size_t boxes = fake.boxes.size();
    int failures = alloc_watch_state().failures;
    deliver_to_window(MSG_COMMAND, static_cast<plat_wparam>(command), 0);
    bool refused = alloc_watch_state().failures > failures;
    bool boxed = fake.boxes.size() > boxes;
    FUZZ_CHECK(refused == boxed, "command %d: memory %s, %s box", command,
               refused ? "refused" : "granted", boxed ? "a" : "no");
    FUZZ_CHECK(!boxed || fake.boxes[boxes].caption == TEXT_CANNOT_ALLOCATE,
               "command %d: the box of refused memory", command);
    if (fake.destroyed) {
        FUZZ_CHECK(boxed && !state.samples && !state.display && state.sample_count == 0,
                   "arrays after a destruction inside command %d", command);
        return;
    }
    FUZZ_CHECK(state.samples == before && state.sample_count == count &&
                   (!before || same_floats(before, run.snapshot.data(), count)),
               "command %d changed the samples", command);
    FUZZ_CHECK(state.scroll_pos == pos || (boxed && !fake.during_box.empty()),
               "command %d moved the view", command);
    if (!before || !state.display) {
        FUZZ_CHECK(same_floats(state.display, run.display_before.data(), state.display ? count : 0),
                   "command %d with no samples changed the display", command);
        return;
    }
    expected_display(command, refused, &run.display_before);
    FUZZ_CHECK(same_floats(state.display, run.display_before.data(), count),
               "command %d%s: the display is not what the library gives", command,
               refused ? " with its memory refused" : "");
}

void command(int id)
{
    if (id == CMD_OPEN)
        open_file(CANCEL);
    else if (id == CMD_EXIT)
        deliver_to_window(MSG_COMMAND, CMD_EXIT, 0);
    else
        transform(id);
}

bool same_view(const viewer_state &a, const viewer_state &b)
{
    return a.sample_count == b.sample_count && a.samples == b.samples && a.display == b.display &&
           a.scroll_pos == b.scroll_pos && a.scroll_max == b.scroll_max &&
           std::memcmp(&a.split_ratio, &b.split_ratio, sizeof a.split_ratio) == 0 &&
           a.client_height == b.client_height && a.hover_split == b.hover_split &&
           a.dragging == b.dragging && a.drag_start_y == b.drag_start_y && a.drag_y == b.drag_y &&
           a.wheel_rest == b.wheel_rest && a.zoom_level == b.zoom_level &&
           a.zoom_rest == b.zoom_rest && a.summary == b.summary &&
           std::strcmp(a.file_name, b.file_name) == 0;
}

void changes_nothing(plat_msg_id msg, plat_wparam wparam, plat_lparam lparam)
{
    viewer_state before = state;
    run.snapshot.assign(state.display,
                        state.display ? state.display + state.sample_count : nullptr);
    deliver_to_window(msg, wparam, lparam);
    FUZZ_CHECK(same_view(before, state), "message 0x%x (0x%llx) changed the state", msg,
               static_cast<unsigned long long>(wparam));
    FUZZ_CHECK(!state.display ||
                   same_floats(state.display, run.snapshot.data(), state.sample_count),
               "message 0x%x changed the display", msg);
}

// A message no handler takes changes nothing.
void other_message(FuzzedDataProvider &in)
{
    static const plat_msg_id handled[] = {
        MSG_CREATE,  MSG_DESTROY,    MSG_SIZE,        MSG_PAINT,       MSG_CLOSE,
        MSG_COMMAND, MSG_HSCROLL,    MSG_MOUSEMOVE,   MSG_LBUTTONDOWN, MSG_LBUTTONUP,
        MSG_KEYDOWN, MSG_MOUSEWHEEL, MSG_MOUSEHWHEEL, MSG_DROPFILES};
    plat_msg_id msg = in.ConsumeIntegral<std::uint16_t>();
    for (plat_msg_id h : handled)
        if (msg == h)
            return;
    plat_wparam wparam = in.ConsumeIntegral<plat_wparam>();
    changes_nothing(msg, wparam, in.ConsumeIntegral<plat_lparam>());
}

// What a modal loop delivers: repaints, size changes, pointer movements,
// scroll requests, the window's end, by a close from outside or by the
// destruction itself, files dropped meanwhile, and a notch of Ctrl with the
// wheel either way.
window_message modal_message(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0: return {MSG_PAINT, 0, 0};
    case 1: return {MSG_SIZE, 0, words(fake.client_width, fake.client_height)};
    case 2: return {MSG_MOUSEMOVE, 0, words(0, in.ConsumeIntegral<std::uint16_t>())};
    case 3: return {MSG_HSCROLL, in.ConsumeIntegralInRange(0u, 15u), 0};
    case 4: return {MSG_CLOSE, 0, 0};
    case 5: return {MSG_DESTROY, 0, 0};
    case 6: return {MSG_DROPFILES, MODAL_DROP | run.next_drop++, 0};
    default: {
        int delta = in.ConsumeBool() ? PLAT_WHEEL_DELTA : -PLAT_WHEEL_DELTA;
        return {MSG_MOUSEWHEEL,
                static_cast<plat_wparam>(words(PLAT_MK_CONTROL, static_cast<unsigned>(delta))),
                words(in.ConsumeIntegral<std::uint16_t>(), 0)};
    }
    }
}

void set_modal(FuzzedDataProvider &in, std::vector<window_message> *modal)
{
    modal->resize(in.ConsumeIntegralInRange(0, MAX_MODAL));
    for (window_message &m : *modal)
        m = modal_message(in);
}

// Every drop delivered so far was given up exactly once, and none that
// arrived while a dialog or a box was up was opened.
void check_drops(void)
{
    for (const seen_drop &d : fake.drops) {
        FUZZ_CHECK(d.released == 1, "drop 0x%llx released %d times",
                   static_cast<unsigned long long>(d.drop), d.released);
        FUZZ_CHECK(!(d.in_modal && d.opened), "drop 0x%llx taken while a dialog or box was up",
                   static_cast<unsigned long long>(d.drop));
    }
}

bool file_shown(const viewer_state &s)
{
    return s.samples && s.display;
}

// The bytes of a given file (run.text, run.file), or none for a missing one;
// the path that names it.
const char *given_path(FuzzedDataProvider &in, int source)
{
    run.file = reference_file();
    if (source == GIVEN_MISSING)
        return MISSING_PATH;
    if (source == GIVEN_RAW)
        run.text = in.ConsumeRandomLengthString(MAX_RAW_FILE);
    else
        generated_file(in, &run.text);
    const std::uint8_t *bytes = reinterpret_cast<const std::uint8_t *>(run.text.data());
    run.file = reference_read(bytes, run.text.size());
    return fake_memory_file(bytes, run.text.size());
}

// A file given on the command line or dropped: loaded as from the dialog,
// or refused with a box that leaves the samples, the lower pane and the view
// as they were (a missing file included: that is no fatal end here).
void given_file(FuzzedDataProvider &in, bool dropped)
{
    int source = in.ConsumeIntegralInRange(0, static_cast<int>(GIVEN_LAST));
    const char *path = given_path(in, source);
    viewer_state before = state;
    run.display_before.assign(state.display,
                              state.display ? state.display + state.sample_count : nullptr);
    std::size_t boxes = fake.boxes.size(), drops = fake.drops.size();
    int failures = alloc_watch_state().failures;
    if (dropped) {
        fake.drop_path = path;
        deliver_to_window(MSG_DROPFILES, run.next_drop++, 0);
        FUZZ_CHECK(fake.drops.size() > drops && fake.drops[drops].opened == 1,
                   "a drop with nothing up was not taken");
    } else {
        fake.has_argument = true;
        fake.argument = path;
        open_command_line_file(MAIN_WINDOW);
        check_state(false);
        FUZZ_CHECK(fake.argument_queries == 1, "the command line asked %d times",
                   fake.argument_queries);
    }
    if (fake.destroyed) {
        FUZZ_CHECK(!state.samples && !state.display && state.sample_count == 0,
                   "arrays after a destruction inside a given file's box");
        return;
    }
    bool refused = fake.boxes.size() > boxes;
    if (refused) {
        const std::string &caption = fake.boxes[boxes].caption;
        bool memory_refused = alloc_watch_state().failures > failures;
        FUZZ_CHECK(source == GIVEN_MISSING
                       ? caption == TEXT_CANNOT_OPEN_FILE
                       : caption == TEXT_BAD_DATA_FILE ||
                             (memory_refused && caption == TEXT_CANNOT_ALLOCATE),
                   "the box of a refused given file");
        // What the box's own loop delivers may move the view or the splitter.
        FUZZ_CHECK(state.samples == before.samples && state.sample_count == before.sample_count &&
                       state.display == before.display &&
                       (!fake.during_box.empty() || same_view(before, state)),
                   "a refused given file changed the state");
        FUZZ_CHECK(!state.display ||
                       same_floats(state.display, run.display_before.data(), state.sample_count),
                   "a refused given file changed the lower pane");
        return;
    }
    FUZZ_CHECK(source != GIVEN_MISSING, "a missing given file loaded");
    check_samples_as_read("a given file");
    FUZZ_CHECK(state.display && same_floats(state.display, state.samples, state.sample_count),
               "the lower pane is not a copy of a given file's samples");
    FUZZ_CHECK(state.scroll_pos == 0, "scroll_pos %d after a given file", state.scroll_pos);
}

// A wheel turn or a key moves the view and nothing else, a zoom request the
// view and the level; with no file shown they change nothing at all, not
// even by a repaint or the scroll box.  Returns the state from before.
viewer_state view_step(plat_msg_id msg, plat_wparam wparam, plat_lparam lparam, bool zooms,
                       bool *shown)
{
    viewer_state before = state;
    int invalidates = fake.invalidates, bar_pos = fake.bar_pos;
    run.snapshot.assign(state.display,
                        state.display ? state.display + state.sample_count : nullptr);
    deliver_to_window(msg, wparam, lparam);
    viewer_state moved = before;
    *shown = file_shown(before);
    if (*shown) {
        moved.scroll_pos = state.scroll_pos;
        if (zooms) {
            // The new range may show or hide the bar, and the paint of the
            // size change that follows sets the client height.
            moved.zoom_level = state.zoom_level;
            moved.scroll_max = state.scroll_max;
            moved.client_height = state.client_height;
            if (msg != MSG_KEYDOWN)
                moved.zoom_rest = state.zoom_rest;
        } else if (msg != MSG_KEYDOWN) {
            moved.wheel_rest = state.wheel_rest;
        }
    }
    FUZZ_CHECK(same_view(moved, state), "message 0x%x (0x%llx) changed %s", msg,
               static_cast<unsigned long long>(wparam),
               *shown ? "more than the view" : "the state with no file shown");
    FUZZ_CHECK(*shown || (fake.invalidates == invalidates && fake.bar_pos == bar_pos),
               "message 0x%x with no file shown repainted or set the scroll box", msg);
    FUZZ_CHECK(!state.display ||
                   same_floats(state.display, run.snapshot.data(), state.sample_count),
               "message 0x%x changed the lower pane", msg);
    return before;
}

// Where `steps` zoom steps (negative: in) about client column x take the
// view from `before`: a level a step, held within the level's range, and
// the view's column by the anchoring rule.
void expected_zoom(const viewer_state &before, int steps, int x, int *level, int *first)
{
    int n = before.sample_count, width = fake.client_width;
    int lowest = lowest_zoom_level(n), highest = highest_zoom_level(n, width);
    x = std::max(0, std::min(x, width - 1));
    *level = before.zoom_level;
    *first = before.scroll_pos;
    for (int i = 0; i < std::abs(steps); i++) {
        int to = std::max(lowest, std::min(highest, *level + (steps > 0 ? 1 : -1)));
        if (to == *level)
            break;
        *first = zoomed_first(*first, x, *level, to, n, width);
        *level = to;
    }
}

void check_zoom(const viewer_state &before, int level, int first, const char *what)
{
    FUZZ_CHECK(state.zoom_level == level && state.scroll_pos == first,
               "%s from level %d at %d: level %d at %d, not level %d at %d", what,
               before.zoom_level, before.scroll_pos, state.zoom_level, state.scroll_pos, level,
               first);
    FUZZ_CHECK(state.zoom_level == before.zoom_level || fake.bar_pos == state.scroll_pos,
               "%s left the scroll box at %d", what, fake.bar_pos);
}

// Ctrl with the wheel: a level a whole notch, what is left of a notch
// carried over in the same direction, about the pointer.
void zoom_wheel(const viewer_state &before, int delta, int screen_x)
{
    int rest = before.zoom_rest;
    if ((delta > 0 && rest < 0) || (delta < 0 && rest > 0))
        rest = 0;
    int steps = -(rest + delta) / PLAT_WHEEL_DELTA;
    int level, first;
    expected_zoom(before, steps, screen_x - fake.client_left, &level, &first);
    check_zoom(before, level, first, "Ctrl with the wheel");
}

// One notch a page request, in the wheel's direction; what is left of a
// notch carries over, so a turn of d moves at most ceil(|d| / notch) pages.
// The direction is checked from a position the bar's range still covers (a
// range as old as the last paint may not).  With Ctrl the vertical wheel
// zooms instead.
void wheel(FuzzedDataProvider &in)
{
    bool horizontal = in.ConsumeBool();
    unsigned keys = in.ConsumeIntegral<std::uint16_t>();
    int delta = in.ConsumeIntegral<std::int16_t>();
    plat_wparam wparam = static_cast<plat_wparam>(
        words(keys, static_cast<unsigned>(delta), in.ConsumeIntegral<std::uint32_t>()));
    int screen_x = in.ConsumeIntegral<std::int16_t>();
    bool zooms = !horizontal && (keys & PLAT_MK_CONTROL);
    bool shown;
    viewer_state before = view_step(horizontal ? MSG_MOUSEHWHEEL : MSG_MOUSEWHEEL, wparam,
                                    words(static_cast<unsigned>(screen_x), 0), zooms, &shown);
    if (shown && zooms)
        zoom_wheel(before, delta, screen_x);
    if (!shown || zooms || before.scroll_pos > before.scroll_max)
        return;
    int towards_end = horizontal ? delta : -delta, moved = state.scroll_pos - before.scroll_pos;
    long long notches = (std::abs(towards_end) + PLAT_WHEEL_DELTA - 1) / PLAT_WHEEL_DELTA;
    FUZZ_CHECK(towards_end > 0   ? moved >= 0
               : towards_end < 0 ? moved <= 0
                                 : moved == 0,
               "a wheel turn of %d moved the view by %d", towards_end, moved);
    FUZZ_CHECK(std::abs(moved) <= notches * SCROLL_PAGE, "a wheel turn of %d moved the view by %d",
               towards_end, moved);
}

// With Ctrl, Plus zooms in a level, Minus out a level, about the left edge,
// and 0 goes back to level 0.  Left and Page Up step back by a line and a
// page, Home goes to the start; Right, Page Down and End never go back from
// a position in the bar's range, and End goes to its last position, Ctrl or
// not.  Other keys change nothing.
void key(FuzzedDataProvider &in)
{
    const int *handled_end = std::end(HANDLED_KEYS);
    int code = in.ConsumeBool() ? HANDLED_KEYS[in.ConsumeIntegralInRange<std::size_t>(
                                      0, sizeof HANDLED_KEYS / sizeof HANDLED_KEYS[0] - 1)]
                                : static_cast<int>(in.ConsumeIntegral<std::uint32_t>());
    fake.control_down = in.ConsumeBool();
    const int *found = std::find(std::begin(HANDLED_KEYS), handled_end, code);
    bool scrolls = found < HANDLED_KEYS + SCROLL_KEYS;
    bool zooms = found != handled_end && !scrolls && fake.control_down;
    bool shown;
    viewer_state before = view_step(MSG_KEYDOWN, static_cast<plat_wparam>(code), 0, zooms, &shown);
    fake.control_down = false;
    int p = before.scroll_pos, now = state.scroll_pos;
    if (shown && zooms) {
        int level, first;
        int steps = code == KEY_0 || code == KEY_NUMPAD_0     ? -before.zoom_level
                    : code == KEY_OEM_PLUS || code == KEY_ADD ? -1
                                                              : 1;
        expected_zoom(before, steps, 0, &level, &first);
        check_zoom(before, level, first, "a zoom key");
        return;
    }
    if (!shown || !scrolls) {
        FUZZ_CHECK(now == p, "key 0x%x moved the view from %d to %d", code, p, now);
        return;
    }
    long long columns = plot_columns(before.sample_count, before.zoom_level);
    int last = static_cast<int>(std::max(0LL, std::min<long long>(before.scroll_max, columns - 1)));
    switch (code) {
    case KEY_LEFT: FUZZ_CHECK(now == std::max(p - 1, 0), "Left from %d to %d", p, now); break;
    case KEY_PAGE_UP:
        FUZZ_CHECK(now == std::max(p - SCROLL_PAGE, 0), "Page Up from %d to %d", p, now);
        break;
    case KEY_HOME: FUZZ_CHECK(now == 0, "Home to %d", now); break;
    case KEY_END: FUZZ_CHECK(now == last, "End to %d, not %d", now, last); break;
    default:
        FUZZ_CHECK(p > before.scroll_max || (now >= p && now - p <= SCROLL_PAGE),
                   "key 0x%x from %d to %d", code, p, now);
        break;
    }
}

void one_message(FuzzedDataProvider &in, bool first)
{
    run.op = in.ConsumeIntegralInRange(0, static_cast<int>(OP_LAST));
    switch (run.op) {
    case OP_OPEN:
        run.text = in.ConsumeRandomLengthString(MAX_RAW_FILE);
        open_file(CHOOSE_FILE);
        break;
    case OP_OPEN_GENERATED:
        generated_file(in, &run.text);
        open_file(CHOOSE_FILE);
        break;
    case OP_CANCEL: open_file(CANCEL); break;
    case OP_OPEN_MISSING: open_file(CHOOSE_MISSING); break;
    case OP_COMMAND: command(in.ConsumeIntegralInRange(0, 4)); break;
    case OP_ANY_COMMAND: {
        // Only the whole parameter 0 to 4 is a command.
        plat_wparam id = in.ConsumeIntegral<plat_wparam>();
        if (id <= CMD_PHASE_SPECTRUM)
            command(static_cast<int>(id));
        else
            changes_nothing(MSG_COMMAND, id, 0);
        break;
    }
    case OP_SIZE: {
        int width = static_cast<int>(extent(in));
        resize_fake(width, static_cast<int>(extent(in)));
        deliver_to_window(MSG_SIZE, 0, words(fake.client_width, fake.client_height));
        break;
    }
    case OP_SCROLL: {
        unsigned code = in.ConsumeIntegralInRange(0u, 15u);
        unsigned thumb = in.ConsumeIntegral<std::uint16_t>();
        fake.use_full_thumb = in.ConsumeBool();
        fake.full_thumb = in.ConsumeIntegral<int>();
        deliver_to_window(
            MSG_HSCROLL,
            static_cast<plat_wparam>(words(code, thumb, in.ConsumeIntegral<std::uint32_t>())), 0);
        break;
    }
    case OP_MOUSE_MOVE:
    case OP_BUTTON_DOWN: {
        unsigned x = in.ConsumeIntegral<std::uint16_t>(), y = in.ConsumeIntegral<std::uint16_t>();
        deliver_to_window(run.op == OP_MOUSE_MOVE ? MSG_MOUSEMOVE : MSG_LBUTTONDOWN, 0,
                          words(x, y));
        break;
    }
    case OP_BUTTON_UP: deliver_to_window(MSG_LBUTTONUP, 0, 0); break;
    case OP_PAINT: deliver_to_window(MSG_PAINT, 0, 0); break;
    case OP_FAIL_ALLOCATION: alloc_watch_fail_at(in.ConsumeIntegralInRange(1, 3)); break;
    case OP_OTHER_MESSAGE: other_message(in); break;
    case OP_MODAL_MESSAGES:
        set_modal(in, in.ConsumeBool() ? &run.dialog_loop : &fake.during_box);
        break;
    case OP_DESTROY: deliver_to_window(MSG_DESTROY, 0, 0); break;
    case OP_EXIT:
        deliver_to_window(MSG_COMMAND, CMD_EXIT, 0);
        FUZZ_CHECK(fake.destroyed, "\"E&xit\" did not destroy the window");
        break;
    case OP_WHEEL: wheel(in); break;
    case OP_KEY: key(in); break;
    case OP_DROP: given_file(in, true); break;
    case OP_COMMAND_LINE:
        // The entry function asks for it once, before the first message the
        // loop fetches; later in the sequence the same file comes as a drop.
        given_file(in, !first);
        break;
    }
    if (TRACE)
        std::fprintf(stderr,
                     "%-16s count %d scroll_pos %d scroll_max %d split %g height %d "
                     "client %dx%d boxes %d drawn %d\n",
                     OP_NAMES[run.op], state.sample_count, state.scroll_pos, state.scroll_max,
                     state.split_ratio, state.client_height, fake.client_width, fake.client_height,
                     static_cast<int>(fake.boxes.size()), fake.drawing_paints);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    state = viewer_state();
    state.main_window = MAIN_WINDOW;
    state.cursor_resize = plat_load_cursor(PLAT_CURSOR_SIZENS);
    state.cursor_arrow = plat_load_cursor(PLAT_CURSOR_ARROW);
    reset_fake(main_window_proc);
    fake.record = false;
    resize_fake(300, 200);
    fake.after_message = after_message;
    fake.paint_ended = check_paint;
    fake.step_drawn = take_step;
    drawn.clear();
    run.dialog_loop.clear();
    run.op = -1;
    run.file = reference_file();
    run.next_drop = 1;

    alloc_watch_start();
    deliver_to_window(MSG_CREATE, 0, 0);
    for (int i = 0; i < MAX_MESSAGES && in.remaining_bytes() > 0 && !fake.destroyed; i++) {
        one_message(in, i == 0);
        check_drops();
        FUZZ_CHECK(fake.destroyed || !file_shown(state) || fake.bar_pos == state.scroll_pos,
                   "the scroll box at %d, the view at %d", fake.bar_pos, state.scroll_pos);
    }
    if (!fake.destroyed)
        deliver_to_window(MSG_DESTROY, 0, 0);
    FUZZ_CHECK(!state.samples && !state.display, "arrays left after the destruction");
    FUZZ_CHECK(fake.quit_posted && fake.quit_code == 0, "no quit message with 0");
    fake.after_message = nullptr;
    fake.paint_ended = nullptr;
    fake.step_drawn = nullptr;
    int held = alloc_watch_state().held;
    alloc_watch_stop();
    FUZZ_CHECK(held == 0, "%d blocks left allocated", held);
    return 0;
}
