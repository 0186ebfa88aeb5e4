// wininfo.cpp - prints what the end-to-end tests need to know of the windows
// on the screen, as UTF-8 lines:
//   client X Y W H          the client area of the window of CLASS on the screen
//   style 0xSTYLE            that window's style
//   window 0xHWND class="C" title="T" rect L T R B    every visible top-level window
//   child 0xHWND class="C" text="T"                   its visible child controls
//   caption #RRGGBB          the colour of an active window's caption
// Usage: wininfo [CLASS].  The window is found by its class, "Dat" (the
// viewer's) unless another is named, since the viewer's boxes share its
// title.
#include <windows.h>

#include <stdio.h>

static void put_utf8(const wchar_t *text)
{
    char utf8[1024];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL);
    fputs(n > 0 ? utf8 : "", stdout);
}

static void put_names(HWND w, const char *text_key)
{
    wchar_t cls[256] = L"", text[512] = L"";
    GetClassNameW(w, cls, 256);
    GetWindowTextW(w, text, 512);
    fputs(" class=\"", stdout);
    put_utf8(cls);
    printf("\" %s=\"", text_key);
    put_utf8(text);
    fputs("\"", stdout);
}

static BOOL CALLBACK child(HWND w, LPARAM)
{
    if (IsWindowVisible(w)) {
        printf("child 0x%llx", (unsigned long long)(UINT_PTR)w);
        put_names(w, "text");
        fputs("\n", stdout);
    }
    return TRUE;
}

static BOOL CALLBACK top_level(HWND w, LPARAM)
{
    if (!IsWindowVisible(w))
        return TRUE;
    RECT r;
    GetWindowRect(w, &r);
    printf("window 0x%llx", (unsigned long long)(UINT_PTR)w);
    put_names(w, "title");
    printf(" rect %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    EnumChildWindows(w, child, 0);
    return TRUE;
}

int main(int argc, char **argv)
{
    HWND viewer = FindWindowA(argc > 1 ? argv[1] : "Dat", NULL);
    if (viewer) {
        RECT c;
        GetClientRect(viewer, &c);
        POINT origin = {0, 0};
        ClientToScreen(viewer, &origin);
        printf("client %ld %ld %ld %ld\n", origin.x, origin.y, c.right, c.bottom);
        printf("style 0x%08lx\n", (unsigned long)GetWindowLongA(viewer, GWL_STYLE));
    }
    EnumWindows(top_level, 0);
    // A window whose caption shows this colour has been activated and has
    // drawn its frame: the tests send keys to a window only then.
    COLORREF active = GetSysColor(COLOR_ACTIVECAPTION);
    printf("caption #%02X%02X%02X\n", GetRValue(active), GetGValue(active), GetBValue(active));
    return viewer ? 0 : 1;
}
