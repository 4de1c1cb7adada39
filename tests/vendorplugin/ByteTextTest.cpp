/*
 * Pins down exact bytes and texts: hex and padded number formatting, the GUID layout in memory,
 * the AES-256 cipher with its chaining and error messages, and the length word of the log writer.
 * Expected values are written out or computed in the tests, not taken from a reverse conversion.
 * Each cipher test makes its own cipher, because decrypting a block leaves state behind for the
 * next one.
 */
#include "vendorplugin/ByteText.h"
#include "helpers/QorvLogWriter.h"
#include "platform/Guid.h"
#include "vendorplugin/Aes256Cipher.h"
#include "vendorplugin/PaddedNumbers.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(VendorByteText, HexDumpPrintableAndHexToBytes)
{
    const std::uint8_t bytes[] = {0x00, 0xAB, 0x7F};
    // The leading "x" shows that HexDump appends to the string instead of replacing it.
    std::string out = "x";
    HexDump(bytes, 3, out);
    EXPECT_EQ(out, "x00ab7f");
    const std::uint8_t text[] = {0x41, 0x09, 0x7E};
    out.clear();
    PrintableText(text, 3, out);
    EXPECT_EQ(out, "A.~");

    std::uint8_t parsed[2] = {};
    EXPECT_TRUE(HexToBytes("aB0f", parsed, 2));
    EXPECT_EQ(parsed[0], 0xAB);
    EXPECT_EQ(parsed[1], 0x0F);
    // The text must have exactly two digits a byte: three and five digits fail for two bytes, as
    // does a non-hex digit at the right length.
    EXPECT_FALSE(HexToBytes("aB0", parsed, 2));
    EXPECT_FALSE(HexToBytes("aB0g", parsed, 2));
    EXPECT_FALSE(HexToBytes("aB0f0", parsed, 2));
}

TEST(VendorByteText, PaddedNumbers)
{
    char out[40];
    EXPECT_STREQ(FormatPaddedDecimal(7, out, 3), "007");
    // The width is a minimum, so a longer number is not cut.
    EXPECT_STREQ(FormatPaddedDecimal(1234567, out, 4), "1234567");
    EXPECT_STREQ(FormatPaddedDecimal(0, out, 0), "0");
    EXPECT_STREQ(FormatPaddedDecimal(5, out, 1), "5");
    EXPECT_STREQ(FormatPaddedHex(0x1a2c, out, 0), "1a2c");
    EXPECT_STREQ(FormatPaddedHex(0xff, out, 4), "00ff");
    char* end = FormatPaddedDigits(5, out, 4, 2);
    // 5 in base 2 is 101, padded to four digits. The string is built up to the returned end, so no
    // terminator is relied on.
    EXPECT_EQ(std::string(out, end), "0101");
}

TEST(VendorByteText, GuidParsesToTheInMemoryLayout)
{
    GuidBytes guid;
    ASSERT_TRUE(ParseGuid("00112233-4455-6677-8899-aAbBcCdDeEfF", guid));
    // The first three groups are stored lowest byte first (00112233 becomes 33 22 11 00), the last
    // two in text order.
    const GuidBytes expected = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(guid, expected);
    for (const char* bad : {"{00112233-4455-6677-8899-aabbccddeeff}", "00112233-4455-6677-8899-aabbccddeef",
                            "00112233-4455-6677-8899_aabbccddeeff", "0011223g-4455-6677-8899-aabbccddeeff", ""}) {
        EXPECT_FALSE(ParseGuid(bad, guid)) << bad;
        // On the first pass guid still holds the value parsed above, so this shows that a failed
        // parse clears it.
        EXPECT_EQ(guid, GuidBytes{}) << bad;
    }
}

namespace {

const char kKey[] = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

} // namespace

TEST(VendorCipher, KnownAnswerAndChain)
{
    // FIPS-197 appendix C.3: AES-256 of 00112233...eeff under key 00..1f.
    const std::uint8_t cipherText[16] = {0x8e, 0xa2, 0xb7, 0xca, 0x51, 0x67, 0x45, 0xbf,
                                         0xea, 0xfc, 0x49, 0x90, 0x4b, 0x49, 0x60, 0x89};
    Aes256Cipher cipher(kKey);
    std::uint8_t block[16];
    std::copy(cipherText, cipherText + 16, block);
    cipher.DecryptBlock(block);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(block[i], static_cast<std::uint8_t>(i * 0x11)) << i;
    // The second call exclusive-ors the block given to the first.
    std::copy(cipherText, cipherText + 16, block);
    cipher.DecryptBlock(block);
    // For i = 1 that is 0x11 ^ 0xa2 = 0xb3.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(block[i], static_cast<std::uint8_t>((i * 0x11) ^ cipherText[i])) << i;
}

TEST(VendorCipher, DecryptChangesOnlyTwelveBytesAndChecksTheVector)
{
    Aes256Cipher cipher(kKey);
    std::uint8_t data[20];
    for (int i = 0; i < 20; ++i)
        data[i] = static_cast<std::uint8_t>(i);
    const std::uint8_t iv[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    cipher.Decrypt(data, sizeof data, iv, 16);
    int changed = 0;
    for (int i = 0; i < 20; ++i)
        if (data[i] != i) {
            ++changed;
            EXPECT_LT(i, 12);
        }
    // Not exactly 12, as a decrypted byte can happen to equal the old one; up to three such
    // matches are allowed.
    EXPECT_GT(changed, 8);
    try {
        cipher.Decrypt(data, sizeof data, iv, 8);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "iv size does not match block size");
    }
}

TEST(VendorCipher, BadKeysAreRefused)
{
    // One digit short of the 64 that make a 32-byte key.
    const std::string digits63(63, 'a');
    std::string withG(64, 'a');
    withG[10] = 'g';
    for (const std::string& key : {digits63, withG, std::string()}) {
        try {
            Aes256Cipher cipher(key);
            FAIL() << key;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "can't convert hex string to a binary key");
        }
    }
}

TEST(VendorWriter, LengthWordMatchesTheFormat)
{
    // A 64-byte line's length word is 40 00 F0 FB in file order.
    std::string word;
    testqorv::PutU32(word, testqorv::LengthWord(64));
    // The explicit length is needed: the literal holds a zero byte, where a plain C string would
    // end after the first character.
    EXPECT_EQ(word, std::string("\x40\x00\xF0\xFB", 4));
}
