// data_file.cpp - choosing a data file in the open dialog and reading it.
//
// The file is read as with the C library's formatted input: the count like
// "%d\n" and each sample as "%g\n" would read it (sample_text.cpp does that
// in blocks), so every number may be preceded and followed by any run of
// white space.  The samples go into new storage that
// replaces the caller's only once the whole file has been read.
#include "data_file.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fatal.h"
#include "sample_array.h"
#include "sample_text.h"
#include "texts.h"

// Working storage of the dialog.
constexpr int FILTER_BUFFER_SIZE = 110;
constexpr int INITIAL_DIR_SIZE = 260;
constexpr int TITLE_BUFFER_SIZE = 40;

// Significant digits of the largest 32-bit count; a count with more is
// beyond 32 bits.
#define COUNT_DIGITS 10
#define STRINGIFY(x) #x
#define DIGITS_FORMAT(width) "%" STRINGIFY(width) "[0123456789]"

enum read_result { READ_OK, READ_BAD_FORMAT, READ_NO_MEMORY };

// Runs the open dialog on `file_name`; nonzero when a file was chosen.  The
// request and its buffers live only for the dialog's run.
static int choose_data_file(char *file_name, plat_window owner)
{
    char filter[FILTER_BUFFER_SIZE] = {};
    char initial_dir[INITIAL_DIR_SIZE] = {};
    char title[TITLE_BUFFER_SIZE] = {};
    static_assert(TEXT_OPEN_FILTER_SIZE <= FILTER_BUFFER_SIZE, "filter list");
    static_assert(sizeof TEXT_OPEN_TITLE <= TITLE_BUFFER_SIZE, "title");

    // A directory too long for the buffer leaves it empty, and the dialog
    // then starts where it likes.
    plat_current_directory(initial_dir, INITIAL_DIR_SIZE);
    initial_dir[INITIAL_DIR_SIZE - 1] = '\0';
    std::memcpy(filter, TEXT_OPEN_FILTER, TEXT_OPEN_FILTER_SIZE);
    std::memcpy(title, TEXT_OPEN_TITLE, sizeof TEXT_OPEN_TITLE);

    plat_open_request request = {};
    request.struct_size = PLAT_OPEN_REQUEST_SIZE;
    request.owner = owner;
    request.instance = nullptr;
    request.filter = filter;
    request.custom_filter = nullptr;
    request.max_custom_filter = 0;
    request.filter_index = 1;
    request.file = file_name;
    request.max_file = FILE_NAME_SIZE;
    request.file_title = nullptr;
    request.max_file_title = 0;
    request.initial_dir = initial_dir;
    request.title = title;
    request.flags = PLAT_OFN_EXPLORER | PLAT_OFN_FILEMUSTEXIST | PLAT_OFN_PATHMUSTEXIST;
    request.default_ext = nullptr;
    request.cust_data = 0;
    request.hook = nullptr;
    request.template_name = nullptr;
    return plat_open_file_dialog(&request);
}

// Reads the count as "%d\n" would, from an optional sign and a run of
// digits, but refuses a count beyond 32 bits instead of overflowing: the
// digits are taken as text, leading zeros apart, and at most COUNT_DIGITS of
// them are converted.  False when there is no count or it is too large.
static bool read_count(std::FILE *file, int *count)
{
    char sign[2] = "+";
    char digits[COUNT_DIGITS + 1] = "";
    char more[2];
    int zeros = 0;

    std::fscanf(file, " %1[+-]", sign);
    std::fscanf(file, "%*[0]%n", &zeros);
    bool has_digits = std::fscanf(file, DIGITS_FORMAT(COUNT_DIGITS), digits) == 1;
    if (!has_digits && zeros == 0)
        return false;
    if (has_digits && std::fscanf(file, "%1[0123456789]", more) == 1)
        return false;
    long long value = std::strtoll(digits, nullptr, 10);
    if (sign[0] == '-')
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        return false;
    std::fscanf(file, " ");
    *count = static_cast<int>(value);
    return true;
}

// Reads a whole data file into a new array.  On READ_OK `*samples` holds
// the `*count` samples; otherwise nothing is left allocated.
static read_result read_data_file(std::FILE *file, int *count, float **samples)
{
    int n = 0;
    if (!read_count(file, &n))
        return READ_BAD_FORMAT;
    float *fresh = new_sample_array(n);
    if (!fresh)
        return READ_NO_MEMORY;
    if (!read_samples(file, fresh, n)) {
        free_sample_array(fresh);
        return READ_BAD_FORMAT;
    }
    *count = n;
    *samples = fresh;
    return READ_OK;
}

void open_data_file(char *file_name, int &sample_count, plat_window owner,
                    float *&samples)
{
    if (!choose_data_file(file_name, owner))
        return;
    std::FILE *file = std::fopen(file_name, "r");
    if (!file)
        fatal_error(owner, TEXT_CANNOT_OPEN_FILE);

    int count = 0;
    float *fresh = nullptr;
    read_result result = read_data_file(file, &count, &fresh);
    std::fclose(file);
    if (result == READ_NO_MEMORY)
        fatal_error(owner, TEXT_CANNOT_ALLOCATE);
    if (result == READ_BAD_FORMAT) {
        plat_message_box(owner, TEXT_ERROR_RU, TEXT_BAD_DATA_FILE);
        return;
    }
    free_sample_array(samples);
    samples = fresh;
    sample_count = count;
}

// --- a file opened by the platform: given on the command line or dropped ---

bool load_opened_file(std::FILE *file, int &sample_count, plat_window owner,
                      float *&samples)
{
    read_result result = READ_BAD_FORMAT;
    int count = 0;
    float *fresh = nullptr;
    bool unreadable = !file;
    if (file) {
        result = read_data_file(file, &count, &fresh);
        // A read error looks to the reading like a file that ends early.
        unreadable = result != READ_OK && std::ferror(file);
        std::fclose(file);
    }
    if (unreadable) {
        plat_message_box(owner, TEXT_ERROR_RU, TEXT_CANNOT_OPEN_FILE);
        return false;
    }
    if (result == READ_NO_MEMORY)
        fatal_error(owner, TEXT_CANNOT_ALLOCATE);
    if (result == READ_BAD_FORMAT) {
        plat_message_box(owner, TEXT_ERROR_RU, TEXT_BAD_DATA_FILE);
        return false;
    }
    free_sample_array(samples);
    samples = fresh;
    sample_count = count;
    return true;
}
