// The two binary forms.  Items are copied straight from the channel's bytes
// into the variables, a block (or the whole item) at a time.
#include "binary.hpp"

#include <algorithm>
#include <bit>

namespace rec {

// The files hold their integers least significant byte first, as this
// machine does; items are copied as they stand.
static_assert(std::endian::native == std::endian::little, "binary items are read as little-endian");

namespace {
constexpr unsigned char FILE_MARK = 0x4B;   // the first byte of a blocked record file
constexpr int CONTINUED = 0x81;             // a full block; the record goes on
constexpr int END_MARK = 0x82;              // the end of the file where a record would start
constexpr std::size_t BLOCK_DATA = 128;

// The next byte of the channel, or -1 at the end of the file.
int next_byte(int channel) {
    unsigned char b = 0;
    return read_bytes(channel, &b, 1) == 1 ? int(b) : -1;
}
}  // namespace

BinaryRead::BinaryRead(int channel, Ask ask)
    : channel_(channel), ask_(ask), blocked_(form_of(channel) == Form::Blocked) {
    if (!blocked_) return;
    bool& started = blocked_started(channel);
    if (!started) {
        const int first = next_byte(channel);
        if (first < 0) {
            fail(failure::end_of_file);
            return;
        }
        started = true;
        if (first != FILE_MARK) {
            fail(failure::blocked_frame);
            return;
        }
    }
    ++blocked_records(channel);
    next_block();
}

bool BinaryRead::next_block() { return open_block(next_byte(channel_)); }

bool BinaryRead::open_block(int lead) {
    lead_ = -1;
    if (lead < 0 || lead == END_MARK) {
        fail(failure::end_of_file);
        return false;
    }
    if (lead > END_MARK) {
        fail(failure::blocked_frame);
        return false;
    }
    lead_ = lead;
    more_blocks_ = lead == CONTINUED;
    left_ = more_blocks_ ? BLOCK_DATA : std::size_t(lead);
    return true;
}

bool BinaryRead::close_block(int trail) {
    if (trail != lead_) {  // a different byte, or none: the frame is broken
        lead_ = -1;
        fail(failure::blocked_frame);
        return false;
    }
    return true;
}

bool BinaryRead::take(unsigned char* dst, std::size_t n, std::size_t& got) {
    got = 0;
    if (!more_blocks_ && n > left_) {  // the record ends in this block
        fail(failure::blocked_short);
        return false;
    }
    while (got < n) {
        if (left_ == 0) {
            if (!more_blocks_) {
                fail(failure::blocked_short);
                return false;
            }
            // The trailing byte of this block and the leading byte of the next.
            unsigned char frame[2];
            const std::size_t k = read_bytes(channel_, frame, 2);
            if (!close_block(k >= 1 ? int(frame[0]) : -1)) return false;
            if (!open_block(k == 2 ? int(frame[1]) : -1)) return false;
            continue;
        }
        const std::size_t want = std::min(left_, n - got);
        const std::size_t k = read_bytes(channel_, dst + got, want);
        got += k;
        left_ -= k;
        if (k < want) {  // the file ends inside a block
            lead_ = -1;
            fail(failure::blocked_frame);
            return false;
        }
    }
    return true;
}

void BinaryRead::pass_record() {
    unsigned char skip[BLOCK_DATA];
    while (lead_ >= 0) {
        while (left_ > 0) {
            const std::size_t want = std::min(left_, BLOCK_DATA);
            const std::size_t k = read_bytes(channel_, skip, want);
            left_ -= k;
            if (k < want) {
                lead_ = -1;
                fail(failure::blocked_frame);
                return;
            }
        }
        if (!close_block(next_byte(channel_))) return;
        if (!more_blocks_) break;
        if (!next_block()) return;
    }
    lead_ = -1;
}

bool BinaryRead::item(In v) {
    if (status_ != 0) return false;
    const std::size_t n = (v.kind == Kind::Text ? v.len : std::size_t(v.isize)) * v.count;
    auto* dst = static_cast<unsigned char*>(v.p);
    std::size_t got = 0;
    if (blocked_) return take(dst, n, got);
    // A byte stream: an item begun at the end of the file keeps the bytes
    // that were left in its lowest-addressed bytes.
    got = read_bytes(channel_, dst, n);
    if (got < n) fail(failure::end_of_file);
    return status_ == 0;
}

int BinaryRead::end() {
    // The rest of the record is passed over, also after an item that wanted
    // more than the record held.
    if (blocked_ && (status_ == 0 || status_ == failure::blocked_short)) pass_record();
    return deliver(status_, ask_, channel_);
}

int read_binary(int channel, Ask ask, std::span<const In> items) {
    BinaryRead r(channel, ask);
    for (const In& v : items)
        if (!r.item(v)) break;
    return r.end();
}

}  // namespace rec
