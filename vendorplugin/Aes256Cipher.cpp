/*
 * Decrypts with AES-256 through OpenSSL one block at a time and does the chaining itself. The
 * constructor turns the hexadecimal key into a ready context, DecryptBlock runs one block through
 * it, and Decrypt uses DecryptBlock to make a pad for its data. Both change the same chain value,
 * so a result depends on the calls made before it.
 */
#include "vendorplugin/Aes256Cipher.h"

#include "vendorplugin/ByteText.h"

#include <openssl/crypto.h>
#include <openssl/err.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// Takes the oldest queued OpenSSL error and clears the rest, so that a later failure does not
// report a stale one.
std::runtime_error CryptoError(const char* what)
{
    char text[256] = "unknown error";
    if (const unsigned long code = ::ERR_get_error())
        ::ERR_error_string_n(code, text, sizeof text);
    ::ERR_clear_error();
    return std::runtime_error(std::string(what) + ", error=" + text);
}

// Key bytes that are wiped however the constructor leaves.
struct KeyBytes {
    std::uint8_t bytes[32] = {};
    ~KeyBytes() { ::OPENSSL_cleanse(bytes, sizeof bytes); }
};

} // namespace

Aes256Cipher::Aes256Cipher(std::string_view hexKey)
{
    KeyBytes key;
    if (!HexToBytes(hexKey, key.bytes, sizeof key.bytes))
        throw std::runtime_error("can't convert hex string to a binary key");
    context_ = ::EVP_CIPHER_CTX_new();
    if (!context_)
        throw CryptoError("EVP_CIPHER_CTX_new failed");
    // One block at a time without padding: the chaining is ours.
    if (::EVP_DecryptInit_ex(context_, ::EVP_aes_256_ecb(), nullptr, key.bytes, nullptr) != 1 ||
        ::EVP_CIPHER_CTX_set_padding(context_, 0) != 1) {
        ::EVP_CIPHER_CTX_free(context_);
        // The destructor does not run after a throw from here, hence the free above.
        context_ = nullptr;
        throw CryptoError("EVP_DecryptInit_ex failed");
    }
}

Aes256Cipher::~Aes256Cipher()
{
    // Freeing the context wipes its key schedule.
    ::EVP_CIPHER_CTX_free(context_);
    ::OPENSSL_cleanse(chain_.data(), chain_.size());
}

bool Aes256Cipher::DecryptBlock(std::uint8_t* block)
{
    // OpenSSL asks for room for the input and one more block, hence 32 bytes.
    std::uint8_t out[32];
    int length = 0;
    if (::EVP_DecryptUpdate(context_, out, &length, block, 16) != 1 || length != 16)
        throw CryptoError("EVP_DecryptUpdate failed");
    for (int i = 0; i < 16; ++i) {
        // Kept before the overwrite: the next call chains with the encrypted bytes, not with the
        // result.
        const std::uint8_t input = block[i];
        block[i] = out[i] ^ chain_[i];
        chain_[i] = input;
    }
    ::OPENSSL_cleanse(out, sizeof out);
    return true;
}

bool Aes256Cipher::Decrypt(std::uint8_t* data, std::size_t size, const std::uint8_t* iv, std::size_t ivLength)
{
    if (ivLength != 16)
        throw std::runtime_error("iv size does not match block size");
    std::uint8_t pad[16];
    std::copy(iv, iv + 16, pad);
    DecryptBlock(pad);
    const std::size_t n = std::min<std::size_t>(size, 12);
    for (std::size_t i = 0; i < n; ++i)
        data[i] ^= pad[i];
    ::OPENSSL_cleanse(pad, sizeof pad);
    return true;
}
