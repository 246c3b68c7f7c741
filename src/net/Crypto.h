#pragma once
// Ed25519 keys and signatures for signing in to the game network (OpenSSL). Keys and
// signatures are raw bytes in std::string: 32-byte public and private keys, 64-byte signatures.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace net {

/// Size of a raw Ed25519 public or private key, in bytes.
inline constexpr std::size_t kKeySize = 32;
/// Size of an Ed25519 signature, in bytes.
inline constexpr std::size_t kSignatureSize = 64;
/// Size of the nonce the service sends for each sign-in, in bytes.
inline constexpr std::size_t kNonceSize = 32;

/// An Ed25519 key pair, raw bytes.
struct KeyPair {
    std::string publicKey;
    std::string privateKey;
};

/// A fresh key pair; nothing when the system's generator fails.
std::optional<KeyPair> generateKeyPair();
/// The key pair of a raw 32-byte private key; nothing when it is not one.
std::optional<KeyPair> keyPairFromPrivate(std::string_view privateKey);
/// The signature of `message` by `key`; empty on failure.
std::string sign(const KeyPair& key, std::string_view message);
/// True for a public key a player may sign in with: 32 bytes, the canonical encoding of a
/// point (y below the field prime) that is not of small order. A small-order key (the
/// identity among them) has signatures anyone can forge, so such a key names no one.
bool acceptablePublicKey(std::string_view publicKey);
/// True when `signature` is `publicKey`'s signature of `message`, and the key is acceptable.
/// Any size is accepted and simply fails to verify.
bool verify(std::string_view publicKey, std::string_view message, std::string_view signature);
/// The player id the game network gives `publicKey`: "p" and the first 8 bytes of its
/// SHA-256 in hex. The same key always has the same id.
std::string playerId(std::string_view publicKey);
/// True for a text of the form playerId gives ("p" and 16 lower-case hex digits); no other
/// text names a player who can sign in.
bool isPlayerId(std::string_view text);
/// `count` bytes from the system's cryptographic generator.
std::string randomBytes(std::size_t count);
/// What a client signs to sign in: a fixed context, then the service's nonce, then its own
/// public key, so a signature cannot be replayed for another nonce, key or purpose.
std::string loginMessage(std::string_view nonce, std::string_view publicKey);

}  // namespace net
