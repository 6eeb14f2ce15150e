// A secret kept in a file of its own (the score server's ticket key): made
// once, mode 0600, written whole beside its place and linked into it, so
// that processes starting together all read the one secret.
#pragma once

#include <cstddef>
#include <string>

namespace pukonbo {

// Reads exactly n bytes from the file at path into secret: false and words
// when it cannot, or the file holds another number of bytes.
bool ReadSecretFile(const std::string& path, unsigned char* secret, std::size_t n,
                    std::string& error);

// The secret in the file at path when there is one (read into secret);
// else the n bytes of secret are written there, mode 0600. False and words
// on failure; the secret itself is never in them.
bool KeepSecretFile(const std::string& path, unsigned char* secret, std::size_t n,
                    std::string& error);

}  // namespace pukonbo
