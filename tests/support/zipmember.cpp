#include "support/zipmember.h"

#include <zip.h>

namespace corvath::testing {

std::string ZipMemberText(const std::filesystem::path& archivePath, const char* member) {
  int error = 0;
  zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
  if (!archive) return {};
  std::string text;
  zip_stat_t stat;
  if (zip_stat(archive, member, 0, &stat) == 0)
    if (zip_file_t* file = zip_fopen(archive, member, 0)) {
      text.resize(stat.size);
      if (zip_fread(file, text.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) text.clear();
      zip_fclose(file);
    }
  zip_discard(archive);
  return text;
}

}  // namespace corvath::testing
