// One seat, read from a tree and straight from the text.

#include "fuzz_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::readBothWays<Seat>(fuzz::bytes(data, size));
    return 0;
}
