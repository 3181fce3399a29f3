// The two binary forms: the blocked record file (records framed by length
// bytes, after a leading 0x4B) and the byte stream.  Items are 8-, 16- and
// 32-bit little-endian integers and fixed-length texts.
#pragma once

#include <cstddef>
#include <span>

#include "channel.hpp"
#include "values.hpp"

namespace rec {

// One read statement on a blocked record file or a byte stream, item by item,
// for statements whose later items depend on earlier ones (a count, then that
// many words).  On a blocked file the statement takes one record; `end`
// passes over the rest of it.  A leading length byte above 0x82 is not a
// block: it is failure 605, as is a file that ends inside a block.
class BinaryRead {
public:
    BinaryRead(int channel, Ask ask);
    // Fills one item (scalar or array); false once the statement has met end
    // of file or a failure, after which no item is filled.
    bool item(In v);
    // Ends the statement and yields its status as `ask` allows.
    int end();

private:
    int channel_;
    Ask ask_;
    int status_ = 0;
    bool blocked_ = false;
    std::size_t left_ = 0;     // data bytes left in the current block
    int lead_ = -1;            // leading length byte of the current block
    bool more_blocks_ = false; // the current block is a 0x81 block
    // Copies n bytes of the record's data to dst; `got` counts those stored.
    bool take(unsigned char* dst, std::size_t n, std::size_t& got);
    // Reads a block's leading length byte; `lead` holds it (-1: no byte).
    bool next_block();
    bool open_block(int lead);
    // Reads the trailing length byte of the current block, whose data is used.
    bool close_block(int trail);
    // Passes over the unread rest of the record.
    void pass_record();
    void fail(int status) { if (status_ == 0) status_ = status; }
};

// A whole statement at once.
int read_binary(int channel, Ask ask, std::span<const In> items);
inline int read_binary(int channel, Ask ask, Ins items) {
    return read_binary(channel, ask, std::span<const In>(items.begin(), items.size()));
}

}  // namespace rec
