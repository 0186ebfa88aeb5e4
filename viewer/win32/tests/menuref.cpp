// menuref.cpp - a window with the viewer's menu bar built from UTF-16 texts
// written out here, independently of the viewer's own Windows-1251 texts.
// The end-to-end tests open its menus and the viewer's and compare the two
// pictures.  Class and title "MenuRef"; closing the window ends it with 0.
// Its class cursor is the arrow, or the north-south sizing arrow when the
// command line is "sizens", as references for the viewer's cursors.
#include <windows.h>

static LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show)
{
    WNDCLASSW wc = {};
    wc.style = CS_VREDRAW | CS_HREDRAW;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    bool sizens = lstrcmpA(command_line, "sizens") == 0;
    wc.hCursor = LoadCursorA(NULL, sizens ? IDC_SIZENS : IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"MenuRef";
    if (!RegisterClassW(&wc))
        return 1;
    HWND w =
        CreateWindowExW(0, L"MenuRef", L"MenuRef", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, NULL, NULL, instance, NULL);
    if (!w)
        return 1;
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, 0, L"&Open");
    AppendMenuW(file, MF_STRING, 1, L"E&xit");
    HMENU transform = CreatePopupMenu();
    AppendMenuW(transform, MF_STRING, 2, L"\u0425\u0430\u0440\u0442\u043b\u0438");
    AppendMenuW(transform, MF_STRING, 3,
                L"\u0421\u043f\u0435\u043a\u0442\u0440 "
                L"\u043c\u043e\u0449\u043d\u043e\u0441\u0442\u0438");
    AppendMenuW(transform, MF_STRING, 4,
                L"\u0424\u0430\u0437\u043e\u0432\u044b\u0439 "
                L"\u0441\u043f\u0435\u043a\u0442\u0440");
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(transform), L"Tr&ansform");
    SetMenu(w, bar);
    ShowWindow(w, show);
    UpdateWindow(w);
    DrawMenuBar(w);
    MSG m;
    while (GetMessageW(&m, NULL, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return static_cast<int>(m.wParam);
}
