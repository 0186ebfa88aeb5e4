// scroll_test.cpp - scroll requests, size changes and the splitter drag.
#include "scroll.h"

#include "state.h"
#include "support.h"

namespace {

using steps = std::vector<std::string>;

class scroll_test : public viewer_test {
  protected:
    // Loads `count` samples into a client area `width` wide and paints, so
    // that scroll_max is count - width.
    void load_and_paint(int count, int width)
    {
        fake.client_width = width;
        std::vector<float> values(count);
        for (int i = 0; i < count; i++)
            values[i] = static_cast<float>(i % 7);
        load(values);
        paint();
        fake.log.clear();
    }
    void scroll(int code, int thumb = 0)
    {
        send(MSG_HSCROLL, static_cast<plat_wparam>(code) | (static_cast<plat_wparam>(thumb) << 16));
    }
    void move(int y)
    {
        send(MSG_MOUSEMOVE, 0, words(17, y));
    }
    void press(int y)
    {
        send(MSG_LBUTTONDOWN, 1, words(17, y));
    }
    void release()
    {
        send(MSG_LBUTTONUP, 0, words(17, 0));
    }
};

struct scroll_case {
    int code, from, to;
};

TEST_F(scroll_test, requests_with_scroll_max_25)
{
    load_and_paint(100, 75);
    ASSERT_EQ(state.scroll_max, 25);
    const scroll_case cases[] = {
        {SCROLL_PAGERIGHT, 14, 24}, {SCROLL_PAGERIGHT, 15, 25},     {SCROLL_PAGERIGHT, 20, 25},
        {SCROLL_PAGELEFT, 25, 15},  {SCROLL_PAGELEFT, 11, 1},       {SCROLL_PAGELEFT, 10, 0},
        {SCROLL_LINERIGHT, 24, 25}, {SCROLL_LINERIGHT, 25, 25},     {SCROLL_LINELEFT, 5, 4},
        {SCROLL_LINELEFT, 0, 0},    {SCROLL_THUMBPOSITION, 13, 13}, {SCROLL_LEFT, 13, 13},
        {SCROLL_RIGHT, 13, 13},     {SCROLL_ENDSCROLL, 13, 13},     {9, 13, 13},
        {SCROLL_THUMBTRACK, 3, 30}, // the carried position, unchecked against scroll_max
    };
    for (const scroll_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " from " << c.from);
        scroll(SCROLL_THUMBTRACK, c.from);
        ASSERT_EQ(state.scroll_pos, c.from);
        fake.log.clear();
        scroll(c.code, 30);
        EXPECT_EQ(state.scroll_pos, c.to);
        // Set again and repainted whatever the code.
        EXPECT_EQ(fake.log,
                  (steps{"scroll_pos " + std::to_string(c.to), "invalidate", fake.log.back()}));
        EXPECT_EQ(fake.log.back().rfind("default 0x114 ", 0), 0u);
    }
}

// The viewer hands the platform the 16-bit thumb of the request's high word
// (bits above it ignored) and moves to the position the platform answers,
// which may lie beyond 65535.
TEST_F(scroll_test, thumb_comes_from_the_high_word)
{
    load_and_paint(70000, 100);
    send(MSG_HSCROLL, SCROLL_THUMBTRACK | (0x1234u << 16) | (0xABCDull << 32 & ~plat_wparam{0}));
    EXPECT_EQ(state.scroll_pos, 0x1234);
    fake.use_full_thumb = true;
    fake.full_thumb = 66000;
    scroll(SCROLL_THUMBTRACK, 66000 - 65536);
    EXPECT_EQ(fake.thumbs_asked, (std::vector<int>{0x1234, 66000 - 65536}));
    EXPECT_EQ(state.scroll_pos, 66000);
    // Only the tracking code asks.
    scroll(SCROLL_THUMBPOSITION, 5);
    EXPECT_EQ(fake.thumbs_asked.size(), 2u);
    EXPECT_EQ(state.scroll_pos, 66000);
}

struct size_case {
    int count, from, width, to;
};

TEST_F(scroll_test, size_changes_keep_the_view_in_the_samples)
{
    const size_case cases[] = {
        {1000, 900, 300, 700},
        {1000, 500, 300, 500},
        {200, 0, 300, 0},
        {1000, 999, 0, 999},
    };
    for (const size_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " samples from " << c.from);
        load_and_paint(c.count, 50);
        scroll(SCROLL_THUMBTRACK, c.from);
        ASSERT_EQ(state.scroll_pos, c.from);
        fake.client_width = c.width;
        fake.log.clear();
        EXPECT_EQ(send(MSG_SIZE, 0, words(c.width, fake.client_height)), DEFAULT_RESULT);
        EXPECT_EQ(state.scroll_pos, c.to);
        ASSERT_GE(fake.log.size(), 3u);
        // The position is set, then the window painted within the handler.
        EXPECT_EQ(fake.log[0], "scroll_pos " + std::to_string(c.to));
        EXPECT_EQ(fake.log[1], "begin_paint");
        EXPECT_EQ(fake.log.back().rfind("default 0x5 ", 0), 0u);
    }
}

TEST_F(scroll_test, without_a_file)
{
    state.scroll_pos = 0;
    EXPECT_EQ(send(MSG_SIZE, 0, words(300, 200)), DEFAULT_RESULT);
    EXPECT_EQ(fake.log,
              (steps{"scroll_pos 0", "begin_paint", "end_paint", "default 0x5 0x0 0xc8012c"}));
    fake.log.clear();
    for (int code : {SCROLL_LINERIGHT, SCROLL_PAGERIGHT, SCROLL_THUMBTRACK}) {
        scroll(code, 7);
        EXPECT_EQ(state.scroll_pos, 0);
    }
    EXPECT_EQ(log_lines("invalidate").size(), 3u);
    EXPECT_EQ(log_lines("scroll_pos"), (steps{"scroll_pos 0", "scroll_pos 0", "scroll_pos 0"}));

    fake.log.clear();
    state.client_height = 400;
    move(200);
    EXPECT_EQ(state.hover_split, 0);
    state.dragging = 1;
    press(200);
    EXPECT_EQ(state.dragging, 0);
    EXPECT_EQ(state.split_ratio, 0.5f);
    EXPECT_EQ(fake.log.size(), 2u); // default processing only
}

TEST_F(scroll_test, view_stays_in_a_smaller_file_before_its_first_paint)
{
    load_and_paint(100, 75); // scroll_max 25 until the next paint
    open(data_file("small.dat", {1, 2, 3}));
    for (int i = 0; i < 5; i++)
        scroll(SCROLL_LINERIGHT);
    EXPECT_EQ(state.scroll_pos, 2);
    scroll(SCROLL_PAGELEFT);
    scroll(SCROLL_PAGERIGHT);
    EXPECT_EQ(state.scroll_pos, 2);
    scroll(SCROLL_THUMBTRACK, 20);
    EXPECT_EQ(state.scroll_pos, 2);
    // Painting hides the bar; the size change that follows brings the view
    // home.
    paint();
    EXPECT_EQ(state.scroll_max, 3 - 75);
    EXPECT_EQ(state.scroll_pos, 0);
    // A page right with scroll_max negative stays at the first sample.
    scroll(SCROLL_PAGERIGHT);
    EXPECT_EQ(state.scroll_pos, 0);
}

// --- the wheel and the keys ---------------------------------------------------

// A wheel message: `notches` (PLAT_WHEEL_DELTA each, signed as the platform
// gives them) in the high word, the key state in the low one.
plat_wparam wheel(int delta, unsigned keys = 0)
{
    return (static_cast<plat_wparam>(static_cast<uint16_t>(delta)) << 16) | keys;
}

struct input_case {
    const char *what;
    plat_msg_id msg;
    plat_wparam wparam;
    int from, to;
};

const int NOTCH = PLAT_WHEEL_DELTA;

// With 100 samples in 75 columns, scroll_max is 25 and a page is 10.
const input_case INPUT_CASES[] = {
    {"wheel towards the user", MSG_MOUSEWHEEL, wheel(-NOTCH), 0, 10},
    {"wheel towards the user near the end", MSG_MOUSEWHEEL, wheel(-NOTCH), 20, 25},
    {"wheel towards the user at the end", MSG_MOUSEWHEEL, wheel(-NOTCH), 25, 25},
    {"wheel away from the user", MSG_MOUSEWHEEL, wheel(NOTCH), 25, 15},
    {"wheel away from the user near the start", MSG_MOUSEWHEEL, wheel(NOTCH), 5, 0},
    {"wheel away from the user at the start", MSG_MOUSEWHEEL, wheel(NOTCH), 0, 0},
    {"two notches at once", MSG_MOUSEWHEEL, wheel(-2 * NOTCH), 0, 20},
    {"Shift and wheel towards the user", MSG_MOUSEWHEEL, wheel(-NOTCH, PLAT_MK_SHIFT), 3, 13},
    {"Shift and wheel away from the user", MSG_MOUSEWHEEL, wheel(NOTCH, PLAT_MK_SHIFT), 13, 3},
    {"horizontal wheel right", MSG_MOUSEHWHEEL, wheel(NOTCH), 0, 10},
    {"horizontal wheel right at the end", MSG_MOUSEHWHEEL, wheel(NOTCH), 25, 25},
    {"horizontal wheel left", MSG_MOUSEHWHEEL, wheel(-NOTCH), 12, 2},
    {"horizontal wheel left at the start", MSG_MOUSEHWHEEL, wheel(-NOTCH), 0, 0},
    {"Left", MSG_KEYDOWN, KEY_LEFT, 5, 4},
    {"Left at the start", MSG_KEYDOWN, KEY_LEFT, 0, 0},
    {"Right", MSG_KEYDOWN, KEY_RIGHT, 24, 25},
    {"Right at the end", MSG_KEYDOWN, KEY_RIGHT, 25, 25},
    {"Page Up", MSG_KEYDOWN, KEY_PAGE_UP, 11, 1},
    {"Page Up near the start", MSG_KEYDOWN, KEY_PAGE_UP, 4, 0},
    {"Page Down", MSG_KEYDOWN, KEY_PAGE_DOWN, 14, 24},
    {"Page Down near the end", MSG_KEYDOWN, KEY_PAGE_DOWN, 16, 25},
    {"Home", MSG_KEYDOWN, KEY_HOME, 13, 0},
    {"End", MSG_KEYDOWN, KEY_END, 3, 25},
};

TEST_F(scroll_test, wheel_and_keys_with_scroll_max_25)
{
    load_and_paint(100, 75);
    ASSERT_EQ(state.scroll_max, 25);
    for (const input_case &c : INPUT_CASES) {
        SCOPED_TRACE(c.what);
        scroll(SCROLL_THUMBTRACK, c.from);
        ASSERT_EQ(state.scroll_pos, c.from);
        fake.log.clear();
        EXPECT_EQ(send(c.msg, c.wparam), DEFAULT_RESULT);
        EXPECT_EQ(state.scroll_pos, c.to);
        // Through the scroll handling: the bar's box set, then a repaint,
        // for each request; then the default processing.
        steps lines = fake.log;
        ASSERT_FALSE(lines.empty());
        lines.pop_back();
        ASSERT_EQ(lines.size() % 2, 0u);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[lines.size() - 2], "scroll_pos " + std::to_string(c.to));
        for (size_t i = 0; i < lines.size(); i += 2) {
            EXPECT_EQ(lines[i].rfind("scroll_pos ", 0), 0u);
            EXPECT_EQ(lines[i + 1], "invalidate");
        }
    }
}

TEST_F(scroll_test, wheel_turns_short_of_a_notch_add_up_by_direction)
{
    load_and_paint(100, 75);
    send(MSG_MOUSEWHEEL, wheel(-NOTCH / 2));
    EXPECT_EQ(state.scroll_pos, 0);
    EXPECT_TRUE(log_lines("scroll_pos").empty());
    send(MSG_MOUSEWHEEL, wheel(-NOTCH / 2));
    EXPECT_EQ(state.scroll_pos, 10);
    // Half a notch towards the end, then half the other way: the change of
    // direction drops the first half, so nothing moves.
    send(MSG_MOUSEWHEEL, wheel(-NOTCH / 2));
    send(MSG_MOUSEWHEEL, wheel(NOTCH / 2));
    EXPECT_EQ(state.scroll_pos, 10);
    send(MSG_MOUSEWHEEL, wheel(NOTCH / 2));
    EXPECT_EQ(state.scroll_pos, 0);
    // The horizontal wheel counts with the vertical one: right is towards
    // the end, as the vertical wheel turned towards the user.
    send(MSG_MOUSEWHEEL, wheel(-NOTCH / 2));
    send(MSG_MOUSEHWHEEL, wheel(NOTCH / 2));
    EXPECT_EQ(state.scroll_pos, 10);
}

TEST_F(scroll_test, wheel_and_keys_do_nothing_without_a_file_shown)
{
    const int others[] = {0x26, 0x28, 'A', 0x0D}; // Up, Down, A, Enter
    auto all_do_nothing = [&](const char *when) {
        SCOPED_TRACE(when);
        for (const input_case &c : INPUT_CASES) {
            fake.log.clear();
            send(c.msg, c.wparam);
            EXPECT_EQ(fake.log.size(), 1u) << c.what; // the default processing only
        }
    };
    all_do_nothing("before any file");
    EXPECT_EQ(state.scroll_pos, 0);

    load_and_paint(100, 75);
    scroll(SCROLL_THUMBTRACK, 13);
    // The open dialog's loop: the lower pane is released while it runs.
    std::vector<window_message> during;
    for (const input_case &c : INPUT_CASES)
        during.push_back({c.msg, c.wparam, 0});
    fake.log.clear();
    cancel_open(during);
    EXPECT_TRUE(log_lines("scroll_pos").size() == 1u) << "only the open command's own";

    // Keys that are not scroll keys, with a file shown.
    scroll(SCROLL_THUMBTRACK, 13);
    for (int key : others) {
        fake.log.clear();
        send(MSG_KEYDOWN, static_cast<plat_wparam>(key));
        EXPECT_EQ(state.scroll_pos, 13);
        EXPECT_EQ(fake.log.size(), 1u) << key;
    }
}

struct zone_case {
    int height, y;
    bool over;
};

TEST(over_splitter, grab_zone)
{
    const zone_case cases[] = {
        {400, 198, false}, {400, 199, true}, {400, 200, true}, {400, 201, true},  {400, 202, false},
        {401, 198, false}, {401, 199, true}, {401, 202, true}, {401, 203, false},
    };
    for (const zone_case &c : cases)
        EXPECT_EQ(over_splitter(c.y, c.height, 0.5f), c.over) << c.height << " " << c.y;
}

TEST_F(scroll_test, hovering_switches_the_class_cursor)
{
    fake.client_height = 400;
    load_and_paint(10, 300);
    state.cursor_resize = plat_load_cursor(PLAT_CURSOR_SIZENS);
    state.cursor_arrow = plat_load_cursor(PLAT_CURSOR_ARROW);
    fake.log.clear();
    const int path[] = {198, 199, 201, 202, 202};
    for (int y : path)
        move(y);
    EXPECT_EQ(log_lines("class_cursor"),
              (steps{"class_cursor arrow", "class_cursor resize", "class_cursor resize",
                     "class_cursor arrow", "class_cursor arrow"}));
    EXPECT_TRUE(log_lines("invalidate").empty());
    EXPECT_EQ(state.hover_split, 0);
}

class drag_test : public scroll_test {
  protected:
    void SetUp() override
    {
        scroll_test::SetUp();
        fake.client_height = 400;
        load_and_paint(4, 300);
        ASSERT_EQ(state.client_height, 400);
    }
    int splitter_row()
    {
        fake.log.clear();
        paint();
        steps s = draw_steps();
        return std::stoi(s.at(0).substr(s.at(0).rfind(' ') + 1));
    }
};

TEST_F(drag_test, drag_moves_by_the_pointer_travel)
{
    move(201);
    EXPECT_EQ(state.hover_split, 1);
    press(201);
    EXPECT_EQ(state.dragging, 1);
    EXPECT_EQ(state.drag_start_y, 201);
    EXPECT_EQ(state.drag_start_ratio, 0.5f);
    fake.log.clear();
    move(251);
    EXPECT_EQ(state.split_ratio, 0.625f);
    EXPECT_EQ(state.drag_y, 251);
    EXPECT_EQ(log_lines("invalidate").size(), 1u);
    EXPECT_EQ(splitter_row(), 250);
    move(201);
    EXPECT_EQ(state.split_ratio, 0.5f);
    release();
    EXPECT_EQ(state.dragging, 0);
    EXPECT_EQ(state.hover_split, 1);
}

// Drags whose start, client_height x drag_start_ratio, is no whole number.
// Each ratio was worked out from the pointer's travel in double precision,
// (h x r - press + move) / h, and rounded to a float once; forming it in
// float, or from the press's truncated row, gives another float in every
// case.  A row at or above 0x8000 is the unsigned high word.
struct drag_case {
    const char *name;
    int height;
    float start_ratio;
    int press, to;
    float ratio;
};

TEST_F(scroll_test, drags_from_a_start_between_rows)
{
    const drag_case cases[] = {
        {"401 rows, half way", 401, 0.5f, 200, 250, 0.6246882677078247f},
        {"333 rows at 0.3, down", 333, 0.3f, 99, 149, 0.45015016198158264f},
        {"333 rows at 0.3, to row 0", 333, 0.3f, 99, 0, 0.002702714642509818f},
        {"333 rows at 0.3, to the last row", 333, 0.3f, 99, 332, 0.9996997117996216f},
        {"333 rows at 0.3, to row 0xFFF0", 333, 0.3f, 99, 0xFFF0, 196.75946044921875f},
    };
    for (const drag_case &c : cases) {
        SCOPED_TRACE(c.name);
        fake.client_height = c.height;
        load_and_paint(4, 300);
        ASSERT_EQ(state.client_height, c.height);
        state.split_ratio = c.start_ratio;
        move(c.press);
        press(c.press);
        ASSERT_EQ(state.dragging, 1);
        move(c.to);
        EXPECT_EQ(state.drag_y, c.to);
        EXPECT_EQ(state.split_ratio, c.ratio);
        release();
        state.split_ratio = INITIAL_SPLIT_RATIO;
    }
}

TEST_F(drag_test, drag_beyond_the_ends_is_not_clamped)
{
    move(201);
    press(201);
    move(0);
    EXPECT_EQ(state.split_ratio, -0.0025f);
    EXPECT_EQ(splitter_row(), 0);
    EXPECT_TRUE(over_splitter(0, 400, state.split_ratio));
    release();

    state.split_ratio = 0.5f;
    move(199);
    press(199);
    move(399);
    EXPECT_EQ(state.split_ratio, 1.0f);
    fake.log.clear();
    paint();
    std::vector<int> ys;
    for (const std::string &line : draw_steps())
        ys.push_back(std::stoi(line.substr(line.rfind(' ') + 1)));
    ASSERT_EQ(ys.size(), 14u);
    EXPECT_EQ(ys[0], 400);
    // The lower pane has a height factor of 0: all of it on its base line.
    EXPECT_EQ(std::vector<int>(ys.begin() + 8, ys.end()), std::vector<int>(6, 400));
}

TEST_F(drag_test, drag_with_no_client_rows_keeps_the_line_reachable)
{
    fake.client_height = 0; // minimised
    paint();
    ASSERT_EQ(state.client_height, 0);
    move(0);
    press(0);
    ASSERT_EQ(state.dragging, 1);
    move(1);
    move(300);
    EXPECT_EQ(state.split_ratio, 0.5f);
    release();
    fake.client_height = 400;
    paint();
    move(200);
    EXPECT_EQ(state.hover_split, 1);
    press(200);
    move(300);
    EXPECT_EQ(state.split_ratio, 0.75f);
}

TEST_F(drag_test, drag_continues_after_a_release_outside)
{
    move(200);
    press(200);
    // The release happened outside: no button-up arrives.
    move(300);
    EXPECT_EQ(state.dragging, 1);
    EXPECT_EQ(state.split_ratio, 0.75f);
    move(100);
    EXPECT_EQ(state.split_ratio, 0.25f);
    EXPECT_EQ(state.hover_split, 1);
    release();
    EXPECT_EQ(state.dragging, 0);
    move(300);
    EXPECT_EQ(state.hover_split, 0);
    EXPECT_EQ(state.split_ratio, 0.25f);
}

TEST_F(drag_test, presses_and_releases_by_state)
{
    // Idle: a press only clears the flag; a release does nothing.
    move(100);
    press(100);
    EXPECT_EQ(state.dragging, 0);
    release();
    EXPECT_EQ(state.dragging, 0);
    // Dragging: a press starts a new drag from its row and the current ratio.
    move(200);
    press(200);
    move(240);
    press(0xFFF0); // the pointer row is the unsigned high word
    EXPECT_EQ(state.dragging, 1);
    EXPECT_EQ(state.drag_start_y, 0xFFF0);
    EXPECT_EQ(state.drag_start_ratio, 0.6f);
    fake.log.clear();
    release();
    release();
    EXPECT_EQ(state.dragging, 0);
    EXPECT_TRUE(log_lines("invalidate").empty());
    EXPECT_TRUE(log_lines("class_cursor").empty());
}

} // namespace
