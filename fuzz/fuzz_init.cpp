/*
 * Starts the one shared Qt application before libFuzzer runs any input.
 */
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startApplication();
    return 0;
}
