#pragma once

#include <string>

namespace quenlark::test
{

// The build's program folder: the template list database and the engine plug-ins lie there.
std::string ProgramFolder();
// The generated template list database ("template/default.mdb" in the program folder).
std::string TemplateDatabase();
// The fixture files under tests/data.
std::string TestDataFolder();

} // namespace quenlark::test
