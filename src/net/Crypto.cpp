#include "net/Crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace net {

namespace {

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

}  // namespace

std::optional<KeyPair> generateKeyPair() {
    Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key) return std::nullopt;
    return pairOf(key.get());
}

std::optional<KeyPair> keyPairFromPrivate(std::string_view privateKey) {
    if (privateKey.size() != kKeySize) return std::nullopt;
    Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes(privateKey),
                                          privateKey.size()));
    if (!key) return std::nullopt;
    return pairOf(key.get());
}

std::string sign(const KeyPair& pair, std::string_view message) {
    if (pair.privateKey.size() != kKeySize) return {};
    Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes(pair.privateKey),
                                          pair.privateKey.size()));
    MdCtx ctx(EVP_MD_CTX_new());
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
    if (publicKey.size() != kKeySize || signature.size() != kSignatureSize) return false;
    Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey),
                                         publicKey.size()));
    MdCtx ctx(EVP_MD_CTX_new());
    if (!key || !ctx ||
        EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    return EVP_DigestVerify(ctx.get(), bytes(signature), signature.size(), bytes(message),
                            message.size()) == 1;
}

std::string randomBytes(std::size_t count) {
    std::string out(count, '\0');
    if (count > 0 &&
        RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
        return {};
    }
    return out;
}

std::string loginMessage(std::string_view nonce, std::string_view publicKey) {
    std::string message = "xalvor-login-v2";
    message.push_back('\0');
    message.append(nonce);
    message.append(publicKey);
    return message;
}

}  // namespace net
