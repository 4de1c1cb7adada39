/*
 * Reads the decryption key from the user's settings into a holder that wipes its text on
 * destruction.
 */
#include "vendorplugin/DecryptionKey.h"

#include "platform/Profile.h"

#include <openssl/crypto.h>

SecretText::~SecretText()
{
    if (!text_.empty())
        ::OPENSSL_cleanse(text_.data(), text_.size());
}

SecretText ReadDecryptionKey()
{
    return SecretText(GetProfileString(kDecryptionKeySection, kDecryptionKeyEntry, ""));
}
