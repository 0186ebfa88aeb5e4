// fuzz_data_file.cpp - libFuzzer target for the data file reader.
//
// The input is the content of the file that the open dialog chooses, read by
// open_data_file over samples already loaded.  Any bytes give one of three
// outcomes, each held against a second reading (reference_reader.h):
//   - loaded: exactly the declared count of samples, each the value the
//     reference reads, in a new array; the old one released;
//   - refused with the message box: count, array and samples as they were;
//     a plainly written, complete file is never refused;
//   - the fatal box for memory: only for a negative count or one whose array
//     the heap refuses (blocks above ALLOC_WATCH_LIMIT here).
// The array holds exactly its elements, so AddressSanitizer sees any access
// beyond them; nothing stays allocated afterwards.
//
// Built with DATA_FILE_BLOCKS (viewer_fuzz_data_blocks), the input's first
// byte says how many bytes past the end of the first sample the reader's
// first block of READER_BLOCK bytes ends, and the rest is the file, given
// that many blanks after its first sample: numbers and blanks meet the end of
// a block, which small files never reach.
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>

#include "data_file.h"
#include "fatal.h"
#include "alloc_watch.h"
#include "fuzz_check.h"
#include "reference_reader.h"
#include "sample_array.h"
#include "stand_in.h"
#include "texts.h"
#include "window.h"

namespace {

const float OLD_SAMPLES[] = {1.5f, -2.0f, 3.25f};
constexpr int OLD_COUNT = 3;

// The reader's operands, and what survives a return to the exit point.
char file_name[FILE_NAME_SIZE];
int sample_count;
float *samples;
float *old_samples;

bool same_value(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// Exactly one box came up, owned by the window, with this caption and the
// word for error as its text.
bool one_box(const char *caption)
{
    return fake.boxes.size() == 1 && fake.boxes[0].caption == caption &&
           fake.boxes[0].text == TEXT_ERROR_RU && fake.boxes[0].owner == MAIN_WINDOW;
}

void check_loaded(const reference_file &ref)
{
    FUZZ_CHECK(ref.complete, "loaded a file whose count %d the reference cannot fill (has %zu)",
               ref.count, ref.samples.size());
    FUZZ_CHECK(sample_count == ref.count && samples, "loaded %d samples, the file declares %d",
               sample_count, ref.count);
    for (int i = 0; i < sample_count; i++)
        FUZZ_CHECK(same_value(samples[i], ref.samples[i]), "sample %d reads %a, not %a", i,
                   samples[i], ref.samples[i]);
    // The new array and nothing else is held: the old one was released.
    FUZZ_CHECK(alloc_watch_state().held == 1, "%d blocks held after a load", alloc_watch_state().held);
}

void check_refused(const reference_file &ref)
{
    FUZZ_CHECK(one_box(TEXT_BAD_DATA_FILE), "a box other than the refusal");
    FUZZ_CHECK(!ref.plain, "refused a plainly written file of %d samples", ref.count);
    FUZZ_CHECK(samples == old_samples && sample_count == OLD_COUNT &&
                   std::memcmp(samples, OLD_SAMPLES, sizeof OLD_SAMPLES) == 0,
               "a refused file changed the loaded samples");
}

void check_fatal(const reference_file &ref)
{
    FUZZ_CHECK(fake.exit_status == FATAL_EXIT_STATUS, "exit status %d", fake.exit_status);
    FUZZ_CHECK(one_box(TEXT_CANNOT_ALLOCATE), "a fatal box other than the one for memory");
    FUZZ_CHECK(ref.has_count && (ref.count < 0 || alloc_watch_state().failures > 0),
               "the fatal path for memory with count %d and no refused allocation", ref.count);
}

#ifdef DATA_FILE_BLOCKS
// The reader takes the file in blocks of this many bytes from its first
// sample on (sample_text.cpp).
constexpr std::size_t READER_BLOCK = std::size_t(1) << 20;

// The file of a block-boundary input (see the top).
std::string file_text;

void pad_to_block_end(const std::uint8_t *data, std::size_t size)
{
    file_text.assign(reinterpret_cast<const char *>(data + 1), size - 1);
    std::size_t past_first = data[0];
    reference_file plain = reference_read(data + 1, size - 1);
    if (plain.samples.empty())
        return;
    std::size_t first = plain.first_end - plain.first_start;
    if (first + past_first < READER_BLOCK)
        file_text.insert(plain.first_end, READER_BLOCK - first - past_first, ' ');
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
#ifdef DATA_FILE_BLOCKS
    if (size < 1)
        return 0;
    pad_to_block_end(data, size);
    data = reinterpret_cast<const std::uint8_t *>(file_text.data());
    size = file_text.size();
#endif
    const reference_file ref = reference_read(data, size);
    reset_fake(main_window_proc);
    fake.record = false;
    fake.dialog_answers.push_back({true, fake_memory_file(data, size), {}});

    alloc_watch_start();
    samples = new_sample_array(OLD_COUNT);
    FUZZ_CHECK(samples, "no memory for the old samples");
    std::memcpy(samples, OLD_SAMPLES, sizeof OLD_SAMPLES);
    sample_count = OLD_COUNT;
    old_samples = samples;
    file_name[0] = '\0';

    std::jmp_buf exit_point;
    fake.exit_point = &exit_point;
    if (setjmp(exit_point) == 0) {
        open_data_file(file_name, sample_count, MAIN_WINDOW, samples);
        if (fake.boxes.empty())
            check_loaded(ref);
        else
            check_refused(ref);
    } else {
        check_fatal(ref);
    }
    fake.exit_point = nullptr;

    free_sample_array(samples);
    samples = nullptr;
    int held = alloc_watch_state().held;
    alloc_watch_stop();
    FUZZ_CHECK(held == 0, "%d blocks left allocated", held);
    return 0;
}
