// One escort with its tickets and presence dates, read from a tree (the scan lookup) and straight
// from the text (the guest search).

#include "fuzz_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::readBothWays<EscortInfo>(fuzz::bytes(data, size));
    return 0;
}
