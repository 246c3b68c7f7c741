/*
 * Wraps OpenSSL's Ed25519 for sign-in: keys and signatures travel as raw byte strings, and each
 * call builds a short-lived EVP_PKEY from them, owned by a unique_ptr whose deleter frees it on
 * every return path. Failures come back as nothing, an empty string or false, never as exceptions.
 * verify first runs acceptablePublicKey, which rejects non-canonical and small-order encodings
 * before OpenSSL sees the key. Player ids come from a SHA-256 of the public key, and loginMessage
 * lays out the bytes a client signs.
 */
#include "net/Crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <memory>

namespace net {

namespace {

// The deleters let early returns in sign and verify free whatever was already made, including a
// key made before the context failed.
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

const unsigned char* bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Both length arguments are in-out: the buffer size goes in and the bytes written come out, so any
// length other than kKeySize is treated as failure rather than leaving a short key.
std::optional<KeyPair> pairOf(EVP_PKEY* key) {
    KeyPair pair;
    pair.publicKey.resize(kKeySize);
    pair.privateKey.resize(kKeySize);
    std::size_t pubLen = kKeySize, privLen = kKeySize;
    if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(pair.publicKey.data()),
                                    &pubLen) != 1 ||
        EVP_PKEY_get_raw_private_key(key, reinterpret_cast<unsigned char*>(pair.privateKey.data()),
                                     &privLen) != 1 ||
        pubLen != kKeySize || privLen != kKeySize) {
        return std::nullopt;
    }
    return pair;
}

// The y coordinates of the eight points of small order of edwards25519, little-endian with
// the x sign bit clear: 0 (order 4), 1 (the identity), p - 1 (order 2), and the two of order
// 8, one the negation of the other. Each y stands for the points +x and -x.
using Bytes32 = std::array<unsigned char, kKeySize>;
constexpr Bytes32 kSmallOrderY[] = {
    {0},
    {1},
    {0xec, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
    {0xc7, 0x17, 0x6a, 0x70, 0x3d, 0x4d, 0xd8, 0x4f, 0xba, 0x3c, 0x0b, 0x76, 0x0d, 0x10, 0x67, 0x0f,
     0x2a, 0x20, 0x53, 0xfa, 0x2c, 0x39, 0xcc, 0xc6, 0x4e, 0xc7, 0xfd, 0x77, 0x92, 0xac, 0x03, 0x7a},
    {0x26, 0xe8, 0x95, 0x8f, 0xc2, 0xb2, 0x27, 0xb0, 0x45, 0xc3, 0xf4, 0x89, 0xf2, 0xef, 0x98, 0xf0,
     0xd5, 0xdf, 0xac, 0x05, 0xd3, 0xc6, 0x33, 0x39, 0xb1, 0x38, 0x02, 0x88, 0x6d, 0x53, 0xfc, 0x05},
};

// True when the little-endian y is below p = 2^255 - 19 (its top bit already cleared).
bool belowPrime(const Bytes32& y) {
    // Only a value with top byte 0x7f and bytes 30 to 1 all 0xff can reach p, whose low byte is
    // 0xed: so y[0] = 0xec (p - 1) is below and 0xed (p itself) is not.
    if (y[31] != 0x7f) return true;
    for (int i = 30; i >= 1; --i) {
        if (y[static_cast<std::size_t>(i)] != 0xff) return true;
    }
    return y[0] < 0xed;
}

}  // namespace

bool acceptablePublicKey(std::string_view publicKey) {
    if (publicKey.size() != kKeySize) return false;
    Bytes32 y;
    std::copy(publicKey.begin(), publicKey.end(), y.begin());
    // Clearing bit 255 makes the +x and -x encodings of a point compare equal to the one table
    // entry, and gives belowPrime the cleared top bit it expects.
    y[31] &= 0x7f;  // the sign of x
    // std::find compares whole 32-byte arrays, so a key is refused only when its y matches one of
    // the listed values exactly.
    return belowPrime(y) && std::find(std::begin(kSmallOrderY), std::end(kSmallOrderY), y) ==
                                std::end(kSmallOrderY);
}

std::optional<KeyPair> generateKeyPair() {
    // The null library context and property query select OpenSSL's defaults.
    Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key) return std::nullopt;
    return pairOf(key.get());
}

std::optional<KeyPair> keyPairFromPrivate(std::string_view privateKey) {
    // The size check comes first, so a wrong length gives nothing without reaching OpenSSL.
    if (privateKey.size() != kKeySize) return std::nullopt;
    Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes(privateKey),
                                          privateKey.size()));
    if (!key) return std::nullopt;
    return pairOf(key.get());
}

// The key is rebuilt from the private half alone, so pair.publicKey plays no part in the
// signature.
std::string sign(const KeyPair& pair, std::string_view message) {
    if (pair.privateKey.size() != kKeySize) return {};
    Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes(pair.privateKey),
                                          pair.privateKey.size()));
    MdCtx ctx(EVP_MD_CTX_new());
    // Ed25519 takes no separate digest, so the digest argument is null and EVP_DigestSign signs
    // the whole message in one call.
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return {};
    }
    std::string signature(kSignatureSize, '\0');
    std::size_t len = signature.size();
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &len,
                       bytes(message), message.size()) != 1 ||
        len != kSignatureSize) {
        return {};
    }
    return signature;
}

bool verify(std::string_view publicKey, std::string_view message, std::string_view signature) {
    // Cheap checks run before any OpenSSL object is made, and a small-order key fails here even if
    // its signature would verify.
    if (!acceptablePublicKey(publicKey) || signature.size() != kSignatureSize) return false;
    Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey),
                                         publicKey.size()));
    MdCtx ctx(EVP_MD_CTX_new());
    if (!key || !ctx ||
        EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    // Only a return of 1 means a valid signature; 0 (mismatch) and negative values (errors) both
    // give false.
    return EVP_DigestVerify(ctx.get(), bytes(signature), signature.size(), bytes(message),
                            message.size()) == 1;
}

std::string randomBytes(std::size_t count) {
    // For count 0 the generator is not called and the empty string is returned, the same value a
    // failure gives.
    std::string out(count, '\0');
    if (count > 0 &&
        RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
        return {};
    }
    return out;
}

// The NUL byte ends the context text. Nonce and key are appended without length prefixes, so the
// message splits back into its fields only by their known sizes.
std::string loginMessage(std::string_view nonce, std::string_view publicKey) {
    std::string message = "xalvor-login-v2";
    message.push_back('\0');
    message.append(nonce);
    message.append(publicKey);
    return message;
}

bool isPlayerId(std::string_view text) {
    // 17 is 'p' plus 16 hex digits, the 8 digest bytes playerId writes; upper-case digits are
    // refused, so each id has one spelling.
    if (text.size() != 17 || text[0] != 'p') return false;
    for (char c : text.substr(1)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string playerId(std::string_view publicKey) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(publicKey.data(), publicKey.size(), digest, &size, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id = "p";
    // Each byte gives its high nibble, then its low one: 0x3a becomes "3a". The `i < size` bound
    // keeps reads within the bytes the digest reported.
    for (unsigned i = 0; i < 8 && i < size; ++i) {
        id.push_back(kHex[digest[i] >> 4]);
        id.push_back(kHex[digest[i] & 15]);
    }
    return id;
}

}  // namespace net
