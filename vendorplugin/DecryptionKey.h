#pragma once
// The key that decrypts the vendor logs' security contexts: 64 hexadecimal digits in the
// setting "Decryption Key" of the section "Ferrowick" of the user's settings. There is no
// built-in key: without the setting the key is empty and encrypted blocks stay encrypted.
// The key is never shown, logged or written by the program; copies are wiped when dropped.

#include <string>

class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string text) : text_(std::move(text)) {}
    ~SecretText();
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    const std::string& Get() const { return text_; }
    bool Empty() const { return text_.empty(); }

private:
    std::string text_;
};

inline constexpr char kDecryptionKeySection[] = "Ferrowick";
inline constexpr char kDecryptionKeyEntry[] = "Decryption Key";

// Reads the setting afresh, so that a key set while a log is open serves its next cipher.
SecretText ReadDecryptionKey();
