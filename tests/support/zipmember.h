#pragma once
// A member of a zip archive (a saved workbook) as text, for the tests that look inside.
#include <filesystem>
#include <string>

namespace corvath::testing {

//! The member's bytes; empty when the archive or the member cannot be read.
std::string ZipMemberText(const std::filesystem::path& archive, const char* member);

}  // namespace corvath::testing
