/*
 * Hashes a photo upload with SHA-256, so a photo sent again unchanged is recognised without being
 * decoded.
 */
#include "server/Photo.h"

#include <openssl/evp.h>

namespace server {

std::string photoDigest(std::string_view upload) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // If the digest fails, the result is an empty string.
    if (!EVP_Digest(upload.data(), upload.size(), digest, &size, EVP_sha256(), nullptr)) return "";
    return std::string(reinterpret_cast<const char*>(digest), size);
}

}  // namespace server
