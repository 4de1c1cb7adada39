#pragma once
// The decryptor of the vendor log's encrypted parameter blocks: AES-256 on single 16-byte
// blocks, each result exclusive-or'ed with a chain value that starts at zero and then holds
// the block given to the previous call. The chain is state of the object, so calls through
// one cipher are serialised by its owner.

#include <openssl/evp.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

class Aes256Cipher {
public:
    // hexKey: 64 hexadecimal digits. Throws std::runtime_error when the key cannot be used.
    explicit Aes256Cipher(std::string_view hexKey);
    ~Aes256Cipher();
    Aes256Cipher(const Aes256Cipher&) = delete;
    Aes256Cipher& operator=(const Aes256Cipher&) = delete;

    // Decrypts the block in place; throws std::runtime_error on failure.
    bool DecryptBlock(std::uint8_t* block);
    // Decrypts a copy of the 16-byte iv and exclusive-ors its first 12 bytes into the first
    // 12 bytes of data (all of shorter data). Throws std::runtime_error for another iv size.
    bool Decrypt(std::uint8_t* data, std::size_t size, const std::uint8_t* iv, std::size_t ivLength);

private:
    EVP_CIPHER_CTX* context_ = nullptr;
    std::array<std::uint8_t, 16> chain_{};
};
