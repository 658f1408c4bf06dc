/*
 * Folders fixed at build time by the QUENLARK_TEST_PROGRAM_DIR and QUENLARK_TEST_DATA_DIR macros.
 */
#include "tests/support/TestPaths.h"

namespace quenlark::test
{

std::string ProgramFolder()
{
    return QUENLARK_TEST_PROGRAM_DIR;
}

std::string TemplateDatabase()
{
    return ProgramFolder() + "/template/default.mdb";
}

std::string TestDataFolder()
{
    return QUENLARK_TEST_DATA_DIR;
}

} // namespace quenlark::test
