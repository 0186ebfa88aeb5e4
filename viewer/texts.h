// texts.h - every text the viewer shows: window, menus, dialog and messages.
//
// The English texts are ASCII.  The Russian ones are Windows-1251 bytes,
// written as escapes so the source stays ASCII; the comment beside each
// shows how it reads.
#ifndef VIEWER_TEXTS_H
#define VIEWER_TEXTS_H

// Window class name and window title.
constexpr char TEXT_WINDOW_CLASS[] = "Dat";
constexpr char TEXT_WINDOW_TITLE[] = "Dat";

// Menu bar.
constexpr char TEXT_MENU_FILE[] = "&File";
constexpr char TEXT_MENU_OPEN[] = "&Open";
constexpr char TEXT_MENU_EXIT[] = "E&xit";
constexpr char TEXT_MENU_TRANSFORM[] = "Tr&ansform";
// "Хартли"
constexpr char TEXT_MENU_HARTLEY[] = "\xD5\xE0\xF0\xF2\xEB\xE8";
// "Спектр мощности"
constexpr char TEXT_MENU_POWER_SPECTRUM[] =
    "\xD1\xEF\xE5\xEA\xF2\xF0 \xEC\xEE\xF9\xED\xEE\xF1\xF2\xE8";
// "Фазовый спектр"
constexpr char TEXT_MENU_PHASE_SPECTRUM[] = "\xD4\xE0\xE7\xEE\xE2\xFB\xE9 \xF1\xEF\xE5\xEA\xF2\xF0";

// Open-file dialog.  The filter list is one description and pattern pair,
// each NUL-terminated, then the empty string that ends the list and one more
// NUL: 26 bytes, counting the literal's own terminating NUL.
constexpr char TEXT_OPEN_TITLE[] = "Select file to open";
constexpr char TEXT_OPEN_FILTER[] = "Data file (*.dat)\0*.dat\0\0";
constexpr int TEXT_OPEN_FILTER_SIZE = sizeof TEXT_OPEN_FILTER;

// Message boxes inside a command: the specific message is the caption and
// this word the text.
// "Ошибка"
constexpr char TEXT_ERROR_RU[] = "\xCE\xF8\xE8\xE1\xEA\xE0";
// "Немогу открыть файл"
constexpr char TEXT_CANNOT_OPEN_FILE[] =
    "\xCD\xE5\xEC\xEE\xE3\xF3 \xEE\xF2\xEA\xF0\xFB\xF2\xFC \xF4\xE0\xE9\xEB";
// "Немогу выделить память для массивов"
constexpr char TEXT_CANNOT_ALLOCATE[] =
    "\xCD\xE5\xEC\xEE\xE3\xF3 \xE2\xFB\xE4\xE5\xEB\xE8\xF2\xFC "
    "\xEF\xE0\xEC\xFF\xF2\xFC \xE4\xEB\xFF \xEC\xE0\xF1\xF1\xE8\xE2\xEE\xE2";
// "Неверный формат файла данных"
constexpr char TEXT_BAD_DATA_FILE[] = "\xCD\xE5\xE2\xE5\xF0\xED\xFB\xE9 \xF4\xEE\xF0\xEC\xE0\xF2 "
                                      "\xF4\xE0\xE9\xEB\xE0 \xE4\xE0\xED\xED\xFB\xF5";

// Start-up failures: no owner, this English caption, the specific message
// as the text.
constexpr char TEXT_ERROR_EN[] = "Error";
// "Немогу зарегистрировать класс окна"
constexpr char TEXT_CANNOT_REGISTER_CLASS[] =
    "\xCD\xE5\xEC\xEE\xE3\xF3 \xE7\xE0\xF0\xE5\xE3\xE8\xF1\xF2\xF0\xE8\xF0"
    "\xEE\xE2\xE0\xF2\xFC \xEA\xEB\xE0\xF1\xF1 \xEE\xEA\xED\xE0";
// "Немогу создать окно"
constexpr char TEXT_CANNOT_CREATE_WINDOW[] =
    "\xCD\xE5\xEC\xEE\xE3\xF3 \xF1\xEE\xE7\xE4\xE0\xF2\xFC \xEE\xEA\xED\xEE";

#endif
