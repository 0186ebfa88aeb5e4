// texts_test.cpp - the Russian texts are Windows-1251 and read as meant.
#include "texts.h"

#include <gtest/gtest.h>

#include "stand_in.h"

namespace {

// Decodes each Windows-1251 constant to UTF-8 and compares it with the wording in the table, so a
// wrong byte or a constant saved in another encoding shows up.
TEST(texts, russian_texts_read_right_in_windows_1251)
{
    struct text_case {
        const char *bytes, *reads;
    };
    const text_case cases[] = {
        {TEXT_MENU_HARTLEY, "Хартли"},
        {TEXT_MENU_POWER_SPECTRUM, "Спектр мощности"},
        {TEXT_MENU_PHASE_SPECTRUM, "Фазовый спектр"},
        {TEXT_ERROR_RU, "Ошибка"},
        {TEXT_CANNOT_OPEN_FILE, "Немогу открыть файл"},
        {TEXT_CANNOT_ALLOCATE, "Немогу выделить память для массивов"},
        {TEXT_BAD_DATA_FILE, "Неверный формат файла данных"},
        {TEXT_CANNOT_REGISTER_CLASS, "Немогу зарегистрировать класс окна"},
        {TEXT_CANNOT_CREATE_WINDOW, "Немогу создать окно"},
    };
    // EXPECT rather than ASSERT keeps the loop going, so one run reports every wrong text.
    for (const text_case &c : cases)
        EXPECT_EQ(utf8_from_1251(c.bytes), c.reads);
}

} // namespace
