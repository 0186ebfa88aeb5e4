// fuzz_data_file.cpp - libFuzzer target for the data file reader.
//
// The input is the content of the file that the open dialog chooses, read by
// open_data_file over samples already loaded.  Any bytes give one of three
// outcomes, each held against a second reading (reference_reader.h):
//   - loaded: exactly the declared count of samples, each the value the
//     reference reads, in a new array, and a copy of them for the lower
//     pane; the old array released;
//   - refused with the format box (a negative count among them): count,
//     array and samples as they were; a plainly written, complete file is
//     never refused;
//   - refused with the box for memory, the old samples kept: only where the
//     heap refused a block (above ALLOC_WATCH_LIMIT here).
// Nothing ends the process.
// The array holds exactly its elements, so AddressSanitizer sees any access
// beyond them; nothing stays allocated afterwards.  The same bytes are then
// read with a block of a few bytes (check_small_block).
//
// Built with DATA_FILE_BLOCKS (viewer_fuzz_data_blocks), the input's first
// byte says how many bytes past the end of the first sample the reader's
// first block of READER_BLOCK bytes (from the file's start) ends, and the
// rest is the file, given that many blanks after its first sample: numbers
// and blanks meet the end of a block, which small files never reach.
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>

#include "data_file.h"
#include "alloc_watch.h"
#include "fuzz_check.h"
#include "load.h"
#include "reference_reader.h"
#include "sample_array.h"
#include "stand_in.h"
#include "state.h"
#include "texts.h"
#include "window.h"

namespace {

const float OLD_SAMPLES[] = {1.5f, -2.0f, 3.25f};
constexpr int OLD_COUNT = 3;

// The loaded samples before the load.
float *old_samples;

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
    FUZZ_CHECK(state.sample_count == ref.count && state.samples,
               "loaded %d samples, the file declares %d", state.sample_count, ref.count);
    for (int i = 0; i < state.sample_count; i++)
        FUZZ_CHECK(same_sample(state.samples[i], ref.samples[i]), "sample %d reads %a, not %a", i,
                   state.samples[i], ref.samples[i]);
    FUZZ_CHECK(state.display && std::memcmp(state.display, state.samples,
                                            state.sample_count * sizeof(float)) == 0,
               "the lower pane is no copy of the loaded samples");
    // The new arrays and nothing else are held: the old one was released.
    FUZZ_CHECK(alloc_watch_state().held == 2, "%d blocks held after a load",
               alloc_watch_state().held);
}

void check_refused(const reference_file &ref)
{
    if (one_box(TEXT_CANNOT_ALLOCATE))
        FUZZ_CHECK(alloc_watch_state().failures > 0,
                   "refused for memory with no refused allocation");
    else
        FUZZ_CHECK(one_box(TEXT_BAD_DATA_FILE), "a box other than a refusal");
    FUZZ_CHECK(!one_box(TEXT_BAD_DATA_FILE) || !ref.plain,
               "refused a plainly written file of %d samples", ref.count);
    FUZZ_CHECK(state.samples == old_samples && state.sample_count == OLD_COUNT &&
                   std::memcmp(state.samples, OLD_SAMPLES, sizeof OLD_SAMPLES) == 0,
               "a refused file changed the loaded samples");
}

// The reader again on the same bytes with a block of 1 to 16 bytes, chosen by
// the input's length, so that most numbers are longer than the block and go
// through its character-at-a-time scan: the same outcome and the same bits.
void check_small_block(const std::uint8_t *data, std::size_t size, const reference_file &ref)
{
    const std::size_t block = 1 + size % 16;
    std::FILE *file = fmemopen(const_cast<std::uint8_t *>(data), size, "r");
    if (!file)
        return; // fmemopen refuses an empty buffer
    int count = -1;
    float *read = nullptr;
    const read_result result = read_data_file(file, block, &count, &read);
    std::fclose(file);
    if (!ref.complete) {
        FUZZ_CHECK(result == READ_BAD_FORMAT || result == READ_NO_ARRAY,
                   "block %zu: an incomplete file read as %d", block, result);
    } else {
        FUZZ_CHECK(result == READ_OK || result == READ_NO_ARRAY,
                   "block %zu: a complete file read as %d", block, result);
        if (result == READ_OK) {
            FUZZ_CHECK(count == ref.count, "block %zu: %d samples, the file declares %d", block,
                       count, ref.count);
            for (int i = 0; i < count; i++)
                FUZZ_CHECK(std::memcmp(&read[i], &ref.samples[static_cast<std::size_t>(i)],
                                       sizeof(float)) == 0,
                           "block %zu: sample %d reads %a, not %a", block, i, read[i],
                           ref.samples[i]);
        }
    }
    free_sample_array(read);
}

#ifdef DATA_FILE_BLOCKS
// The reader takes the file in blocks of this many bytes.
constexpr std::size_t READER_BLOCK = DATA_FILE_BLOCK;

// The file of a block-boundary input (see the top).
std::string file_text;

void pad_to_block_end(const std::uint8_t *data, std::size_t size)
{
    file_text.assign(reinterpret_cast<const char *>(data + 1), size - 1);
    std::size_t past_first = data[0];
    reference_file plain = reference_read(data + 1, size - 1);
    if (plain.samples.empty())
        return;
    if (plain.first_end + past_first < READER_BLOCK)
        file_text.insert(plain.first_end, READER_BLOCK - plain.first_end - past_first, ' ');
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

    state = viewer_state();
    alloc_watch_start();
    state.samples = new_sample_array(OLD_COUNT);
    FUZZ_CHECK(state.samples, "no memory for the old samples");
    std::memcpy(state.samples, OLD_SAMPLES, sizeof OLD_SAMPLES);
    state.sample_count = OLD_COUNT;
    old_samples = state.samples;

    const bool loaded = open_data_file(MAIN_WINDOW);
    FUZZ_CHECK(loaded == fake.boxes.empty(), "loaded %d with %zu boxes", loaded, fake.boxes.size());
    if (loaded)
        check_loaded(ref);
    else
        check_refused(ref);

    free_sample_array(state.samples);
    free_sample_array(state.display);
    state = viewer_state();
    int held = alloc_watch_state().held;
    alloc_watch_stop();
    FUZZ_CHECK(held == 0, "%d blocks left allocated", held);
    check_small_block(data, size, ref);
    return 0;
}
