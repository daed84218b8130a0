/*
 * Gives a data set a fingerprint by writing its used records in one fixed CSV form and hashing
 * that text. The same records in the same order thus give the same checksum whatever the file's
 * delimiter or decimal mark.
 */
#include "predsel/commands/data_checksum.h"

#include <nettle/sha2.h>

#include "predsel/output/text_table.h"

namespace predsel {

// Describes checksummedText in words; a change to either needs the same change in the other.
const char* const dataChecksumMethod =
    "SHA-256 of the records used as CSV: a header of the group column and the predictors, then each record's group "
    "and values (the shortest form that reads back the same), in file order, lines ending in LF";

// Any change to this form, even to a separator, alters the checksum of unchanged data.
std::string checksummedText(const GroupedData& data) {
  std::string text = csvField(data.groupColumn);
  for (const std::string& name : data.variables) text += "," + csvField(name);
  text += "\n";
  for (std::size_t i = 0; i < data.recordCount(); ++i) {
    text += csvField(data.groupLabels[static_cast<std::size_t>(data.group[i])]);
    for (std::size_t j = 0; j < data.variableCount(); ++j) text += "," + shortest(data.value(i, j));
    text += "\n";
  }
  return text;
}

std::string sha256Hex(const std::string& bytes) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
  const char* hex = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : digest) {
    // High half first: byte 175 is 10 * 16 + 15 and gives "af". The 32 bytes make 64 characters.
    text += hex[byte >> 4];
    text += hex[byte & 15];
  }
  return text;
}

std::string dataChecksum(const GroupedData& data) { return sha256Hex(checksummedText(data)); }

}  // namespace predsel
