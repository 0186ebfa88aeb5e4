// data_file_load.cpp - loading a data file: chosen in the open dialog, or
// opened by the platform; the boxes of a refused file, and the fatal ends.
#include "data_file.h"

#include <cstdio>

#include "fatal.h"
#include "sample_array.h"
#include "texts.h"

// Reads the open `file` and closes it; replaces the samples on success.
// The boxes of a refused file are owned by `owner`; a read error, which
// looks to the reading like a file that ends early, is told apart and gets
// the box `read_error`.  True when the samples were replaced.
static bool load_file(std::FILE *file, int &sample_count, plat_window owner, float *&samples,
                      const char *read_error)
{
    int count = 0;
    float *fresh = nullptr;
    const read_result result = read_data_file(file, DATA_FILE_BLOCK, &count, &fresh);
    const bool unreadable = result == READ_BAD_FORMAT && std::ferror(file);
    std::fclose(file);
    if (unreadable) {
        plat_message_box(owner, TEXT_ERROR_RU, read_error);
        return false;
    }
    if (result == READ_OK) {
        free_sample_array(samples);
        samples = fresh;
        sample_count = count;
        return true;
    }
    if (result == READ_BAD_FORMAT) {
        plat_message_box(owner, TEXT_ERROR_RU, TEXT_BAD_DATA_FILE);
        return false;
    }
    // The old samples are held while the new ones are read, so that a
    // refused file leaves them in place; a file whose array would fit only
    // once they are released is refused for memory, not fatal.
    const bool refused = result == READ_NO_BUFFER || (result == READ_NO_ARRAY && samples);
    if (!refused)
        fatal_error(owner, TEXT_CANNOT_ALLOCATE);
    plat_message_box(owner, TEXT_ERROR_RU, TEXT_CANNOT_ALLOCATE);
    return false;
}

void open_data_file(char *file_name, int &sample_count, plat_window owner, float *&samples)
{
    if (!plat_choose_file(owner, file_name, FILE_NAME_SIZE))
        return;
    std::FILE *file = std::fopen(file_name, "r");
    if (!file)
        fatal_error(owner, TEXT_CANNOT_OPEN_FILE);

    load_file(file, sample_count, owner, samples, TEXT_BAD_DATA_FILE);
}

// --- a file opened by the platform: given on the command line or dropped ---

bool load_opened_file(std::FILE *file, int &sample_count, plat_window owner, float *&samples)
{
    if (!file) {
        plat_message_box(owner, TEXT_ERROR_RU, TEXT_CANNOT_OPEN_FILE);
        return false;
    }
    return load_file(file, sample_count, owner, samples, TEXT_CANNOT_OPEN_FILE);
}
