/*
 * Checks conversion between QString and CP949, where an ASCII character takes one byte and a
 * Korean one takes two. That difference runs through the tests: byte limits and fixed-size fields
 * must end on a whole character, and bad or cut-off bytes must decode to a question mark without
 * spoiling what follows. Results are mostly read back through the decoder, so encoder and decoder
 * are checked together. Random bytes and parallel threads close the set.
 */
#include "platform/cp949.h"

#include <gtest/gtest.h>

#include <random>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform;

// Takes ints because a value such as 0xB0 does not fit a signed char and would be refused in a
// braced list of chars.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) {
        b.append(static_cast<char>(v));
    }
    return b;
}

TEST(Cp949, ConvertsKoreanTextBothWays) {
    struct Case {
        QString text;
        QByteArray bytes;
    };
    // The second byte of 똠 is 0x63, which alone would be the letter c, so a decoder has to take
    // bytes in pairs after a lead byte and cannot judge each one by itself.
    const Case cases[] = {
        {QStringLiteral("가"), Bytes({0xB0, 0xA1})},
        {QStringLiteral("한국어"), Bytes({0xC7, 0xD1, 0xB1, 0xB9, 0xBE, 0xEE})},
        {QStringLiteral("똠"), Bytes({0x8C, 0x63})},  // outside KS X 1001, in CP949's extension
        {QStringLiteral("A가B"), Bytes({0x41, 0xB0, 0xA1, 0x42})},
        {QStringLiteral("연결중..."),
         Bytes({0xBF, 0xAC, 0xB0, 0xE1, 0xC1, 0xDF, 0x2E, 0x2E, 0x2E})},
        {QStringLiteral("Gate CH03"), QByteArray("Gate CH03")},
        {QString(), QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ToCp949(c.text), c.bytes);
        EXPECT_EQ(FromCp949(c.bytes), c.text);
    }
}

TEST(Cp949, UnconvertibleCharactersAndBadBytesBecomeQuestionMarks) {
    // Characters CP949 has no code for.
    EXPECT_EQ(ToCp949(QStringLiteral("가😀나")), Bytes({0xB0, 0xA1, '?', 0xB3, 0xAA}));
    // The Thai letter is one UTF-16 unit and the emoji above is two, yet each gives a single '?'.
    EXPECT_EQ(ToCp949(QStringLiteral("aกb")), QByteArray("a?b"));
    // Bytes that are not CP949.
    struct Case {
        const char* what;
        QByteArray bytes;
        QString text;
    };
    // A bad byte costs one '?' and decoding goes on with the very next byte: in B0 20 41 the space
    // survives, and after FF the pair B0 A1 still gives 가.
    const Case cases[] = {
        {"cut-off last character", Bytes({0x41, 0xB0}), QStringLiteral("A?")},
        {"lead byte before ASCII", Bytes({0xB0, 0x20, 0x41}), QStringLiteral("? A")},
        {"not a lead byte", Bytes({0xFF, 0xB0, 0xA1}), QStringLiteral("?가")},
        {"0x80", Bytes({0x80}), QStringLiteral("?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FromCp949(c.bytes), c.text);
    }
}

TEST(Cp949, ByteLimitNeverCutsATwoByteCharacter) {
    const QString text = QStringLiteral("A한국어");  // 1 + 2 + 2 + 2 bytes
    struct Case {
        std::size_t limit;
        QString kept;
    };
    const Case cases[] = {
        {0, QString()},
        {1, QStringLiteral("A")},
        {2, QStringLiteral("A")},  // the limit falls inside 한: all of it goes
        {3, QStringLiteral("A한")},
        {4, QStringLiteral("A한")},
        {6, QStringLiteral("A한국")},
        {7, QStringLiteral("A한국어")},
        {100, QStringLiteral("A한국어")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        // With limit 4, A takes 1 byte and 한 takes 2; 국 would bring the sum to 5, so 3 bytes come
        // back.
        const QByteArray limited = ToCp949Limited(text, c.limit);
        EXPECT_LE(static_cast<std::size_t>(limited.size()), c.limit);
        EXPECT_EQ(FromCp949(limited), c.kept);
    }
    // A replaced character counts as its one-byte '?'.
    EXPECT_EQ(ToCp949Limited(QStringLiteral("😀가"), 2), QByteArray("?"));
}

TEST(Cp949, FixedFieldsAreReadWithinTheirSizeWithOrWithoutTerminator) {
    // 16 bytes with no zero: the whole field is the name, and nothing past it
    // is read (the byte after the field would otherwise join the name).
    std::array<std::uint8_t, 17> buffer{};
    const QByteArray full = ToCp949(QStringLiteral("카메라1 정문입구"));  // 16 bytes
    // The test rests on this length: 카메라 is 6 bytes, the digit and the space are 2, and 정문입구 is 8,
    // which fills the field with no zero left.
    ASSERT_EQ(full.size(), 16);
    std::copy(full.begin(), full.end(), buffer.begin());
    buffer[16] = 'X';
    EXPECT_EQ(FromCp949Field(buffer.data(), 16), QStringLiteral("카메라1 정문입구"));

    // Reading stops at the first zero, so the Z bytes behind it stay out of the text.
    const std::uint8_t padded[8] = {0xB0, 0xA1, 'B', 0, 'Z', 'Z', 0, 0};
    EXPECT_EQ(FromCp949Field(padded, sizeof padded), QStringLiteral("가B"));
    EXPECT_EQ(FromCp949Field(padded, 1), QStringLiteral("?"));  // half a character
    EXPECT_EQ(FromCp949Field(padded, 0), QString());
}

TEST(Cp949, FixedFieldsAreWrittenWholeCharactersThenZeros) {
    struct Case {
        const char* what;
        QString text;
        bool terminated;
        std::size_t written;
        QString readBack;
    };
    // With a terminator 15 bytes are left for text: seven characters take 14 and the eighth would
    // need 16. In the odd case a and seven characters make 15, and the eighth would end at 17. The
    // returned count leaves out the zeros.
    const Case cases[] = {
        {"fits with room", QStringLiteral("가나"), false, 4, QStringLiteral("가나")},
        {"fills the field exactly", QStringLiteral("가나다라마바사아"), false, 16,
         QStringLiteral("가나다라마바사아")},
        {"a terminator leaves no room for the last", QStringLiteral("가나다라마바사아"), true, 14,
         QStringLiteral("가나다라마바사")},
        {"odd limit drops the cut character", QStringLiteral("a가나다라마바사아"), false, 15,
         QStringLiteral("a가나다라마바사")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<std::uint8_t, 18> buffer;
        // The filler tells untouched bytes from written zeros. The field starts at index 1, which
        // leaves a guard byte on each side of it.
        buffer.fill(0xEE);
        EXPECT_EQ(ToCp949Field(c.text, buffer.data() + 1, 16, c.terminated), c.written);
        EXPECT_EQ(buffer[0], 0xEE);
        EXPECT_EQ(buffer[17], 0xEE);  // nothing written past the field
        // The rest of the field must be zeroed, or old contents would follow the text.
        for (std::size_t i = 1 + c.written; i < 17; ++i) {
            EXPECT_EQ(buffer[i], 0) << i;
        }
        EXPECT_EQ(FromCp949Field(buffer.data() + 1, 16), c.readBack);
    }
}

TEST(Cp949, AnyBytesDecodeAndAnyLimitKeepsWholeCharacters) {
    // Device names are outside input: arbitrary bytes must decode without
    // fault, and the limit property must hold for whatever text results.
    std::mt19937 rng(949);
    // The distribution is over int because the standard does not define it for character types.
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 24);
    for (int round = 0; round < 2000; ++round) {
        QByteArray raw;
        const int n = length(rng);
        for (int i = 0; i < n; ++i) {
            raw.append(static_cast<char>(byte(rng)));
        }
        // From here on the decoded text is the reference and not raw: bad bytes have become '?',
        // so encoding again need not give raw back.
        const QString text = FromCp949(raw);
        const QByteArray encoded = ToCp949(text);
        // Limits beyond the encoded size are left out, since the lower bound on the cut's size
        // below could not hold for them.
        for (std::size_t limit = 0; limit <= static_cast<std::size_t>(encoded.size()); ++limit) {
            const QByteArray cut = ToCp949Limited(text, limit);
            ASSERT_LE(static_cast<std::size_t>(cut.size()), limit);
            // Whole characters only: the cut is a prefix and decodes cleanly
            // to a prefix of the text.
            ASSERT_TRUE(encoded.startsWith(cut));
            ASSERT_TRUE(text.startsWith(FromCp949(cut))) << raw.toHex().toStdString();
            // Dropping a character frees at most two bytes.
            ASSERT_GE(cut.size() + 2, static_cast<qsizetype>(limit));
        }
    }
}

TEST(Cp949, ConcurrentConversionsDoNotInterfere) {
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop changes it while the thread runs. failures is shared, hence
        // atomic, and outlives the threads because they are joined before it is read.
        threads.emplace_back([&failures, t] {
            const QString text = QStringLiteral("채널 %1 한국어 카메라").arg(t);
            for (int i = 0; i < 500; ++i) {
                if (FromCp949(ToCp949(text)) != text) {
                    ++failures;
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
