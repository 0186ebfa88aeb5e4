// win32_seam_test.cpp - the platform operations over the real Win32 user
// interface (under wine in the cross build): texts widened from
// Windows-1251, menus, the window procedure thunk, the scroll bar's
// visibility and position, the class cursor, the current directory, the
// open dialog's request and the opening of a dropped file.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "platform.h"
#include "resources.h"
#include "texts.h"
#include "win32_dialog.h"
#include "win32_file.h"
#include "win32_text.h"

namespace {

// The viewer's texts as they must read, written out in UTF-16 here.
const wchar_t WIDE_HARTLEY[] = L"\u0425\u0430\u0440\u0442\u043b\u0438";
const wchar_t WIDE_POWER[] =
    L"\u0421\u043f\u0435\u043a\u0442\u0440 \u043c\u043e\u0449\u043d\u043e\u0441\u0442\u0438";
const wchar_t WIDE_PHASE[] =
    L"\u0424\u0430\u0437\u043e\u0432\u044b\u0439 \u0441\u043f\u0435\u043a\u0442\u0440";
const wchar_t WIDE_ERROR[] = L"\u041e\u0448\u0438\u0431\u043a\u0430";
const wchar_t WIDE_CANNOT_OPEN[] =
    L"\u041d\u0435\u043c\u043e\u0433\u0443 \u043e\u0442\u043a\u0440\u044b\u0442\u044c "
    L"\u0444\u0430\u0439\u043b";

struct text_case {
    const char *bytes;
    const wchar_t *wide;
};

const text_case TEXTS[] = {
    {TEXT_MENU_FILE, L"&File"},
    {TEXT_MENU_EXIT, L"E&xit"},
    {TEXT_MENU_HARTLEY, WIDE_HARTLEY},
    {TEXT_MENU_POWER_SPECTRUM, WIDE_POWER},
    {TEXT_MENU_PHASE_SPECTRUM, WIDE_PHASE},
    {TEXT_ERROR_RU, WIDE_ERROR},
    {TEXT_CANNOT_OPEN_FILE, WIDE_CANNOT_OPEN},
    {"", L""},
};

TEST(win32_text, widens_windows_1251_whatever_the_code_page)
{
    for (const text_case &c : TEXTS) {
        wchar_t *wide = widen_1251(c.bytes);
        ASSERT_NE(wide, nullptr);
        EXPECT_STREQ(wide, c.wide);
        free(wide);
    }
}

TEST(win32_menu, items_read_as_their_unicode_texts)
{
    plat_menu bar = plat_create_menu();
    plat_menu popup = plat_create_popup_menu();
    plat_append_menu(popup, PLAT_MF_STRING, 2, TEXT_MENU_HARTLEY);
    plat_append_menu(popup, PLAT_MF_STRING, 3, TEXT_MENU_POWER_SPECTRUM);
    plat_append_menu(popup, PLAT_MF_STRING, 4, TEXT_MENU_PHASE_SPECTRUM);
    plat_append_menu(bar, PLAT_MF_POPUP, reinterpret_cast<uintptr_t>(popup), TEXT_MENU_TRANSFORM);

    HMENU p = static_cast<HMENU>(popup);
    ASSERT_EQ(GetMenuItemCount(p), 3);
    const wchar_t *want[] = {WIDE_HARTLEY, WIDE_POWER, WIDE_PHASE};
    for (int i = 0; i < 3; i++) {
        wchar_t text[64] = L"";
        GetMenuStringW(p, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        EXPECT_STREQ(text, want[i]) << "item " << i;
        EXPECT_EQ(GetMenuItemID(p, i), static_cast<UINT>(i + 2));
    }
    wchar_t title[64] = L"";
    GetMenuStringW(static_cast<HMENU>(bar), 0, title, 64, MF_BYPOSITION);
    EXPECT_STREQ(title, L"Tr&ansform");
    EXPECT_EQ(GetSubMenu(static_cast<HMENU>(bar), 0), p);
    DestroyMenu(static_cast<HMENU>(bar));
}

// A window of a class registered through the seam, whose procedure records
// what reaches it.
struct record {
    int sizes;       // size changes seen
    int last_width;  // width carried by the last one
    plat_msg_id msg; // the last message outside the window's own traffic
    plat_wparam wparam;
    plat_lparam lparam;
};
record seen;

const plat_msg_id PROBE = 0x0400 + 7;

plat_result recording_proc(plat_window w, plat_msg_id msg, plat_wparam wp, plat_lparam lp)
{
    if (msg == MSG_SIZE) {
        seen.sizes++;
        seen.last_width = static_cast<int>(lp & 0xFFFF);
    }
    if (msg == PROBE) {
        seen.msg = msg;
        seen.wparam = wp;
        seen.lparam = lp;
        return 1234;
    }
    return plat_default_proc(w, msg, wp, lp);
}

class win32_window : public ::testing::Test {
  protected:
    plat_window window = nullptr;

    void SetUp() override
    {
        static bool registered = false;
        if (!registered) {
            plat_window_class wc = {};
            wc.style = PLAT_CS_VREDRAW | PLAT_CS_HREDRAW;
            wc.proc = recording_proc;
            wc.instance = GetModuleHandleA(NULL);
            wc.icon = plat_app_icon();
            wc.cursor = plat_load_cursor(PLAT_CURSOR_ARROW);
            wc.background = plat_white_brush();
            wc.class_name = "SeamTest";
            ASSERT_NE(plat_register_class(&wc), 0);
            registered = true;
        }
        memset(&seen, 0, sizeof seen);
        window = plat_create_window("SeamTest", "SeamTest", PLAT_WS_OVERLAPPEDWINDOW,
                                    GetModuleHandleA(NULL));
        ASSERT_NE(window, nullptr);
        plat_show_window(window, SW_SHOWNORMAL);
        plat_update_window(window);
    }
    void TearDown() override
    {
        if (window)
            DestroyWindow(static_cast<HWND>(window));
    }
    bool bar_shown() const
    {
        return (GetWindowLongA(static_cast<HWND>(window), GWL_STYLE) & WS_HSCROLL) != 0;
    }
    int client_height() const
    {
        plat_rect r;
        plat_client_rect(window, &r);
        return r.bottom;
    }
};

TEST_F(win32_window, procedure_gets_messages_unchanged)
{
    LRESULT r = SendMessageA(static_cast<HWND>(window), PROBE, 7, -9);
    EXPECT_EQ(r, 1234);
    EXPECT_EQ(seen.msg, PROBE);
    EXPECT_EQ(seen.wparam, 7u);
    EXPECT_EQ(seen.lparam, -9);
}

TEST_F(win32_window, scroll_bar_visibility_follows_the_range)
{
    ASSERT_FALSE(bar_shown());
    const int full = client_height();
    // 0..100 is the platform's default range: setting it alone shows no bar.
    struct step {
        int min, max;
        bool shown;
    } steps[] = {
        {0, 100, true}, {0, 0, false},  {0, 250, true},   {0, 1, true},
        {0, 100, true}, {0, -5, false}, {0, 70000, true}, {0, 0, false},
    };
    for (const step &s : steps) {
        bool before = bar_shown();
        int sizes = seen.sizes;
        plat_set_scroll_range(window, s.min, s.max);
        EXPECT_EQ(bar_shown(), s.shown) << s.min << ".." << s.max;
        // A change of visibility changes the client area at once, and the
        // size change reaches the procedure before the call returns.
        if (before != s.shown) {
            EXPECT_GT(seen.sizes, sizes) << s.min << ".." << s.max;
        }
        EXPECT_EQ(client_height() < full, s.shown) << s.min << ".." << s.max;
        if (s.shown) {
            int lo = -1, hi = -1;
            GetScrollRange(static_cast<HWND>(window), SB_HORZ, &lo, &hi);
            EXPECT_EQ(lo, s.min);
            EXPECT_EQ(hi, s.max);
        }
    }
}

TEST_F(win32_window, positions_beyond_sixteen_bits)
{
    plat_set_scroll_range(window, 0, 100000);
    plat_set_scroll_pos(window, 70000);
    EXPECT_EQ(GetScrollPos(static_cast<HWND>(window), SB_HORZ), 70000);
    // Outside a drag the bar's tracking position is its position, all 32
    // bits of it; the scroll message would carry only 70000 mod 65536.
    EXPECT_EQ(plat_thumb_track_pos(window, 70000 & 0xFFFF), 70000);
}

TEST_F(win32_window, class_cursor_is_set)
{
    plat_cursor sizens = plat_load_cursor(PLAT_CURSOR_SIZENS);
    plat_cursor arrow = plat_load_cursor(PLAT_CURSOR_ARROW);
    ASSERT_NE(sizens, nullptr);
    ASSERT_NE(sizens, arrow);
    HWND w = static_cast<HWND>(window);
    plat_set_class_cursor(window, sizens);
    EXPECT_EQ(GetClassLongPtrA(w, GCLP_HCURSOR), reinterpret_cast<LONG_PTR>(sizens));
    plat_set_class_cursor(window, arrow);
    EXPECT_EQ(GetClassLongPtrA(w, GCLP_HCURSOR), reinterpret_cast<LONG_PTR>(arrow));
}

// The wheel's pointer comes in screen coordinates; the client area's corner
// is where the platform puts it, away from the screen's corner.
TEST_F(win32_window, screen_points_in_client_coordinates)
{
    HWND w = static_cast<HWND>(window);
    SetWindowPos(w, NULL, 200, 150, 400, 300, SWP_NOZORDER);
    POINT corner = {0, 0};
    ClientToScreen(w, &corner);
    ASSERT_GT(corner.x, 0);
    struct {
        int x, y;
    } points[] = {{17, 5}, {0, 0}, {-30, -2}, {399, 250}};
    for (auto p : points) {
        int x = corner.x + p.x, y = corner.y + p.y;
        plat_screen_to_client(window, &x, &y);
        EXPECT_EQ(x, p.x);
        EXPECT_EQ(y, p.y);
    }
}

// Ctrl as the thread's key state has it when a message is handled.
TEST(win32_keys, control_as_the_key_state_has_it)
{
    BYTE keys[256];
    ASSERT_TRUE(GetKeyboardState(keys));
    BYTE saved = keys[VK_CONTROL];
    keys[VK_CONTROL] = 0x80;
    ASSERT_TRUE(SetKeyboardState(keys));
    EXPECT_TRUE(plat_control_down());
    keys[VK_CONTROL] = 0;
    ASSERT_TRUE(SetKeyboardState(keys));
    EXPECT_FALSE(plat_control_down());
    keys[VK_CONTROL] = saved;
    SetKeyboardState(keys);
}

// Width of an icon's colour bitmap, 0 when it has none.
static int icon_width(HICON icon)
{
    ICONINFO info;
    if (!icon || !GetIconInfo(icon, &info))
        return 0;
    BITMAP bm = {};
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return bm.bmWidth;
}

// The class icon is the program's own (this test program links the
// viewer's icon), not the system's default, and the caption's small icon
// comes from the same resource at its own size.
TEST_F(win32_window, class_icon_is_the_programs_own)
{
    HWND w = static_cast<HWND>(window);
    HICON own = LoadIconA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(VIEWER_ICON));
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, LoadIconA(NULL, IDI_APPLICATION));
    EXPECT_EQ(GetClassLongPtrA(w, GCLP_HICON), reinterpret_cast<LONG_PTR>(own));
    EXPECT_EQ(icon_width(own), GetSystemMetrics(SM_CXICON));
    HICON small_icon = reinterpret_cast<HICON>(GetClassLongPtrA(w, GCLP_HICONSM));
    EXPECT_EQ(icon_width(small_icon), GetSystemMetrics(SM_CXSMICON));
}

TEST(win32_directory, current_directory_or_empty_when_it_does_not_fit)
{
    wchar_t want[MAX_PATH] = L"";
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, want), 0u);
    static wchar_t buf[PATH_UNITS];
    wmemset(buf, L'x', PATH_UNITS);
    current_directory(buf, PATH_UNITS);
    EXPECT_STREQ(buf, want);
    wchar_t small[3];
    wmemset(small, L'x', 3);
    current_directory(small, 3);
    EXPECT_STREQ(small, L"");
}

// The wide request, with the texts, flags and starting folder of a data
// file's dialog, a buffer for the longest path, and the last chosen name
// (UTF-8) as the initial one.
TEST(win32_dialog, request_for_a_data_file)
{
    wchar_t dir[MAX_PATH] = L"";
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, dir), 0u);
    HWND owner = reinterpret_cast<HWND>(0x1234);
    // "C:\last\данные.dat"
    const char file[] = "C:\\last\\\xd0\xb4\xd0\xb0\xd0\xbd\xd0\xbd\xd1\x8b\xd0\xb5.dat";
    OPENFILENAMEW r;
    static open_storage storage;
    memset(&r, 0x55, sizeof r);
    fill_open_request(&r, &storage, owner, file);
    // The record without the extension fields: 136 bytes on 64-bit
    // Windows, 76 on 32-bit.
    EXPECT_EQ(r.lStructSize, sizeof(void *) == 8 ? 136u : 76u);
    EXPECT_EQ(r.hwndOwner, owner);
    EXPECT_EQ(r.hInstance, nullptr);
    EXPECT_EQ(std::wstring(r.lpstrFilter, 26), std::wstring(L"Data file (*.dat)\0*.dat\0\0\0", 26));
    EXPECT_EQ(r.lpstrCustomFilter, nullptr);
    EXPECT_EQ(r.nMaxCustFilter, 0u);
    EXPECT_EQ(r.nFilterIndex, 1u);
    EXPECT_EQ(r.lpstrFile, storage.file);
    EXPECT_EQ(r.nMaxFile, 32768u);
    EXPECT_STREQ(r.lpstrFile, L"C:\\last\\\u0434\u0430\u043d\u043d\u044b\u0435.dat");
    EXPECT_EQ(r.lpstrFileTitle, nullptr);
    EXPECT_EQ(r.nMaxFileTitle, 0u);
    EXPECT_STREQ(r.lpstrInitialDir, dir);
    EXPECT_STREQ(r.lpstrTitle, L"Select file to open");
    EXPECT_EQ(r.Flags, 0x81800u);
    EXPECT_EQ(r.nFileOffset, 0);
    EXPECT_EQ(r.nFileExtension, 0);
    EXPECT_EQ(r.lpstrDefExt, nullptr);
    EXPECT_EQ(r.lCustData, 0);
    EXPECT_EQ(r.lpfnHook, nullptr);
    EXPECT_EQ(r.lpTemplateName, nullptr);
}

std::string utf8(const std::wstring &wide)
{
    char text[4 * PATH_UNITS];
    EXPECT_TRUE(utf8_from_utf16(wide.c_str(), text, sizeof text));
    return text;
}

// A folder's UTF-16 path in its long form, for making a deep tree.
bool make_folder(const std::wstring &path)
{
    return CreateDirectoryW((L"\\\\?\\" + path).c_str(), NULL) ||
           GetLastError() == ERROR_ALREADY_EXISTS;
}

// A file named (UTF-8) as the dialog hands it over opens under its wide
// name: Cyrillic letters outside the ANSI code page, and a path longer
// than MAX_PATH; a missing file opens nothing.
TEST(win32_file, chosen_names_open_whatever_their_letters_and_length)
{
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    std::wstring folder = std::wstring(temp) + L"\u0434\u0430\u043d\u043d\u044b\u0435";
    ASSERT_TRUE(make_folder(folder));
    std::wstring deep = folder;
    for (int i = 0; deep.size() < 300; i++) {
        deep += L"\\\u043f\u0430\u043f\u043a\u0430 " + std::to_wstring(i) + L" " +
                std::wstring(30, L'x');
        ASSERT_TRUE(make_folder(deep));
    }
    for (const std::wstring &name : {folder + L"\\\u0448\u0430\u0433.dat", deep + L"\\a.dat"}) {
        SCOPED_TRACE(name.size());
        FILE *out = _wfopen((L"\\\\?\\" + name).c_str(), L"wb");
        ASSERT_NE(out, nullptr);
        fputs("1\r\n2.5\r\n", out);
        fclose(out);
        FILE *in = plat_open_file(utf8(name).c_str());
        ASSERT_NE(in, nullptr);
        char text[16] = {};
        size_t got = fread(text, 1, sizeof text - 1, in);
        fclose(in);
        EXPECT_EQ(std::string(text, got), "1\n2.5\n");
        _wremove((L"\\\\?\\" + name).c_str());
    }
    EXPECT_EQ(plat_open_file(utf8(deep + L"\\missing.dat").c_str()), nullptr);
}

// The long form the files of long paths are opened under (wine opens them
// without it; Windows does not).
TEST(win32_file, long_form_of_a_path)
{
    const struct {
        const wchar_t *name, *form;
    } cases[] = {
        {L"C:\\data\\..\\a.dat", L"\\\\?\\C:\\a.dat"},
        {L"\\\\server\\share\\a.dat", L"\\\\?\\UNC\\server\\share\\a.dat"},
        {L"\\\\?\\C:\\already\\long.dat", L"\\\\?\\C:\\already\\long.dat"},
    };
    for (const auto &c : cases) {
        wchar_t *form = long_form(c.name);
        ASSERT_NE(form, nullptr);
        EXPECT_STREQ(form, c.form);
        free(form);
    }
}

// A drop as the platform hands it over: the record, then the UTF-16 names,
// each NUL-terminated, and one more NUL.
HGLOBAL make_drop(const wchar_t *const *names, int count)
{
    size_t chars = 1;
    for (int i = 0; i < count; i++)
        chars += wcslen(names[i]) + 1;
    HGLOBAL memory =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    if (!memory)
        return nullptr;
    DROPFILES *record = static_cast<DROPFILES *>(GlobalLock(memory));
    record->pFiles = sizeof(DROPFILES);
    record->fWide = TRUE;
    wchar_t *at = reinterpret_cast<wchar_t *>(record + 1);
    for (int i = 0; i < count; i++) {
        wcscpy(at, names[i]);
        at += wcslen(names[i]) + 1;
    }
    GlobalUnlock(memory);
    return memory;
}

// The first file of a drop opens under its UTF-16 name, Cyrillic letters
// (outside the ANSI code page the tests run with) and a space included, in
// text mode; a missing first file opens nothing.
TEST(win32_drop, first_file_opens_under_its_wide_name)
{
    wchar_t dir[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, dir), 0u);
    std::wstring first = std::wstring(dir) + L"\u0434\u0430\u043d\u043d\u044b\u0435 1.dat";
    std::wstring second = std::wstring(dir) + L"second.dat";
    FILE *out = _wfopen(first.c_str(), L"wb");
    ASSERT_NE(out, nullptr);
    fputs("2\r\n1.5\r\n-2\r\n", out);
    fclose(out);

    const wchar_t *names[] = {first.c_str(), second.c_str()};
    HGLOBAL drop = make_drop(names, 2);
    ASSERT_NE(drop, nullptr);
    FILE *in = plat_open_dropped_file(reinterpret_cast<plat_wparam>(drop));
    ASSERT_NE(in, nullptr);
    char text[32] = {};
    size_t got = fread(text, 1, sizeof text - 1, in);
    fclose(in);
    EXPECT_EQ(std::string(text, got), "2\n1.5\n-2\n");

    std::wstring missing = std::wstring(dir) + L"\u043d\u0435\u0442.dat";
    const wchar_t *absent[] = {missing.c_str(), first.c_str()};
    drop = make_drop(absent, 2);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(plat_open_dropped_file(reinterpret_cast<plat_wparam>(drop)), nullptr);
    _wremove(first.c_str());
}

} // namespace
