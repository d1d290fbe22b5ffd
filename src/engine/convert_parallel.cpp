#include "engine/convert_parallel.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "bits/marks.hpp"
#include "engine/convert_serial.hpp"
#include "waypoint/record.hpp"

namespace tavrik {
namespace {

// Blocks in flight: one being read, one being written, the others converted
// or waiting their turn; memory stays within a few MiB.
constexpr std::size_t blocks_in_flight = 6;

// One worker per core, two at most: with the reader (the calling thread)
// and the writer beside them, two keep up with the copies through the
// kernel.
unsigned workers_for_this_machine() { return std::clamp(std::thread::hardware_concurrency(), 1U, 2U); }

// A block of the input on its way through: filled, converted, written.
struct block_slot {
    enum class stage { empty, to_convert, converting, converted };
    stage at = stage::empty;
    conversion_buffers buffers;
    std::size_t size = 0;    // the bytes of whole lines read into buffers.input
    conversion_state state;  // where its lines stand
    text_sink spill;         // output that did not fit in buffers.output
    block_conversion result;
};

// The blocks, the threads that convert them, and what they share.
class pipeline {
public:
    pipeline(const conversion_settings& settings, std::size_t block) : settings_{settings}, slots_(blocks_in_flight) {
        for (block_slot& slot : slots_) {
            slot.buffers.input = raw_bytes{block};
            slot.buffers.commas.resize(mark_room_for(block));
            slot.buffers.line_feeds.resize(mark_room_for(block));
            slot.buffers.lone_cr_words.resize(word_set_words_for(block));
            // A record may grow by a date field: room for most blocks to grow by half.
            slot.buffers.output = raw_bytes{block + block / 2 + longest_output_growth};
        }
    }

    // Starts the workers and the writer, which writes the blocks converted
    // to `output`, in order, while the calling thread reads the next ones.
    // Throws std::system_error when a thread cannot be had; the destructor
    // still stops those that were.
    void start_threads(byte_sink& output) {
        const auto start = [this, &output] {
            for (unsigned worker = workers_for_this_machine(); worker > 0; --worker) {
                threads_.emplace_back([this] { convert_blocks(); });
            }
            threads_.emplace_back([this, &output] { write_blocks(output); });
        };
        if (settings_.start_threads != nullptr) {
            settings_.start_threads(start);
        } else {
            start();
        }
    }
    pipeline(const pipeline&) = delete;
    pipeline& operator=(const pipeline&) = delete;
    ~pipeline() {
        {
            const std::lock_guard lock{mutex_};
            stopping_ = true;
        }
        filled_.notify_all();
        converted_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    block_slot& slot_at(std::uint64_t sequence) { return slots_[sequence % slots_.size()]; }

    // The reader: waits until the writer has emptied the slot.
    void wait_until_empty(block_slot& slot) {
        std::unique_lock lock{mutex_};
        emptied_.wait(lock, [&slot] { return slot.at == block_slot::stage::empty; });
    }

    // The reader: hands a block over to the workers.
    void hand_over(block_slot& slot) {
        {
            const std::lock_guard lock{mutex_};
            slot.at = block_slot::stage::to_convert;
        }
        filled_.notify_one();
    }

    // The reader has handed over its last block, the `blocks`th: the writer
    // ends once it is written.
    void reading_done(std::uint64_t blocks) {
        {
            const std::lock_guard lock{mutex_};
            handed_ = blocks;
            reading_done_ = true;
        }
        converted_.notify_one();
    }

    // Whether a write has failed: the reader stops, and what is left is
    // only counted.
    bool write_failed() {
        const std::lock_guard lock{mutex_};
        return write_failed_;
    }

    // Once the writer is done: what the blocks came to, and their lines.
    void wait_for_writer() {
        std::unique_lock lock{mutex_};
        emptied_.wait(lock, [this] { return writer_done_; });
    }
    const conversion_summary& total() const { return total_; }
    std::uint64_t lines() const { return lines_; }

private:
    static constexpr std::size_t longest_output_growth = 64;

    // A worker: takes the next block read, in the order they were read.
    void convert_blocks() {
        while (true) {
            block_slot* taken = nullptr;
            {
                std::unique_lock lock{mutex_};
                filled_.wait(lock, [this] { return stopping_ || next_to_convert().has_value(); });
                if (stopping_) return;
                taken = &slot_at(*next_to_convert());
                taken->at = block_slot::stage::converting;
                ++taken_;
            }
            taken->spill.text.clear();
            taken->result = convert_block(taken->buffers, taken->size, taken->state, settings_, taken->spill);
            {
                const std::lock_guard lock{mutex_};
                taken->at = block_slot::stage::converted;
            }
            converted_.notify_one();
        }
    }

    // The writer: each block converted, in the order they were read, then
    // emptied for the reader.
    void write_blocks(byte_sink& output) {
        for (std::uint64_t written = 0;; ++written) {
            block_slot& slot = slot_at(written);
            {
                std::unique_lock lock{mutex_};
                converted_.wait(lock, [this, &slot, written] {
                    return stopping_ || slot.at == block_slot::stage::converted ||
                           (reading_done_ && written == handed_);
                });
                if (slot.at != block_slot::stage::converted) {
                    writer_done_ = true;
                    break;
                }
            }
            if (output.error() == 0 && !slot.spill.text.empty()) output.write(slot.spill.text);
            if (output.error() == 0) output.write({slot.buffers.output.data(), slot.result.output_size});
            add_part(total_, slot.result.summary, lines_);
            lines_ += slot.result.lines;
            {
                const std::lock_guard lock{mutex_};
                slot.at = block_slot::stage::empty;
                write_failed_ = output.error() != 0;
            }
            emptied_.notify_one();
        }
        emptied_.notify_one();
    }

    std::optional<std::uint64_t> next_to_convert() {
        if (slot_at(taken_).at != block_slot::stage::to_convert) return std::nullopt;
        return taken_;
    }

    const conversion_settings& settings_;
    std::vector<block_slot> slots_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    // Each role waits on its own, so that a change wakes only who can act
    // on it: the reader on a slot emptied (and on the writer's end), the
    // workers on a block handed over, the writer on one converted.
    std::condition_variable emptied_;
    std::condition_variable filled_;
    std::condition_variable converted_;
    std::uint64_t taken_ = 0;  // blocks taken by a worker so far
    bool stopping_ = false;
    std::uint64_t handed_ = 0;  // with reading_done_: the blocks the reader handed over
    bool reading_done_ = false;
    bool write_failed_ = false;
    bool writer_done_ = false;
    // The writer's alone until it is done.
    conversion_summary total_;
    std::uint64_t lines_ = 0;
};

// Fills the block with the bytes carried from the block before and what the
// input gives next, up to its size or the end of the input; the bytes after
// its last line feed are carried on. False when the block holds no line feed and the input goes
// on: a line longer than a block, which the serial conversion takes.
bool read_block(byte_source& input, block_slot& slot, std::string& carried, bool& ended) {
    char* const data = slot.buffers.input.data();
    const std::size_t capacity = slot.buffers.input.size();
    std::size_t filled = carried.size();
    std::copy(carried.begin(), carried.end(), data);
    while (filled < capacity) {
        const std::size_t count = input.read(data + filled, capacity - filled);
        if (count == 0) break;
        filled += count;
    }
    ended = filled < capacity;
    std::size_t whole = filled;
    if (!ended) {
        const std::size_t last_line_feed = std::string_view{data, filled}.rfind('\n');
        if (last_line_feed == std::string_view::npos) {
            carried.assign(data, filled);
            return false;
        }
        whole = last_line_feed + 1;
    }
    carried.assign(data + whole, filled - whole);
    slot.size = whole;
    return true;
}

// The file's first lines, which decide the header and the line end the tool
// adds: the parallel way needs all four header lines, each with its line
// feed, in its first block.
std::optional<std::string_view> added_line_end_if_header_fits(std::string_view block) {
    std::size_t line_feeds = 0;
    std::size_t first = std::string_view::npos;
    for (std::size_t at = block.find('\n'); at != std::string_view::npos; at = block.find('\n', at + 1)) {
        if (first == std::string_view::npos) first = at;
        if (++line_feeds == header_lines) break;
    }
    if (line_feeds < header_lines) return std::nullopt;
    return first > 0 && block[first - 1] == '\r' ? "\r\n" : "\n";
}

// Gives the carried bytes first, then what the input gives.
class carried_then_input final : public byte_source {
public:
    carried_then_input(std::string_view carried, byte_source& input) : carried_{carried}, input_{input} {}
    std::size_t read(char* data, std::size_t size) override {
        if (carried_.empty()) {
            const std::size_t count = input_.read(data, size);
            if (input_.error() != 0) fail(input_.error());
            return count;
        }
        const std::size_t count = std::min(size, carried_.size());
        std::copy_n(carried_.data(), count, data);
        carried_.remove_prefix(count);
        return count;
    }

private:
    std::string_view carried_;
    byte_source& input_;
};

}  // namespace

conversion_summary convert_in_parallel(byte_source& input, byte_sink& output, const conversion_settings& settings) {
    pipeline blocks{settings, settings.tuning.block};
    try {
        blocks.start_threads(output);
    } catch (const std::system_error&) {
        // No thread to be had (a limit on processes, say): one thread does it all.
        return convert_serially(input, output, settings, {});
    }
    std::string carried;  // the bytes after the last whole line read
    std::uint64_t read = 0;
    bool ended = false;
    bool serial_rest = false;
    std::string_view added_line_end = "\n";

    // Reads the blocks, while the workers convert those before and the
    // writer writes them, in order.
    while (!ended && !blocks.write_failed()) {
        block_slot& slot = blocks.slot_at(read);
        blocks.wait_until_empty(slot);
        if (!read_block(input, slot, carried, ended) || input.error() != 0) {
            serial_rest = input.error() == 0;
            break;
        }
        if (read == 0) {
            const std::string_view first{slot.buffers.input.data(), slot.size};
            const auto line_end = added_line_end_if_header_fits(first);
            // A UTF-16 file is copied as it stands, which the serial way does.
            if (!line_end || starts_with_utf16_mark(first)) {
                serial_rest = true;
                carried.insert(0, slot.buffers.input.data(), slot.size);
                break;
            }
            added_line_end = *line_end;
        }
        if (slot.size == 0) break;
        slot.state = {.line_number = 0, .past_header = read > 0, .added_line_end = added_line_end};
        blocks.hand_over(slot);
        ++read;
    }
    blocks.reading_done(read);
    blocks.wait_for_writer();
    conversion_summary total = blocks.total();
    if (serial_rest && output.error() == 0) {
        // A line longer than a block, or a header that is: the rest goes the
        // serial way, which holds long lines in pieces.
        carried_then_input rest{carried, input};
        const conversion_state after_blocks{
            .line_number = blocks.lines(), .past_header = read > 0, .added_line_end = added_line_end};
        add_part(total, convert_serially(rest, output, settings, after_blocks), 0);
    }
    return total;
}

}  // namespace tavrik
